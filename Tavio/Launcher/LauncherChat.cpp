/*
 * Runs the launcher's conversation: it takes the typed or spoken question, answers it on this
 * computer or streams it from a model, and keeps the turns, the error and the attachment that the
 * views follow by signals. Each question gets a token, and a coroutine whose token is no longer
 * the current one changes nothing more in the conversation. Stopping keeps the token, so the
 * question ends through its own failure steps; abandoning or clearing raises it, so the old
 * question is cut off at once.
 */
#include "Tavio/Launcher/LauncherChat.h"

#include "Actions/AskError.h"
#include "Actions/SpeechChunker.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Launch/MarkdownNote.h"
#include "Platform/Pasteboard.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Chat/Ask.h"
#include "Tavio/Chat/Capture.h"
#include "Tavio/Chat/LocalSession.h"
#include "Tavio/Launch/Family.h"
#include "Tavio/Launcher/LauncherForms.h"
#include "Tavio/Launcher/LauncherState.h"
#include "Tavio/Voice/Voice.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <exception>

using namespace Qt::StringLiterals;

// What one question keeps while its answer arrives.
struct LauncherChat::Reply {
    QUuid id;
    // The value of m_askToken when the question was asked; once they differ, update() ignores the
    // text that still arrives.
    int token = 0;
    bool speak = false;
    QString latest; // the last text written into the reply turn
    // Holds what was fed but not yet spoken, so that speech can start before the answer is
    // complete.
    SpeechChunker chunker;
};

namespace {

// Turns sent to the remote model at most.
constexpr qsizetype remoteWindow = 20;

QString describe(const std::exception_ptr& failure)
{
    // An exception pointer can only be read by throwing it again. The project's own failures come
    // first, for their written description; other exceptions give their what() text.
    try {
        std::rethrow_exception(failure);
    } catch (const Failure& error) {
        return error.description();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        // Not an exception class: nothing to read from it.
        return u"Erreur inconnue."_s;
    }
}

qsizetype indexOf(const QList<Turn>& turns, const QUuid& id)
{
    for (qsizetype i = 0; i < turns.size(); ++i)
        if (turns.at(i).id() == id)
            return i;
    return -1;
}

} // namespace

