#pragma once

#include <QString>
#include <QUrl>

// The desktop's workspace: opening addresses with their default handler or a chosen application.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens the URL with the desktop's default handler; false when none could be started.
    virtual bool open(const QUrl& url) = 0;
    // Opens the URL with the application of a desktop entry file; false when the entry cannot be
    // read or its program cannot be started.
    virtual bool open(const QUrl& url, const QString& desktopEntry) = 0;
};
