#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The application whose window has the focus.
struct FrontApplication {
    // Its desktop id ("org.gnome.Nautilus"); "fr.vun.tavio" for a window of this process; empty
    // when no desktop entry matches the window.
    QString id;
    // Its displayed name (the entry's Name); empty when unknown.
    QString name;
    // The window's process (_NET_WM_PID); 0 when the window does not say.
    qint64 pid = 0;

    bool operator==(const FrontApplication&) const = default;
};

// The desktop's workspace: opening addresses with their default handler or a chosen application,
// the front application and the installed ones, each named by its desktop id
// ("org.gnome.Nautilus"), and the session's wake and unlock. Lives on the GUI thread.
class Workspace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Workspace() override = default;

    // Opens the URL with the desktop's default handler; false when none could be started.
    virtual bool open(const QUrl& url) = 0;
    // Opens the URL with the application of a desktop entry file (the application alone for an
    // empty URL); false when the entry cannot be read or its program cannot be started.
    virtual bool open(const QUrl& url, const QString& desktopEntry) = 0;
    // The desktop entry file of an installed application, found by its desktop id, else by
    // its displayed name; nothing for a name that could be a path.
    virtual std::optional<QString> application(const QString& name) const = 0;
    // The desktop entry file of the application set to open addresses of this scheme
    // ("odrin" for odrin://…); nothing when none is, or for a text that is no scheme.
    virtual std::optional<QString> handler(const QString& scheme) const = 0;
    // The application whose window has the focus; nothing when no window has it or the
    // session cannot tell.
    virtual std::optional<FrontApplication> frontApplication() = 0;
    // Whether the focused window's title can be read (true on X11).
    virtual bool canReadTitles() = 0;
    // Whether an application with this desktop id is installed.
    virtual bool hasApplication(const QString& desktopID) = 0;
    // The desktop ids of the installed applications that open files of a MIME type ("text/
    // markdown"): the user's choice first, those of its parent types ("text/plain") after.
    virtual QStringList applicationsFor(const QString& mimeType) = 0;
    // Shows a local file selected in a file manager's window; false when no file manager takes
    // the request, and the caller then opens the file's folder.
    virtual bool reveal(const QUrl& file)
    {
        Q_UNUSED(file);
        return false;
    }

Q_SIGNALS:
    // The computer woke from sleep (logind's PrepareForSleep(false)).
    void woke();
    // The screen was unlocked (the session's screen saver turned inactive).
    void unlocked();
    // Another window, possibly of another application, took the focus.
    void frontApplicationChanged();
    // The default handler started by open(url) ended without opening the URL (xdg-open
    // found no browser, say).
    void openFailed(const QUrl& url);
};

// The desktop id of the front application; nothing when unknown or when no entry matches.
inline std::optional<QString> frontID(Workspace& workspace)
{
    const std::optional<FrontApplication> front = workspace.frontApplication();
    if (!front || front->id.isEmpty())
        return std::nullopt;
    return front->id;
}