LauncherChat::LauncherChat(
    LauncherState& state, LauncherForms& forms, Services services, RunAction run, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_forms(forms)
    , m_services(services)
    , m_run(std::move(run))
{
}

LauncherChat::~LauncherChat() = default;

void LauncherChat::setProvider(Provider provider)
{
    if (m_provider == provider)
        return;
    m_provider = provider;
    Q_EMIT providerChanged();
}

bool isDisposableCapture(const QUrl& url, const QString& captureFolder)
{
    if (!url.isLocalFile())
        return false;
    const QFileInfo file(url.toLocalFile());
    // Only a regular file with the capture prefix qualifies. A symbolic link is refused, as is a
    // file that no longer exists.
    if (!file.fileName().startsWith(u"tavio-"_s) || file.isSymLink() || !file.isFile())
        return false;
    // Both paths are made canonical before they are compared, so links and ".." in them cannot
    // change the outcome. A path that cannot be resolved comes back empty and gives false.
    const QString folder = QFileInfo(captureFolder).canonicalFilePath();
    const QString path = file.canonicalFilePath();
    // The folder plus "/": a sibling folder sharing its name as a prefix is outside.
    return !folder.isEmpty() && !path.isEmpty() && path.startsWith(folder + u'/');
}

void LauncherChat::setAttachment(const std::optional<QUrl>& attachment)
{
    if (m_attachment == attachment)
        return;
    // The old attachment is saved before it is replaced, then its file is deleted if it is one of
    // the launcher's own captures. A file the user attached from elsewhere stays on disk. Setting
    // the same attachment again returns earlier and deletes nothing.
    const std::optional<QUrl> previous = m_attachment;
    m_attachment = attachment;
    if (previous) {
        const QString captures = QFileInfo(Capture::tempURL().toLocalFile()).absolutePath();
        if (isDisposableCapture(*previous, captures))
            QFile::remove(QFileInfo(previous->toLocalFile()).canonicalFilePath());
    }
    Q_EMIT attachmentChanged();
}

void LauncherChat::setTurns(const QList<Turn>& turns)
{
    if (m_turns == turns)
        return;
    m_turns = turns;
    Q_EMIT turnsChanged();
}

void LauncherChat::setAsking(bool asking)
{
    if (m_asking == asking)
        return;
    m_asking = asking;
    Q_EMIT askingChanged();
}

void LauncherChat::setAskError(const std::optional<QString>& error)
{
    if (m_askError == error)
        return;
    m_askError = error;
    Q_EMIT askErrorChanged();
}

void LauncherChat::setLastFromVoice(bool fromVoice)
{
    if (m_lastFromVoice == fromVoice)
        return;
    m_lastFromVoice = fromVoice;
    Q_EMIT lastFromVoiceChanged();
}

void LauncherChat::clearConversation()
{
    if (m_services.voice)
        m_services.voice->stopSpeaking();
    setLastFromVoice(false);
    // Raised before the cancellation, so that whatever the old question still does finds itself
    // out of date and leaves the emptied conversation alone.
    ++m_askToken;
    if (const QPointer<Cancellation> task = m_askTask) {
        m_askTask = nullptr;
        task->cancel();
        task->deleteLater();
    }
    // The assistant's face is reset only when a question was running; otherwise its activity may
    // belong to something else.
    if (m_asking) {
        m_services.assistant.setActivity(std::nullopt);
        m_services.assistant.refreshMood();
    }
    setAsking(false);
    setAskError(std::nullopt);
    setTurns({});
    m_localSession.reset();
}

bool LauncherChat::speaksReply(bool fromVoice) const
{
    // Unset counts as "voice": only spoken questions are answered aloud. Any value other than
    // "always" and "voice" turns speech off.
    const QString choice = m_services.defaults.string(u"voice.reply"_s).value_or(u"voice"_s);
    if (choice == u"always"_s)
        return true;
    if (choice == u"voice"_s)
        return fromVoice;
    return false;
}

Cancellation* LauncherChat::startAsk()
{
    // deleteLater() leaves the old object alive until the event loop runs again, for code still on
    // the stack that uses it.
    if (m_askTask)
        m_askTask->deleteLater();
    m_askTask = new Cancellation(this);
    return m_askTask;
}

void LauncherChat::endAsk(int token, bool face)
{
    // A question that was abandoned or replaced must not end the one that followed it.
    if (token != m_askToken)
        return;
    setAsking(false);
    if (m_askTask)
        m_askTask->deleteLater();
    m_askTask = nullptr;
    if (face) {
        m_services.assistant.setActivity(std::nullopt);
        m_services.assistant.refreshMood();
    }
}

void LauncherChat::ask(bool fromVoice)
{
    const QString text = m_state.query().trimmed();
    if (text.isEmpty() || m_asking)
        return;
    // A question that can be answered here goes to no model, whichever is selected; with an
    // attachment this is skipped, as the question is then about the image.
    if (!m_attachment)
        if (const std::optional<LocalQuestion> question = localQuestion(text)) {
            answerLocally(text, *question);
            return;
        }
    // Refused before anything changes: the query and the attachment stay, so the user can switch
    // models and ask again.
    if (m_provider == Provider::local && m_attachment) {
        setAskError(AskError::of(AskError::Kind::imageOnLocal).description());
        return;
    }
    if (m_services.voice)
        m_services.voice->stopSpeaking();
    const bool speak = speaksReply(fromVoice);
    setLastFromVoice(fromVoice);
    // Taken before the new turns are added: generate() gets the earlier conversation and the
    // question separately.
    const QList<Turn> history = m_turns;
    const Turn user(Turn::Role::user, text);
    const Turn reply(Turn::Role::assistant);
    // The empty reply turn is added now, and update() finds it by its id to fill it in as text
    // arrives.
    setTurns(history + QList<Turn> { user, reply });
    m_state.setQuery(QString());
    setAskError(std::nullopt);
    setAsking(true);
    m_services.assistant.setActivity(m_provider == Provider::claude ? Mood::cloud : Mood::think);
    m_services.assistant.refreshMood();
    const int token = ++m_askToken;
    // Must come before generate(), which runs at once up to its first wait and reads m_askTask at
    // its start.
    startAsk();
    // Awaited nowhere: it ends the question itself, and throws nothing.
    generate(text, history, user.id(), reply.id(), m_provider, m_attachment, token, speak);
}

QCoro::Task<> LauncherChat::generate(QString question, QList<Turn> history, QUuid user,
    QUuid replyID, Provider provider, std::optional<QUrl> image, int token, bool speak)
{
    // The chat may be destroyed during a wait, so members are used after one only once this
    // pointer has been checked. The arguments are taken by value for the same reason: they live in
    // the coroutine's frame.
    const QPointer<LauncherChat> self(this);
    const QPointer<Cancellation> cancel = m_askTask;
    const auto reply = std::make_shared<Reply>();
    reply->id = replyID;
    reply->token = token;
    reply->speak = speak;
    const auto onText = [self, reply](const QString& text) {
        if (self)
            self->update(*reply, text);
    };

    std::exception_ptr failure;
    try {
        if (provider == Provider::claude) {
            // A local session would know nothing of the turns answered remotely. It is dropped,
            // and the next local question builds one from the whole history.
            m_localSession.reset();
            QList<Turn> all = history;
            all.append(Turn(Turn::Role::user, question));
            // Keeps the last 20 turns and starts on a user turn. With 24 earlier turns and the
            // question there are 25: the start is 5, which is a reply, so it moves to 6 and 19
            // turns are sent.
            qsizetype start = all.size() >= remoteWindow ? all.size() - remoteWindow : 0;
            if (start < all.size() && all.at(start).role() == Turn::Role::assistant)
                ++start;
            const QList<Turn> messages = all.mid(start);
            // The capture goes only with a whole conversation.
            const std::optional<QUrl> sent
                = messages.size() == history.size() + 1 ? image : std::nullopt;
            if (!m_services.secrets)
                throw AskError::of(AskError::Kind::noKey);
            const Ask::Remote remote { *m_services.secrets,
                m_services.claudeBase.value_or(Ask::apiBase()), cancel };
            QCoro::Task<> streaming = Ask::streamClaude(messages, sent, m_run, onText, remote);
            co_await streaming;
        } else {
            // Shares ownership for the length of the question, so the session survives a reset of
            // m_localSession during the wait.
            std::shared_ptr<LocalSession> session = m_localSession;
            if (!session) {
                if (!m_services.localModel)
                    throw AskError::of(AskError::Kind::localUnavailable);
                QCoro::Task<std::unique_ptr<LocalSession>> making
                    = Ask::localSession(history, m_run, *m_services.localModel);
                std::unique_ptr<LocalSession> made = co_await making;
                if (!self)
                    co_return;
                session = std::move(made);
                // An abandoned question's session is not kept for the next one.
                if (token == m_askToken)
                    m_localSession = session;
            }
            QCoro::Task<QString> responding = session->respond(question, onText, cancel);
            co_await responding;
        }
    } catch (...) {
        // Kept rather than handled here, so that an empty answer, found below, goes through the
        // same failure steps.
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    if (!failure && token == m_askToken) {
        // An answer that only ran tools has no text; the last action's text takes its place, so it
        // does not count as empty.
        if (!m_turns.isEmpty() && m_turns.last().id() == replyID && m_turns.last().text.isEmpty()
            && !m_turns.last().actions.isEmpty())
            update(*reply, m_turns.last().actions.last()); // what a tools-only answer did
        // Still empty after that: neither text nor action came, which is treated as a failure.
        if (!m_turns.isEmpty() && m_turns.last().text.isEmpty())
            failure = std::make_exception_ptr(AskError::of(AskError::Kind::empty));
        else if (speak && m_services.voice)
            if (const std::optional<QString> rest = reply->chunker.finish(reply->latest))
                m_services.voice->say(*rest);
    }

    if (failure) {
        // An abandoned question leaves the turns, the query and the error as the newer state has
        // them.
        if (token != m_askToken)
            co_return;
        if (speak && m_services.voice)
            m_services.voice->stopSpeaking();
        const bool cancelled = cancel && cancel->isCancelled();
        const qsizetype at = indexOf(m_turns, replyID);
        // A stopped answer that already has text stays in the conversation as it is, and no error
        // is shown.
        const bool partial = cancelled && !m_turns.isEmpty() && m_turns.last().id() == replyID
            && !m_turns.last().text.isEmpty();
        // After its tools acted, the question stays with what they did: asked again it would
        // act twice.
        const bool acted = at >= 0 && !m_turns.at(at).actions.isEmpty();
        if (!partial && acted) {
            if (m_turns.at(at).text.isEmpty())
                update(*reply, m_turns.at(at).actions.last());
        } else if (!partial) {
            // Nothing worth keeping came: the question and its reply are removed by id, and the
            // question returns to the field unless the user has already typed something else
            // there.
            QList<Turn> kept;
            for (const Turn& turn : std::as_const(m_turns))
                if (turn.id() != user && turn.id() != replyID)
                    kept.append(turn);
            setTurns(kept);
            if (m_state.query().isEmpty())
                m_state.setQuery(question);
        }
        // The session may hold an exchange that the turns no longer show; the next local question
        // starts from the turns that were kept.
        m_localSession.reset();
        if (!cancelled && !partial)
            setAskError(describe(failure));
    }
    endAsk(token, true);
}

void LauncherChat::update(Reply& reply, const QString& text)
{
    // Text that arrives for an old question is dropped, and is not spoken either.
    if (reply.token != m_askToken)
        return;
    const qsizetype at = indexOf(m_turns, reply.id);
    if (at < 0)
        return;
    QList<Turn> turns = m_turns;
    // The text is the whole answer so far, not the new piece, so it replaces the turn's text.
    turns[at].text = text;
    setTurns(turns);
    reply.latest = text;
    if (reply.speak && m_services.voice)
        if (const std::optional<QString> sentences = reply.chunker.feed(text))
            m_services.voice->say(*sentences);
}

void LauncherChat::stopAnswer()
{
    // The token stays: the question ends through its failure steps, as cancelled.
    if (const QPointer<Cancellation> task = m_askTask)
        task->cancel();
    if (m_services.voice)
        m_services.voice->stopSpeaking();
}

void LauncherChat::abandonAsk()
{
    // Unlike stopAnswer(), this does not wait for the coroutine: the raised token bars its final
    // steps, so the state they would have reset is reset here.
    ++m_askToken;
    if (const QPointer<Cancellation> task = m_askTask) {
        m_askTask = nullptr;
        task->cancel();
        task->deleteLater();
    }
    setAsking(false);
    m_services.assistant.setActivity(std::nullopt);
    m_services.assistant.refreshMood();
    m_localSession.reset();
    // Removes the question along with its reply when no text had come: of four turns, the first
    // two remain. A reply that has begun stays with its question.
    if (m_turns.size() > 1 && m_turns.last().role() == Turn::Role::assistant
        && m_turns.last().text.isEmpty())
        setTurns(m_turns.mid(0, m_turns.size() - 2));
}

void LauncherChat::askByVoice(const QString& text)
{
    // ask() ignores a question while another is running, so the running one is given up first.
    if (m_asking)
        abandonAsk();
    m_state.setMode(LauncherMode::ask);
    m_state.setQuery(text);
    ask(true);
}

void LauncherChat::toggleVoice()
{
    if (!m_services.voice)
        return;
    m_services.voice->toggleHandsFree(
        [model = QPointer<LauncherChat>(this)](const QString& transcript) {
            // The microphone can outlast the chat, so the callback holds it weakly, and the
            // transcript goes to whichever handler the state has at that moment.
            if (model && model->m_state.onVoice)
                model->m_state.onVoice(transcript);
        });
}

void LauncherChat::newConversation()
{
    clearConversation();
    setAttachment(std::nullopt);
    m_state.setQuery(QString());
}

void LauncherChat::saveConversationAsNote()
{
    // The title comes from the first user turn; a conversation without one makes no note.
    const auto first = std::find_if(m_turns.cbegin(), m_turns.cend(),
        [](const Turn& turn) { return turn.role() == Turn::Role::user; });
    if (first == m_turns.cend())
        return;
    const QString title = MarkdownNote::title(first->text);
    QStringList blocks;
    for (const Turn& turn : std::as_const(m_turns))
        blocks.append(turn.role() == Turn::Role::user ? u"**Moi :** "_s + turn.text : turn.text);
    m_forms.makeNote(title, blocks.join(u"\n\n"_s));
}

void LauncherChat::copyAnswer()
{
    // Searches from the end and skips empty replies, so while an answer has yet to begin, the
    // previous one is copied. With no reply at all the clipboard is left as it was.
    for (qsizetype i = m_turns.size() - 1; i >= 0; --i) {
        const Turn& turn = m_turns.at(i);
        if (turn.role() != Turn::Role::assistant || turn.text.isEmpty())
            continue;
        m_services.pasteboard.clear();
        m_services.pasteboard.setText(turn.text);
        return;
    }
}

void LauncherChat::open(const FamilyButton& button)
{
    // The launcher closes only when the opening succeeds; otherwise it stays, to show the error.
    if (Family::open(
            m_services.workspace, button, [] { QApplication::beep(); }, m_services.clock.now())) {
        m_state.close();
        return;
    }
    setAskError(title(button.app) + u" n'est pas installé sur cet ordinateur."_s);
}
