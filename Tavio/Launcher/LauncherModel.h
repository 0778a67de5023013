#pragma once

#include "Actions/Provider.h"
#include "Actions/Turn.h"
#include "Assistant/Mood.h"
#include "Family/OdrinTasks.h"
#include "Launch/AppShortcutList.h"
#include "Launch/ClipEntry.h"
#include "Launch/Fuzzy.h"
#include "Launch/Query.h"
#include "Launch/RecentRefs.h"
#include "Platform/Workspace.h"
#include "Tavio/Launch/BrowserBookmarks.h"
#include "Tavio/Launcher/LauncherApps.h"
#include "Tavio/Launcher/LauncherItem.h"
#include "Tavio/Launcher/LauncherPresenter.h"
#include "Tavio/Launcher/LauncherState.h"
#include "Tools/ScriptCommand.h"
#include "VunLinks/QuickLink.h"

#include "Actions/LocalAnswer.h"
#include "Base/Cancellation.h"
#include "Family/FamilyAnswer.h"
#include "Tavio/Chat/TavioTool.h"
#include "Tavio/Launcher/LauncherChat.h"
#include "Tavio/Launcher/LauncherExecutor.h"
#include "Tavio/Launcher/LauncherForms.h"

#include <QMap>
#include <QPointer>

#include <QCoroTask>

#include <memory>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class Assistant;
struct Calendar;
class Clock;
class Defaults;
class FileSearch;
class Pasteboard;
class QKeyEvent;
class QTimer;
class UsageRecorder;
class Voice;
class Windows;

class CalendarSource;
class DayEndModel;
class DayModel;
class HubClient;
class LocalModel;
class LocalSession;
class Pins;
class SecretStore;

// What the launcher's model is given: its platform services, made once by the shell.
struct LauncherServices {
    Assistant& assistant;
    Workspace& workspace;
    Pasteboard& pasteboard;
    FileSearch& files; // the launcher's only file search
    Defaults& defaults;
    Clock& clock;
    Voice* voice = nullptr; // absent: nothing to stop or start
    // The front window's title (login-code order) and the window placements; absent: neither,
    // and no window to place.
    Windows* windows = nullptr;
    // Counts what the launcher opens; absent: nothing is counted.
    UsageRecorder* usage = nullptr;

    // What the actions and the chat stand on; an absent one is skipped or its absence told.
    HubClient* hub = nullptr; // absent: the application's client
    SecretStore* secrets = nullptr; // the remote model's key; absent: no key
    LocalModel* localModel = nullptr; // absent: the local model is unavailable
    CalendarSource* calendar = nullptr; // the agenda, when fully readable; else the hub's digest
    DayEndModel* runner = nullptr; // the agent runner's reads; absent: runs unknown
    DayModel* day = nullptr; // absent: the application's day
    Pins* pins = nullptr; // absent: the application's pins
    std::optional<QUrl> claudeBase = std::nullopt; // only tests give another API address
};

// The launcher panel's one state object, on the GUI thread: the query and its ranked rows, the
// mode, the chat, the short forms and the sources loaded at each opening. Every published field
// has its own signal, emitted only on a change.
class LauncherModel : public LauncherState {
    Q_OBJECT
public:
    // Calm after the last keystroke before the file search starts.
    static constexpr int fileSearchDelayMs = 150;

    explicit LauncherModel(LauncherServices services, QObject* parent = nullptr);
    ~LauncherModel() override;

    // Published state, beside the query, the mode and the flash line.
    const QList<LauncherItem>& items() const { return m_items; }
    int selection() const { return m_selection; }
    void setSelection(int selection);
    const ParsedQuery& parsed() const { return m_parsed; }

    Assistant& assistant() const { return m_services.assistant; }
    // Scanned once, when the model is made.
    const QList<LauncherApp>& apps() const { return m_apps.list(); }
    const QList<QuickLink>& links() const { return m_links; }
    const QList<ScriptCommand>& scripts() const { return m_scripts; }
    const QList<RecentRef>& recents() const { return m_recents; }
    const QList<OdrinTasks::Item>& tasks() const { return m_tasks; }
    const QList<QUrl>& fileResults() const { return m_fileResults; }
    // Whether a debounced file search waits for calm.
    bool fileSearchPending() const;

    // The face of the panel's avatar.
    Mood faceMood() const;

