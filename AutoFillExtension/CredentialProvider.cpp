#include "AutoFillExtension/CredentialProvider.h"

#include "Base/Clock.h"
#include "Codes/OTPKeychain.h"
#include "Codes/OTPMatch.h"
#include "Platform/Pasteboard.h"
#include "Platform/SecretClipboard.h"
#include "Platform/TextTyper.h"

#include <QElapsedTimer>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int focusPollMs = 20;
constexpr int clipboardPollMs = 250;

} // namespace

CredentialProvider::CredentialProvider(SecretStore& store, OwnerAuth& auth, Pasteboard& pasteboard,
    Windows& windows, TextTyper& typer, Clock& clock, Timing timing, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_auth(auth)
    , m_pasteboard(pasteboard)
    , m_windows(windows)
    , m_typer(typer)
    , m_clock(clock)
    , m_timing(timing)
{
}

CredentialProvider::~CredentialProvider()
{
    delete m_picker.data();
}

QString CredentialProvider::site(const QStringList& identifiers)
{
    for (const QString& identifier : identifiers)
        if (const QString candidate = OTPMatch::host(identifier); !candidate.isEmpty())
            return candidate;
    return {};
}

void CredentialProvider::prepare(const QStringList& identifiers)
{
    // Before the picker shows and takes the focus itself.
    m_target = m_windows.focused();
    const QString requested = identifiers.isEmpty()
        ? OTPMatch::siteHint(m_target ? std::optional(m_target->title) : std::nullopt, {})
        : site(identifiers);
    m_picker = new CodePicker(
        requested, m_auth, m_store, m_clock, [this](QUuid id) { pick(id); }, [this] { finish(1); });
    m_picker->setAttribute(Qt::WA_DeleteOnClose, false);
    m_picker->show();
    m_picker->raise();
    m_picker->activateWindow();
}

void CredentialProvider::pick(QUuid id)
{
    if (m_given)
        return;
    // Read again from the store; a counter-based code is used up here.
    std::optional<QString> code;
    try {
        code = OTPKeychain(m_store).use(id, m_clock.now());
    } catch (const OTPKeychainError&) {
        return; // the keyring locked meanwhile, or its advanced counter could not be saved
    }
    if (!code)
        return; // gone meanwhile: stay open
    m_given = true;
    m_picker->hide();
    deliver(*code);
}

void CredentialProvider::deliver(const QString& code)
{
    if (!m_target || !m_typer.available() || !m_windows.activate(m_target->id)) {
        copyCode(code);
        return;
    }
    // Typed only into the window focused at start, once it has the focus back.
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    m_poll.disconnect();
    m_poll.setInterval(focusPollMs);
    connect(&m_poll, &QTimer::timeout, this, [this, code, waited] {
        const std::optional<FocusedWindow> now = m_windows.focused();
        if (now && now->id == m_target->id) {
            m_poll.stop();
            if (m_typer.type(code))
                finish(0);
            else
                copyCode(code);
            return;
        }
        if (waited->elapsed() >= m_timing.focusWait.count()) {
            m_poll.stop();
            copyCode(code);
        }
    });
    m_poll.start();
}

void CredentialProvider::copyCode(const QString& code)
{
    m_copying = true;
    SecretClipboard::copy(m_pasteboard, code, m_timing.clipboard, this, [this] { finish(0); });
    std::fprintf(stdout, "%s\n",
        qPrintable(u"Code copié : effacé du presse-papiers dans %1 s."_s.arg(
            std::chrono::duration_cast<std::chrono::seconds>(m_timing.clipboard).count())));
    std::fflush(stdout);
    // The copy lives as long as this program: it waits for the clear, or for another program
    // to take the clipboard.
    m_poll.disconnect();
    m_poll.setInterval(clipboardPollMs);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (!m_pasteboard.ownsContents())
            finish(0);
    });
    m_poll.start();
}

void CredentialProvider::finish(int status)
{
    if (m_finished)
        return;
    m_finished = true;
    m_poll.stop();
    if (m_picker)
        m_picker->hide();
    Q_EMIT finished(status);
}
