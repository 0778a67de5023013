#pragma once

#include "Platform/Workspace.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QStringList>

#include <memory>
#include <optional>

class ActiveWindowX11;
class XcbDisplay;
struct WindowClass;

// The main group of a freedesktop desktop entry, as far as finding and starting it goes.
struct DesktopEntry {
    QString path;
    QString name;
    // The Name[locale] keys, by their locale ("fr", "fr_FR", "sr@latin").
    QHash<QString, QString> localizedNames;
    QString exec;
    QString icon;
    QString startupWMClass; // the class of the application's windows; empty when not given
    QStringList mimeTypes; // the types and "x-scheme-handler/<scheme>" it says it opens
    bool hidden = false; // Hidden=true: the entry stands for an uninstalled one
    bool noDisplay = false; // NoDisplay=true: installed, but kept out of menus and launchers
    // The keys of the desktop's and applications' own extensions ("X-Vun-Version"), whole.
    QHash<QString, QString> extensions;

    // Reads the "[Desktop Entry]" group, with the value escapes (\s, \n, \t, \r, \\) decoded.
    static std::optional<DesktopEntry> read(const QString& path);
    // The Name for a locale, after the desktop entry rules: Name[lang_COUNTRY], then
    // Name[lang], then Name.
    QString localizedName(const QLocale& locale = QLocale()) const;
    // The Exec line as a program and its arguments for these URLs, after the desktop entry
    // rules: quoting, %f %F %u %U %i %c %k %%, deprecated codes dropped. Nothing when the
    // line is empty or its quotes do not close. The result is never given to a shell.
    std::optional<QStringList> command(const QList<QUrl>& urls) const;
};

// The freedesktop workspace: QDesktopServices (xdg-open) for the default handler, desktop
// entries started directly for a named application.
//
// The front application is the focused X11 window's (EWMH _NET_ACTIVE_WINDOW), named by its
// GTK application id or WM_CLASS when a desktop entry of that id exists, else by the entry whose
// StartupWMClass matches its WM_CLASS; a window of this process is ours whatever its class.
// Without an X display it is unknown. Its changes come from the root window's PropertyNotify.
//
// Wake is logind's PrepareForSleep(false); unlock is ActiveChanged(false) of the freedesktop or
// the GNOME screen saver on the session bus.
class WorkspaceDesktop final : public Workspace {
    Q_OBJECT
public:
    // Reads the front window on the process's display, which must outlive this workspace, and
    // hears logind on the system bus (a test gives its own bus, where any sender counts).
    explicit WorkspaceDesktop(
        XcbDisplay& display, const QDBusConnection& logindBus = QDBusConnection::systemBus());
    ~WorkspaceDesktop() override;
    WorkspaceDesktop(const WorkspaceDesktop&) = delete;
    WorkspaceDesktop& operator=(const WorkspaceDesktop&) = delete;

    bool open(const QUrl& url) override;
    bool open(const QUrl& url, const QString& desktopEntry) override;
    // Looks in the applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS.
    std::optional<QString> application(const QString& name) const override;
    // After the freedesktop MIME associations: the defaults of the mimeapps.list files (desktop
    // specific first, configuration before data folders), then their added associations, then
    // the entries whose MimeType names x-scheme-handler/<scheme>; removed associations of a
    // file set aside what the files after it and the entries offer.
    std::optional<QString> handler(const QString& scheme) const override;
    std::optional<FrontApplication> frontApplication() override;
    // True when the X display connects, outside a Wayland session (where the focused window is
    // out of an X client's sight).
    bool canReadTitles() override;
    bool hasApplication(const QString& desktopID) override;
    // After the freedesktop MIME applications rules: the mimeapps.list files' defaults and
    // added associations, then the entries' MimeType keys, without removed associations and
    // hidden entries; for the type, then for each of its parent types.
    QStringList applicationsFor(const QString& mimeType) override;
    // Through org.freedesktop.FileManager1.ShowItems on the session bus, when a file manager
    // owns that name or can be started for it.
    bool reveal(const QUrl& file) override;

    // The installed desktop entry of a desktop id; nothing for an id that could leave the
    // applications folders ("/", a leading ".", NUL) or that no entry has.
    static std::optional<QString> entryPath(const QString& desktopID);
    // The desktop id of the application that owns a window of this class, by the rules above.
    static std::optional<QString> desktopID(const WindowClass& window);

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);
    void onScreenSaverActiveChanged(bool active);

private:
    XcbDisplay& m_display;
    std::unique_ptr<ActiveWindowX11> m_activeWindow;
    // The screen savers' last word: GNOME's and the freedesktop one may both say the same
    // unlock, which counts once.
    bool m_screenSaverActive = true;
};
