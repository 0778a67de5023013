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
    Provider provider() const { return m_provider; }
    void setProvider(Provider provider);
    const QList<LauncherItem>& items() const { return m_items; }
    int selection() const { return m_selection; }
    void setSelection(int selection);
    const ParsedQuery& parsed() const { return m_parsed; }
    const std::optional<QUrl>& attachment() const { return m_attachment; }
    // Deletes the capture it replaces when that was one of ours in the session's runtime folder.
    void setAttachment(const std::optional<QUrl>& attachment);
    const QList<Turn>& turns() const { return m_turns; }
    bool asking() const { return m_asking; }
    const std::optional<QString>& askError() const { return m_askError; }
    bool lastFromVoice() const { return m_lastFromVoice; }
    void setLastFromVoice(bool fromVoice);

    Assistant& assistant() const { return m_services.assistant; }
    // Scanned once, when the model is made.
    const QList<LauncherApp>& apps() const { return m_apps.list(); }
    const QList<QuickLink>& links() const { return m_links; }
    const QList<ScriptCommand>& scripts() const { return m_scripts; }
    const QList<RecentRef>& recents() const { return m_recents; }
    const QList<OdrinTasks::Item>& tasks() const { return m_tasks; }
    const QList<QUrl>& fileResults() const { return m_fileResults; }
    // Bumped by every change of conversation: a reply started under an older value is ignored.
    int askToken() const { return m_askToken; }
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
    // Forgets the chat; a reply still arriving is then ignored.
    void clearConversation();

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
    // Shows the title as the question and the result of the read action as its answer, without
    // a model; nothing while a question is asked.
    void quickAnswer(const QString& title, const QString& action);

    // Chat. Asks the query: answered here when it is a question about the day, else by the
    // provider's model.
    void ask(bool fromVoice);
    // Asks a spoken transcript, abandoning the question still being answered.
    void askByVoice(const QString& text);
    // Starts a hands-free dictation whose transcript goes to onVoice, or ends the running one.
    void toggleVoice();
    // Forgets the conversation and the capture.
    void newConversation();
    // Writes the conversation as a Markdown note.
    void saveConversationAsNote();
    // Copies the last non-empty answer.
    void copyAnswer();
    // Opens an answer's button in its family app; closes the panel when it opened.
    void open(const FamilyButton& button);
    // Runs the first app or link row; false when there is none.
    bool openFirstMatch();
    // The Stop button: breaks off the running answer and the speech, the token kept.
    void stopAnswer();
    // Whether a question's task runs.
    bool answering() const { return !m_askTask.isNull(); }
    // The local model's session kept for the conversation's next local question.
    const LocalSession* localSession() const { return m_localSession.get(); }

    // The model's clock, for the views that show moments against it.
    Clock& clock() const { return m_services.clock; }

    // What the executor changes.
    void setTurns(const QList<Turn>& turns);
    void reloadLinks();

Q_SIGNALS:
    void providerChanged();
    void itemsChanged();
    void selectionChanged();
    void parsedChanged();
    void attachmentChanged();
    void turnsChanged();
    void askingChanged();
    void askErrorChanged();
    void lastFromVoiceChanged();

protected:
    void queryAssigned() override;

private:
    void setItems(QList<LauncherItem> items);
    void setParsed(const ParsedQuery& parsed);
    void setAsking(bool asking);
    void setAskError(const std::optional<QString>& error);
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
    Provider m_provider = Provider::local;
    QList<LauncherItem> m_items;
    int m_selection = 0;
    ParsedQuery m_parsed;
    std::optional<QUrl> m_attachment;
    QList<Turn> m_turns;
    bool m_asking = false;
    std::optional<QString> m_askError;
    bool m_lastFromVoice = false;
    LauncherApps m_apps;
    LauncherForms m_forms;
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
    int m_askToken = 0;

    HubClient& hub() const;
    // The chat.
    struct Reply;
    QCoro::Task<> generate(QString question, QList<Turn> history, QUuid user, QUuid reply,
        Provider provider, std::optional<QUrl> image, int token, bool speak);
    void update(Reply& reply, const QString& text);
    RunAction toolRunner();
    bool speaksReply(bool fromVoice) const;
    // Starts a question's task: its cancellation is askTask.
    Cancellation* startAsk();
    void endAsk(int token, bool face);
    void abandonAsk();
    void answerLocally(const QString& text, const LocalQuestion& question);
    QCoro::Task<LocalFacts> facts(
        LocalQuestion question, QList<TavioNotification> inbox, bool servers);
    QCoro::Task<> answerQuick(QString action, QUuid reply, int token);
    QCoro::Task<> answerLocal(LocalQuestion question, QList<TavioNotification> inbox, bool servers,
        QUuid reply, int token);

    QPointer<Cancellation> m_askTask;
    // Shared with the question that runs in it, which must not see it go mid-answer.
    std::shared_ptr<LocalSession> m_localSession;
    // Last: its calls reach the rest of the model.
    LauncherExecutor m_executor;
};

// Whether a replaced attachment is a capture of ours that may go: a "tavio-…" file, no link,
// whose canonical path lies inside the canonical capture folder.
bool isDisposableCapture(const QUrl& url, const QString& captureFolder);
