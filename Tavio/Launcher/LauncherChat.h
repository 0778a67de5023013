#pragma once

#include "Actions/LocalAnswer.h"
#include "Actions/Provider.h"
#include "Actions/Turn.h"
#include "Base/Cancellation.h"
#include "Family/FamilyAnswer.h"
#include "Tavio/Chat/TavioTool.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <QCoroTask>

#include <memory>
#include <optional>

class Assistant;
class CalendarSource;
class Clock;
class Defaults;
class HubClient;
class LauncherForms;
class LauncherState;
class LocalModel;
class LocalSession;
class Pasteboard;
class RunnerClient;
class SecretStore;
class Voice;
class Workspace;

// The launcher's chat, on the GUI thread: questions about the day answered here, the others by
// the remote or the local model with the launcher's actions as tools, the read questions
// answered by their action, the spoken questions and replies, and what is done with an answer.
// Every published field has its own signal, emitted only on a change.
class LauncherChat : public QObject {
    Q_OBJECT
public:
    // What the chat stands on; an absent one is skipped or its absence told.
    struct Services {
        Assistant& assistant;
        Workspace& workspace;
        Pasteboard& pasteboard;
        Defaults& defaults;
        Clock& clock;
        HubClient& hub;
        Voice* voice = nullptr; // absent: nothing to stop or start
        SecretStore* secrets = nullptr; // the remote model's key; absent: no key
        LocalModel* localModel = nullptr; // absent: the local model is unavailable
        CalendarSource* calendar
            = nullptr; // the agenda, when fully readable; else the hub's digest
        RunnerClient* runner = nullptr; // the agent runner; absent: runs unknown
        std::optional<QUrl> claudeBase = std::nullopt; // only tests give another API address
    };

    // The state and the forms must outlive the chat; run executes the models' tool calls and
    // the read questions.
    LauncherChat(LauncherState& state, LauncherForms& forms, Services services, RunAction run,
        QObject* parent = nullptr);
    ~LauncherChat() override;

    // Published state.
    Provider provider() const { return m_provider; }
    void setProvider(Provider provider);
    const std::optional<QUrl>& attachment() const { return m_attachment; }
    // Deletes the capture it replaces when that was one of ours in the session's runtime folder.
    void setAttachment(const std::optional<QUrl>& attachment);
    const QList<Turn>& turns() const { return m_turns; }
    void setTurns(const QList<Turn>& turns);
    bool asking() const { return m_asking; }
    const std::optional<QString>& askError() const { return m_askError; }
    bool lastFromVoice() const { return m_lastFromVoice; }
    void setLastFromVoice(bool fromVoice);
    // Bumped by every change of conversation: a reply started under an older value is ignored.
    int askToken() const { return m_askToken; }
    // Whether a question's task runs.
    bool answering() const { return !m_askTask.isNull(); }
    // The local model's session kept for the conversation's next local question.
    const LocalSession* localSession() const { return m_localSession.get(); }

    // Forgets the chat; a reply still arriving is then ignored.
    void clearConversation();
    // Asks the query: answered here when it is a question about the day, else by the
    // provider's model.
    void ask(bool fromVoice);
    // Asks a spoken transcript, abandoning the question still being answered.
    void askByVoice(const QString& text);
    // Starts a hands-free dictation whose transcript goes to the state's onVoice, or ends the
    // running one.
    void toggleVoice();
    // Forgets the conversation and the capture.
    void newConversation();
    // Writes the conversation as a Markdown note.
    void saveConversationAsNote();
    // Copies the last non-empty answer.
    void copyAnswer();
    // Opens an answer's button in its family app; closes the panel when it opened.
    void open(const FamilyButton& button);
    // The Stop button: breaks off the running answer and the speech, the token kept.
    void stopAnswer();
    // Shows the title as the question and the result of the read action as its answer, without
    // a model; nothing while a question is asked.
    void quickAnswer(const QString& title, const QString& action);

Q_SIGNALS:
    void providerChanged();
    void attachmentChanged();
    void turnsChanged();
    void askingChanged();
    void askErrorChanged();
    void lastFromVoiceChanged();

private:
    struct Reply;
    void setAsking(bool asking);
    void setAskError(const std::optional<QString>& error);
    HubClient& hub() const;
    QCoro::Task<> generate(QString question, QList<Turn> history, QUuid user, QUuid reply,
        Provider provider, std::optional<QUrl> image, int token, bool speak);
    void update(Reply& reply, const QString& text);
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

    LauncherState& m_state;
    LauncherForms& m_forms;
    Services m_services;
    RunAction m_run;
    Provider m_provider = Provider::local;
    std::optional<QUrl> m_attachment;
    QList<Turn> m_turns;
    bool m_asking = false;
    std::optional<QString> m_askError;
    bool m_lastFromVoice = false;
    int m_askToken = 0;
    QPointer<Cancellation> m_askTask;
    // Shared with the question that runs in it, which must not see it go mid-answer.
    std::shared_ptr<LocalSession> m_localSession;
};

// Whether a replaced attachment is a capture of ours that may go: a "tavio-…" file, no link,
// whose canonical path lies inside the canonical capture folder.
bool isDisposableCapture(const QUrl& url, const QString& captureFolder);
