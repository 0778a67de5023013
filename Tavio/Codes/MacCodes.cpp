#include "Tavio/Codes/MacCodes.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Codes/OTPImport.h"
#include "Platform/OwnerAuth.h"
#include "Platform/Pasteboard.h"
#include "Platform/QrReader.h"
#include "Platform/ScreenGrabber.h"
#include "Platform/SecretClipboard.h"

#include <QPointer>

#include <coroutine>

using namespace Qt::StringLiterals;

namespace {

// Suspends a coroutine until the owner's check has answered.
struct CheckAwaiter {
    OwnerAuth& auth;
    QString reason;
    OwnerAuth::Outcome outcome = OwnerAuth::Outcome::failed;
    bool answered = false;
    std::coroutine_handle<> waiting = nullptr;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        auth.authenticate(reason, [this](OwnerAuth::Outcome given) {
            outcome = given;
            answered = true;
            if (waiting)
                waiting.resume();
        });
        if (answered)
            return false;
        waiting = handle;
        return true;
    }
    OwnerAuth::Outcome await_resume() const noexcept { return outcome; }
};

const QString notACode
    = u"Ce n’est pas un code de connexion (lien otpauth:// ou export Google Authenticator)."_s;

} // namespace

MacCodes::MacCodes(OwnerAuth& auth, SecretStore& store, Pasteboard& pasteboard,
    ScreenGrabber& grabber, Defaults& defaults, Clock& clock, Delays delays, QObject* parent)
    : QObject(parent)
    , m_auth(auth)
    , m_store(store)
    , m_pasteboard(pasteboard)
    , m_grabber(grabber)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_delays(delays)
    , m_gate(std::chrono::duration<double>(delays.relock).count())
{
    m_relock.setSingleShot(true);
    m_relock.setInterval(delays.relock);
    connect(&m_relock, &QTimer::timeout, this, &MacCodes::lock);
}

void MacCodes::setMessage(const std::optional<QString>& message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT changed();
}

void MacCodes::setAccounts(QList<OTPAccount> accounts)
{
    if (m_accounts == accounts)
        return;
    m_accounts = std::move(accounts);
    Q_EMIT changed();
}

void MacCodes::setUnlocked(bool unlocked)
{
    if (m_unlocked == unlocked)
        return;
    m_unlocked = unlocked;
    Q_EMIT changed();
}

QCoro::Task<bool> MacCodes::unlock()
{
    if (m_gate.isOpen(m_clock.now()))
        co_return true;
    // Nothing stays shown while the prompt is up.
    lock();
    QPointer<MacCodes> self(this);
    CheckAwaiter check { m_auth, unlockReason };
    const OwnerAuth::Outcome outcome = co_await check;
    if (!self || outcome != OwnerAuth::Outcome::success)
        co_return false;
    const OTPKeychain codes = keychain();
    QList<OTPAccount> accounts;
    try {
        accounts = codes.all();
    } catch (const OTPKeychainError& failure) {
        // The owner passed, but a locked keyring shows no codes: nothing is rewritten, and the
        // next attempt reads again.
        setMessage(u"Impossible d’afficher les codes : %1."_s.arg(failure.description()));
        co_return false;
    }
    m_gate.authenticated(true, m_clock.now());
    if (!m_defaults.boolean(migratedKey).value_or(false)) {
        codes.migrate();
        m_defaults.set(migratedKey, true);
    }
    setUnlocked(true);
    setAccounts(std::move(accounts));
    m_relock.start();
    co_return true;
}

std::optional<QList<OTPAccount>> MacCodes::readAll()
{
    try {
        return keychain().all();
    } catch (const OTPKeychainError& failure) {
        setMessage(u"Impossible de lire les codes : %1."_s.arg(failure.description()));
        return std::nullopt;
    }
}

void MacCodes::lock()
{
    m_relock.stop();
    m_gate.lock();
    setUnlocked(false);
    setAccounts({});
}

QCoro::Task<bool> MacCodes::copy(QUuid id)
{
    QPointer<MacCodes> self(this);
    const bool open = co_await unlock();
    if (!open || !self)
        co_return false;
    std::optional<QString> code;
    try {
        code = keychain().use(id, m_clock.now());
    } catch (const OTPKeychainError& failure) {
        setMessage(u"Impossible de copier le code : %1."_s.arg(failure.description()));
        co_return false;
    }
    if (!code)
        co_return false;
    SecretClipboard::copy(m_pasteboard, *code, m_delays.clipboard, this);
    // An advanced counter shows at once.
    if (m_unlocked)
        if (auto accounts = readAll())
            setAccounts(std::move(*accounts));
    co_return true;
}

QString MacCodes::add(const QString& text)
{
    const QList<OTPAccount> found = OTPImport::accounts(text);
    if (found.isEmpty())
        return notACode;
    const OTPKeychain codes = keychain();
    for (const OTPAccount& account : found) {
        try {
            codes.save(account);
        } catch (const OTPKeychainError& failure) {
            // Those saved before stay saved.
            return u"Impossible d’enregistrer : %1."_s.arg(failure.description());
        }
    }
    if (m_unlocked)
        if (auto accounts = readAll())
            setAccounts(std::move(*accounts));
    if (found.size() == 1)
        return u"« %1 » ajouté."_s.arg(found.first().displayName());
    return u"%1 comptes ajoutés."_s.arg(found.size());
}

std::optional<QString> MacCodes::remove(QUuid id)
{
    try {
        keychain().remove(id);
    } catch (const OTPKeychainError& failure) {
        // The account stays, and so does what is shown of it.
        return u"Impossible de supprimer : %1."_s.arg(failure.description());
    }
    // The next display needs a new check.
    lock();
    return std::nullopt;
}

QString MacCodes::addFromClipboard()
{
    const QString text = m_pasteboard.text().value_or(QString());
    const QString message = add(text);
    // A secret does not stay on the clipboard once read, saved or not.
    if (!OTPImport::accounts(text).isEmpty())
        m_pasteboard.clear();
    return message;
}

QCoro::Task<QString> MacCodes::scanScreen()
{
    QStringList payloads;
    try {
        const int displays = m_grabber.displayCount();
        for (int display = 0; display < displays; ++display)
            payloads += qrPayloads(m_grabber.grab(display));
    } catch (const ScreenGrabFailure& failure) {
        co_return u"Impossible de regarder l’écran : %1."_s.arg(failure.description());
    }
    for (const QString& payload : std::as_const(payloads))
        if (!OTPImport::accounts(payload).isEmpty())
            co_return add(payload);
    if (!payloads.isEmpty())
        co_return u"Ce QR code n’est pas un code de connexion."_s;
    co_return u"Aucun QR code à l’écran. Affiche celui du site, puis recommence."_s;
}

QStringList MacCodes::qrPayloads(const QImage& image)
{
    return QrReader::payloads(image);
}
