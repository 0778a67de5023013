#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The desktop's workspace: opening addresses with their default handler or a chosen application,
// the front application and the installed ones, each named by its desktop id
// ("org.gnome.Nautilus").
class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens the URL with the desktop's default handler; false when none could be started.
    virtual bool open(const QUrl& url) = 0;
    // Opens the URL with the application of a desktop entry file; false when the entry cannot be
    // read or its program cannot be started.
    virtual bool open(const QUrl& url, const QString& desktopEntry) = 0;
    // The desktop entry file of an installed application, found by its desktop id, else by
    // its displayed name; nothing for a name that could be a path.
    virtual std::optional<QString> application(const QString& name) const = 0;
    // The desktop entry file of the application set to open addresses of this scheme
    // ("odrin" for odrin://…); nothing when none is, or for a text that is no scheme.
    virtual std::optional<QString> handler(const QString& scheme) const = 0;
    // The desktop id of the application whose window has the focus; nothing when unknown.
    virtual std::optional<QString> frontApplication() = 0;
    // Whether an application with this desktop id is installed.
    virtual bool hasApplication(const QString& desktopID) = 0;
    // The desktop ids of the installed applications that open files of a MIME type ("text/
    // markdown"): the user's choice first, those of its parent types ("text/plain") after.
    virtual QStringList applicationsFor(const QString& mimeType) = 0;
};
