#pragma once

#include "Assistant/Mood.h"
#include "Tavio/Launcher/LauncherApps.h"
#include "Tavio/Launcher/LauncherChat.h"
#include "Tavio/Launcher/LauncherExecutor.h"
#include "Tavio/Launcher/LauncherForms.h"
#include "Tavio/Launcher/LauncherSearch.h"
#include "Tavio/Launcher/LauncherState.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <optional>

class Assistant;
class CalendarSource;
class Clock;
class DayEndModel;
class DayModel;
class Defaults;
class FileSearch;
class HubClient;
class LocalModel;
class Pasteboard;
class Pins;
class QKeyEvent;
class SecretStore;
class UsageRecorder;
class Voice;
class Windows;

class BrowserBookmarks;
class CalendarSource;
class ClipboardHistory;
class DayModel;
class HubClient;
class LocalModel;
class MacCodes;
class Pins;
class RunnerClient;
class ScriptRunner;
class SecretStore;
class Workspace;

// What the launcher's model is given: its platform services, made once by the shell.
struct LauncherServices {
    Assistant& assistant;
    Workspace& workspace;
    Pasteboard& pasteboard;
    FileSearch& files; // the launcher's only file search
    Defaults& defaults;
    Clock& clock;
    HubClient& hub;
    // What the rows list and the actions run: the clipboard's history, the browsers'
    // bookmarks, the scripts, the login codes, the day and the pins.
    ClipboardHistory& clipboard;
    BrowserBookmarks& bookmarks;
    ScriptRunner& scripts;
    MacCodes& codes;
    DayModel& day;
    Pins& pins;
    Voice* voice = nullptr; // absent: nothing to stop or start
    // The front window's title (login-code order) and the window placements; absent: neither,
    // and no window to place.
    Windows* windows = nullptr;
    // Counts what the launcher opens; absent: nothing is counted.
    UsageRecorder* usage = nullptr;

    // What the actions and the chat stand on; an absent one is skipped or its absence told.
    SecretStore* secrets = nullptr; // the remote model's key; absent: no key
    LocalModel* localModel = nullptr; // absent: the local model is unavailable
    CalendarSource* calendar = nullptr; // the agenda, when fully readable; else the hub's digest
    RunnerClient* runner = nullptr; // the agent runner; absent: runs unknown, costs not set up
    std::optional<QUrl> claudeBase = std::nullopt; // only tests give another API address
};

// The launcher panel's model, on the GUI thread: the shared state of one opening (the mode, the
// query, the flash line) and the parts that own the rest, each given only what it uses: the
// list, the short forms, the chat and the executor of the actions. It wires them together,
// prepares each opening and takes the panel's keys.
class LauncherModel : public LauncherState {
    Q_OBJECT
public:
    explicit LauncherModel(LauncherServices services, QObject* parent = nullptr);
    ~LauncherModel() override;

    // The list: the query's ranked rows, the sources, the clipboard history and the bookmarks.
    LauncherSearch& search() { return m_search; }
    const LauncherSearch& search() const { return m_search; }
    // The short forms, the notes and the scripts.
    LauncherForms& forms() { return m_forms; }
    const LauncherForms& forms() const { return m_forms; }
    // The chat: remote, local and spoken questions, and the read questions' answers.
    LauncherChat& chat() { return m_chat; }
    const LauncherChat& chat() const { return m_chat; }
    // The executor of the catalogue's actions, for the chat's tools and the agent connector.
    LauncherExecutor& executor() { return m_executor; }
    // Scanned once, when the model is made.
    const QList<LauncherApp>& apps() const { return m_apps.list(); }

    // The face of the panel's avatar.
    Mood faceMood() const;
    // Prepares a fresh opening: sources reloaded, conversation and forms forgotten.
    void reset(Mode mode);
    // The launcher's keys while its panel has the focus: true when the key was taken.
    bool handle(const QKeyEvent& event);

protected:
    void queryAssigned() override;

private:
    Voice* m_voice = nullptr; // absent: nothing to stop
    LauncherApps m_apps;
    LauncherForms m_forms;
    LauncherChat m_chat;
    LauncherSearch m_search;
    // Last: its calls reach every other part.
    LauncherExecutor m_executor;
};
