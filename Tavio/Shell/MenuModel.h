#pragma once

#include "Assistant/Shortcut.h"
#include "Tavio/Launcher/LauncherPresenter.h"
#include "Tavio/Support/SettingsOpener.h"
#include "Tools/ReportProblem.h"
#include "VunKit/Views/AppBundle.h"

#include <QDateTime>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Assistant;
class ClipboardHistory;
class Clock;
class Workspace;
struct ClipEntry;
struct ShellWindows;

// One row of the tray menu: an entry, a separator, or an entry carrying a submenu.
struct MenuRow {
    QString title = {};
    bool enabled = true;
    // Shown with a check mark.
    bool checked = false;
    bool separator = false;
    // The key as shown beside the title ("Alt+Espace", "Ctrl+Q"); empty for none.
    QString shortcut = {};
    // The key that chooses the row while the menu is open; empty for none.
    QKeySequence keys = {};
    QString toolTip = {};
    // The submenu's rows; a row with children is a submenu and has no action of its own.
    QList<MenuRow> children = {};
    // What choosing the row does; none for a row that only shows something.
    std::function<void()> action = {};

    static MenuRow line() { return MenuRow { .enabled = false, .separator = true }; }
};

// The rows of the tray menu, computed from the current state each time the menu opens, and
// what each row does. Holds no state of its own: everything is read when rows() is called, and
// the shell's windows again when a row is chosen (one that is still absent beeps).
class MenuModel {
public:
    struct Services {
        Assistant& assistant;
        ClipboardHistory& clipboard;
        // "Now" for the unread count, the reminders and the meeting hold.
        Clock& clock;
        // Opens the problem report.
        Workspace& workspace;
        // The launcher, settings and onboarding windows, read when a row is chosen.
        const ShellWindows& windows;
        // The application's quit request.
        std::function<void()> quit;
        // The system beep; none: QApplication::beep().
        std::function<void()> beep = {};
        // The launcher's current global shortcut; none: its default.
        std::function<Shortcut()> launcherShortcut = {};
        // Brings the application forward (the update row's only effect here); none: nothing.
        std::function<void()> activate = {};
        // The build's version, as the settings and the changelog show it; nothing shows "dev"
        // and reports without a version.
        std::optional<QString> version = AppBundle::projectVersion();
        OSVersion os = kernelVersion();
    };

    // The most pinned, and unpinned, clipboard entries listed.
    static constexpr int clipboardShown = 15;
    // The most upcoming reminders listed.
    static constexpr int remindersShown = 5;
    // The longest clipboard title, in characters, the ellipsis included.
    static constexpr int titleLength = 60;
    // The longest clipboard tool tip text, in characters.
    static constexpr int toolTipLength = 500;

    explicit MenuModel(Services services);

    // The whole menu, top to bottom.
    QList<MenuRow> rows() const;

    // "Tavio <version> · <the mood's status line>".
    QString header() const;
    MenuRow remindersItem() const;
    MenuRow meetingItem() const;
    MenuRow clipboardItem() const;
    // Rows the notch's menu shows too: the sample notifications, the settings, the first-run
    // assistant, the update check, and quitting under that title.
    MenuRow samplesItem() const;
    MenuRow settingsItem() const;
    MenuRow onboardingItem() const;
    MenuRow updateItem() const;
    MenuRow quitItem(const QString& title) const;
    const Services& services() const { return *m_services; }
    // The system beep, as a row that cannot act plays it.
    void beep() const;
    // "Orbeline connecté" or "Orbeline non connecté", then " · Google Chat" when signed in.
    QString connections() const;

    // A clipboard entry's title: a text's first non-blank line (59 characters and "…" past
    // 60), a file's name (" + <n>" for n more), or "Image · <time>".
    static QString menuTitle(const ClipEntry& entry);
    // A text's first 500 characters, then where it was copied from when known.
    static QString clipToolTip(const ClipEntry& entry);
    // The short local time, "15:00".
    static QString shortTime(const QDateTime& moment);

private:
    static void beep(const Services& services);
    // Each opens its window, or beeps while the window does not exist.
    static void toggleLauncher(const Services& services);
    static void presentLauncher(const Services& services, LauncherMode mode);
    static void showSettings(const Services& services, SettingsSection section);
    static void showOnboarding(const Services& services);
    MenuRow clipRow(const ClipEntry& entry) const;

    // Shared with the rows' actions, which may outlive this model.
    std::shared_ptr<const Services> m_services;
};
