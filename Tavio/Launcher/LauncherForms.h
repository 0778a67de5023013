#pragma once

#include "Tavio/Launcher/LauncherItem.h"
#include "Tools/ScriptCommand.h"
#include "VunLinks/QuickLink.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class Assistant;
struct Calendar;
class Clock;
class Defaults;
class LauncherApps;
class LauncherState;
class Pasteboard;
class ScriptRunner;
class UsageRecorder;
class Workspace;

// The launcher's short forms, on the GUI thread: a new reminder, a new quick link, a quick
// link's or a script's arguments and a script's confirmation, with what they write and open:
// the links and their import, the reminders, the notes and the scripts. Every published field
// has its own signal, emitted only on a change.
class LauncherForms : public QObject {
    Q_OBJECT
public:
    // What the forms stand on.
    struct Services {
        Assistant& assistant;
        Workspace& workspace;
        Pasteboard& pasteboard;
        Defaults& defaults;
        Clock& clock;
        ScriptRunner& scripts; // runs the confirmed scripts
        UsageRecorder* usage = nullptr; // counts the links opened; absent: nothing is counted
    };

    // The state and the applications must outlive the forms.
    LauncherForms(LauncherState& state, const LauncherApps& apps, Services services,
        QObject* parent = nullptr);
    ~LauncherForms() override;

    // Published state.
    const std::optional<QuickLink>& pendingLink() const { return m_pendingLink; }
    void setPendingLink(const std::optional<QuickLink>& link);
    const std::optional<ScriptCommand>& pendingScript() const { return m_pendingScript; }
    // Forgets the arguments given to the script it replaces.
    void setPendingScript(const std::optional<ScriptCommand>& script);
    const QStringList& pendingScriptArgs() const { return m_pendingScriptArgs; }
    const QString& newURL() const { return m_newURL; }
    void setNewURL(const QString& url);
    const QDateTime& newReminderDue() const { return m_newReminderDue; }
    void setNewReminderDue(const QDateTime& due);

    // The forms' clock, for the views that show moments against it.
    Clock& clock() const { return m_services.clock; }

    // The query observer's part for the forms: a new reminder's moment follows its text.
    void onQueryChanged();
    // Leaves a form for the search list.
    void backToSearch();

    // The first time at minute 0 strictly after now + 30 minutes, in the calendar.
    QDateTime nextHour() const;
    static QDateTime nextHour(const QDateTime& now, const Calendar& calendar);
    void startNewReminder(const std::optional<QString>& note = std::nullopt);
    void saveNewReminder();
    // Prefilled with the clipboard's address when it holds one.
    void startNewLink();
    void saveNewLink();
    // Fills and opens a quick link; false, with the reason in flash or a beep, when it went
    // nowhere.
    bool openLink(const QuickLink& link, const QStringList& arguments, bool closing);
    // Hides the panel and asks for link export files in the Downloads folder.
    void importRaycast();
    // Merges the links of each file into the store and tells the totals.
    void importLinks(const QStringList& files);

    // Writes a Markdown note and closes the panel; the failure goes to flash.
    void makeNote(const QString& title, const QString& body);
    // Writes a note into the notes app's sandbox vault and closes the panel; the failure, or
    // the notes app's absence, goes to flash.
    void makeOdrinNote(const QString& title);

    // Scripts: the row, then the argument form and the confirmation. The row's run holds the
    // forms by QPointer and does nothing once they are gone.
    LauncherItem scriptItem(const ScriptCommand& script);
    void launchScript(const QStringList& arguments, bool confirmed);
    void confirmScript();
    void fillScript(const ScriptCommand& script);

Q_SIGNALS:
    void pendingLinkChanged();
    void pendingScriptChanged();
    void newURLChanged();
    void newReminderDueChanged();
    // The quick links' file was written: the search reloads it.
    void linksChanged();

private:
    LauncherState& m_state;
    const LauncherApps& m_apps;
    Services m_services;
    std::optional<QuickLink> m_pendingLink;
    std::optional<ScriptCommand> m_pendingScript;
    QStringList m_pendingScriptArgs;
    QString m_newURL;
    QDateTime m_newReminderDue;
};
