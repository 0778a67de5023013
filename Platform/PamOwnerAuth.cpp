#include "Platform/PamOwnerAuth.h"

#include "Base/BuildSettings.h"
#include "Platform/PasswordPrompt.h"

#include <QLoggingCategory>
#include <QThread>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcOwnerAuth, "fr.vun.tavio.ownerauth")

// What a check shares between its thread and the GUI thread.
struct PamOwnerAuth::Conversation {
    // Alive while the check runs: its destructor waits for it. Questions are queued to it.
    QObject* owner = nullptr;
    QString reason;
    // Shows a question on the GUI thread.
    std::function<void(const QString& question, bool echo, const QString& note)> ask;

    std::mutex mutex;
    std::condition_variable answered;
    bool waiting = false;
    std::optional<QByteArray> answer; // nothing: refused
    bool cancelled = false; // the owner refused a question
    bool abandoned = false; // the authenticator is going away

    QPointer<PasswordPrompt> prompt; // GUI thread only
    // The stack's words since its last question, shown with the next one (check's thread only).
    QString note;
};

namespace {

// Overwrites a secret before its memory is given back.
void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        std::memset(bytes.data(), 0, size_t(bytes.size()));
    bytes.clear();
}

void freeResponses(pam_response* responses, int count)
{
    for (int i = 0; i < count; ++i) {
        if (char* text = responses[i].resp) {
            std::memset(text, 0, std::strlen(text));
            std::free(text);
        }
    }
    std::free(responses);
}

// The PAM conversation, on the check's thread: each question waits for the prompt's answer.
int converse(int count, const pam_message** messages, pam_response** responses, void* data)
{
    auto* conversation = static_cast<PamOwnerAuth::Conversation*>(data);
    if (count <= 0 || count > PAM_MAX_NUM_MSG)
        return PAM_CONV_ERR;
    auto* replies = static_cast<pam_response*>(std::calloc(size_t(count), sizeof(pam_response)));
    if (!replies)
        return PAM_BUF_ERR;
    QString& note = conversation->note;
    for (int i = 0; i < count; ++i) {
        const pam_message* message = messages[i];
        const QString text = QString::fromLocal8Bit(message->msg ? message->msg : "");
        switch (message->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
        case PAM_PROMPT_ECHO_ON: {
            const bool echo = message->msg_style == PAM_PROMPT_ECHO_ON;
            std::unique_lock lock(conversation->mutex);
            if (conversation->abandoned) {
                freeResponses(replies, count);
                return PAM_CONV_ERR;
            }
            conversation->waiting = true;
            conversation->answer.reset();
            lock.unlock();
            QMetaObject::invokeMethod(
                conversation->owner,
                [ask = conversation->ask, text, echo, note] { ask(text, echo, note); },
                Qt::QueuedConnection);
            note.clear();
            lock.lock();
            conversation->answered.wait(lock, [&] { return !conversation->waiting; });
            if (!conversation->answer) {
                conversation->cancelled = !conversation->abandoned;
                freeResponses(replies, count);
                return PAM_CONV_ERR;
            }
            replies[i].resp = strdup(conversation->answer->constData());
            wipe(*conversation->answer);
            conversation->answer.reset();
            if (!replies[i].resp) {
                freeResponses(replies, count);
                return PAM_BUF_ERR;
            }
            break;
        }
        case PAM_ERROR_MSG:
        case PAM_TEXT_INFO:
            // Shown with the next question, as the stack's own words; a module may send them
            // in a conversation of their own.
            note = note.isEmpty() ? text : note + u'\n' + text;
            break;
        default:
            freeResponses(replies, count);
            return PAM_CONV_ERR;
        }
    }
    *responses = replies;
    return PAM_SUCCESS;
}

