#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The running system's version as three numbers.
struct OSVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// The bug tracker's request form, filled with the kind, this application and the versions:
// quennel://request?kind=bug&from_app=tavio&title=&body=Tavio%20<version>%20%C2%B7%20Linux%20<x.y.z>
QUrl reportProblemURL(const std::optional<QString>& version, const OSVersion& os);
// The kernel release's first three numbers (missing ones are 0).
OSVersion kernelVersion();