    // Prepares a fresh opening: sources reloaded, conversation and forms forgotten.
    void reset(Mode mode);
    // Switches to a list mode without reloading the sources.
    void enterList(Mode mode);
    // Search and ask, back and forth; any other mode goes to search.
    void toggleMode();

    // Rows. Each run holds the model by QPointer and does nothing once it is gone.
    LauncherItem appItem(const LauncherApp& app);
    LauncherItem linkItem(const QuickLink& link);
    LauncherItem clipItem(const ClipEntry& entry);
    LauncherItem bookmarkItem(const BrowserBookmarks::Item& item);
    LauncherItem resumeItem(const RecentRef& recent);
    LauncherItem recentItem(
        const RecentRef& recent, const std::optional<QString>& title, const QString& symbol);
    LauncherItem taskItem(const OdrinTasks::Item& task);
    LauncherItem fileItem(const QUrl& url);
    // The rows of a family app's keyboard sheet, or one row saying why there is none.
    QList<LauncherItem> shortcutItems(const ShortcutsQuery& query);

    // Keeps or releases the selected clipboard entry; removeSelectedClip deletes it.
    void togglePinSelectedClip();
    void removeSelectedClip();
    // Pins the selected quick link in the notch, or unpins it; the outcome goes to flash.
    void togglePinSelectedLink();

    // Deletes the selected quick link from the store; the outcome goes to flash.
    void deleteSelectedLink();

    // The short forms, the notes and the scripts.
    LauncherForms& forms() { return m_forms; }
    const LauncherForms& forms() const { return m_forms; }

    // The launcher's keys while its panel has the focus: true when the key was taken.
    bool handle(const QKeyEvent& event);

    // Built-in rows: the catalogue, the two login-code imports, the login codes and the window
    // placements.
    QList<LauncherItem> actions();
    QList<LauncherItem> codeActions();
    QList<LauncherItem> codeItems(const QString& query);
    QList<LauncherItem> windowActions();

    // The first list, then the second's elements whose id is not yet seen, each once.
    template<typename T, typename Id>
    static QList<T> union_(const QList<T>& first, const QList<T>& second, Id id)
    {
        QSet<QString> seen;
        for (const T& element : first)
            seen.insert(id(element));
        QList<T> merged = first;
        for (const T& element : second) {
            const QString key = id(element);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            merged.append(element);
        }
        return merged;
    }

    // The executor of the catalogue's actions, for the chat's tools and the agent connector.
    LauncherExecutor& executor() { return m_executor; }
    // The seven read questions as action rows.
    QList<LauncherItem> familyReads();
    // Runs the first app or link row; false when there is none.
    bool openFirstMatch();

    // The chat: remote, local and spoken questions, and the read questions' answers.
    LauncherChat& chat() { return m_chat; }
    const LauncherChat& chat() const { return m_chat; }

    // What the executor changes.
    void reloadLinks();

Q_SIGNALS:
    void itemsChanged();
    void selectionChanged();
    void parsedChanged();

protected:
    void queryAssigned() override;

private:
    void setItems(QList<LauncherItem> items);
    void setParsed(const ParsedQuery& parsed);
    void onQueryChanged();
    void pruneClipboard();
    void refresh();
    void rebuild();
    void searchFiles();
    void clampSelection();
    QList<LauncherItem> searchRows();
    QList<LauncherItem> listRows();
    void openRecent(const RecentRef& recent);
    QString age(const QDateTime& date) const;
    void foldSources();
    Pins& pins() const;
    const LauncherItem* selected() const;

    LauncherServices m_services;
    QList<LauncherItem> m_items;
    int m_selection = 0;
    ParsedQuery m_parsed;
    LauncherApps m_apps;
    LauncherForms m_forms;
    LauncherChat m_chat;
    QList<QuickLink> m_links;
    QList<ScriptCommand> m_scripts;
    QList<RecentRef> m_recents;
    QList<OdrinTasks::Item> m_tasks;
    QList<QUrl> m_fileResults;
    // The sources' keys folded once per reset, so that a keystroke only compares.
    QStringList m_foldedURLs;
    FuzzyKeys m_linkKeys;
    FuzzyKeys m_taskKeys;
    FuzzyKeys m_recentKeys;
    FuzzyKeys m_scriptKeys;
    QStringList m_foldedScriptWords; // package, file name and "script", folded
    QTimer* m_searchTimer = nullptr;
    ParsedQuery m_searchQuery; // what the pending file search will look for
    // Last: its calls reach the rest of the model.
    LauncherExecutor m_executor;
};