OwnerAuth::Outcome check(
    const QByteArray& service, const QByteArray& user, PamOwnerAuth::Conversation& conversation)
{
    const pam_conv callbacks { &converse, &conversation };
    pam_handle_t* handle = nullptr;
    int status = pam_start(service.constData(), user.constData(), &callbacks, &handle);
    if (status != PAM_SUCCESS) {
        qCWarning(lcOwnerAuth).noquote() << u"Tavio: PAM ne démarre pas (%1)"_s.arg(
            QString::fromLocal8Bit(pam_strerror(handle, status)));
        if (handle)
            pam_end(handle, status);
        return OwnerAuth::Outcome::unavailable;
    }
    status = pam_authenticate(handle, 0);
    OwnerAuth::Outcome outcome = OwnerAuth::Outcome::failed;
    if (status == PAM_SUCCESS) {
        // An expired password still proves who is there, as screen lockers take it.
        status = pam_acct_mgmt(handle, 0);
        if (status == PAM_SUCCESS || status == PAM_NEW_AUTHTOK_REQD)
            outcome = OwnerAuth::Outcome::success;
    } else if (status == PAM_AUTHINFO_UNAVAIL || status == PAM_SYSTEM_ERR
        || status == PAM_SERVICE_ERR || status == PAM_ABORT) {
        outcome = OwnerAuth::Outcome::unavailable;
    }
    {
        std::lock_guard lock(conversation.mutex);
        if (conversation.cancelled)
            outcome = OwnerAuth::Outcome::cancelled;
    }
    if (outcome != OwnerAuth::Outcome::success)
        qCInfo(lcOwnerAuth).noquote() << u"Tavio: vérification du propriétaire refusée (%1)"_s.arg(
            QString::fromLocal8Bit(pam_strerror(handle, status)));
    pam_end(handle, status);
    return outcome;
}

} // namespace

PamOwnerAuth::PamOwnerAuth(QObject* parent)
    : PamOwnerAuth(QString::fromUtf8(BuildSettings::pamService), parent)
{
}

PamOwnerAuth::PamOwnerAuth(QString service, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
{
}

PamOwnerAuth::~PamOwnerAuth()
{
    for (const auto& conversation : std::as_const(m_open)) {
        delete conversation->prompt.data();
        std::lock_guard lock(conversation->mutex);
        conversation->abandoned = true;
        conversation->waiting = false;
        conversation->answer.reset();
        conversation->answered.notify_all();
    }
    for (const QPointer<QThread>& thread : std::as_const(m_threads))
        if (thread)
            thread->wait();
}

QString PamOwnerAuth::currentUser()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

void PamOwnerAuth::authenticate(const QString& reason, std::function<void(Outcome)> done)
{
    const QByteArray user = currentUser().toLocal8Bit();
    if (user.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [done] { done(Outcome::unavailable); }, Qt::QueuedConnection);
        return;
    }
    auto conversation = std::make_shared<Conversation>();
    conversation->owner = this;
    conversation->reason = reason;
    conversation->ask = [this, weak = std::weak_ptr<Conversation>(conversation)](
                            const QString& question, bool echo, const QString& note) {
        if (const auto open = weak.lock())
            ask(open, question, echo, note);
    };
    m_open.append(conversation);
    const QByteArray service = m_service.toUtf8();
    QThread* thread = QThread::create([this, conversation, service, user, done] {
        const Outcome outcome = check(service, user, *conversation);
        QMetaObject::invokeMethod(
            this,
            [this, conversation, outcome, done] {
                m_open.removeOne(conversation);
                delete conversation->prompt.data();
                done(outcome);
            },
            Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_threads.removeAll(nullptr);
    m_threads.append(thread);
    thread->start();
}

void PamOwnerAuth::ask(const std::shared_ptr<Conversation>& conversation, const QString& question,
    bool echo, const QString& note)
{
    auto* prompt = new PasswordPrompt(conversation->reason, question, echo, note);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    conversation->prompt = prompt;
    connect(prompt, &QDialog::finished, prompt, [prompt, conversation](int result) {
        std::lock_guard lock(conversation->mutex);
        if (!conversation->waiting)
            return;
        if (result == QDialog::Accepted)
            conversation->answer = prompt->answer().toLocal8Bit();
        conversation->waiting = false;
        conversation->answered.notify_all();
    });
    prompt->show();
    prompt->raise();
    prompt->activateWindow();
}
