#pragma once

#include <QString>
#include <QStringList>

// The ntfy settings of "sources.json".
struct NtfyConfig {
    QString server;
    QStringList topics;
    bool operator==(const NtfyConfig&) const = default;
};
