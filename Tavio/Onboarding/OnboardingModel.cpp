/*
 * Turns pairing results, browser failures and the window's actions into one state, and signals
 * each change of it. connect() starts a wait that paired(), pairingFailed() or a browser failure
 * ends, each through setPairing(), which stays silent when nothing changed. The sounds and day
 * marks are read from the defaults once and written back when their step is taken. The
 * notifications' mark is not stored there but read from the focus status.
 */
#include "Tavio/Onboarding/OnboardingModel.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/InternalNotifications.h"
#include "Platform/Workspace.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Assistant/FocusMode.h"
#include "Tavio/Hub/PairingWindow.h"
#include "Tavio/Notch/ExpandedView.h"
#include "Tavio/Support/SettingsOpener.h"

#include <QPointer>

using namespace Qt::StringLiterals;

// m_services is declared before the marks, so they are read from the filled member and not from
// the spent parameter.
OnboardingModel::OnboardingModel(OnboardingServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_notificationsAllowed(FocusMode::authorized(m_services.focus))
    , m_soundsPicked(m_services.defaults.boolean(soundsKey).value_or(false))
    , m_daySeen(m_services.defaults.boolean(dayKey).value_or(false))
{
    InternalNotifications& notifications = m_services.notifications;
    // This class has its own connect(), which hides QObject's; hence the qualified calls.
    QObject::connect(
        &notifications, &InternalNotifications::tavioPaired, this, &OnboardingModel::paired);
    QObject::connect(&notifications, &InternalNotifications::tavioPairingFailed, this,
        &OnboardingModel::pairingFailed);
    // A browser that failed after it was started ends the wait the same way.
    QObject::connect(&m_services.workspace, &Workspace::openFailed, this, [this](const QUrl& url) {
        // The workspace reports other pages too: only the page opened last counts, and only during
        // the wait, so a late report cannot overwrite a result.
        const QString page = url.toString(QUrl::FullyEncoded);
        if (m_pairing.is(Pairing::State::waiting) && page == m_lastPage)
            setPairing(Pairing::unopened(page));
    });
}

void OnboardingModel::setPairing(const Pairing& pairing)
{
    if (m_pairing == pairing)
        return;
    m_pairing = pairing;
    Q_EMIT pairingChanged();
}

bool OnboardingModel::notificationsRefused() const
{
    return FocusMode::refused(m_services.focus);
}

UsageRecorder* OnboardingModel::usage() const
{
    return m_services.usage ? m_services.usage() : nullptr;
}

void OnboardingModel::setNotificationsAllowed(bool allowed)
{
    if (m_notificationsAllowed == allowed)
        return;
    m_notificationsAllowed = allowed;
    Q_EMIT notificationsAllowedChanged();
}

void OnboardingModel::reset()
{
    // A pairing already heard keeps its user's name. A failed, waiting or idle state is replaced:
    // by paired with "toi" when the hub is connected, else by idle.
    if (!m_pairing.is(Pairing::State::paired)) {
        const bool connected = m_services.hubConnected && m_services.hubConnected();
        setPairing(connected ? Pairing::paired(noUser) : Pairing::idle());
    }
    setNotificationsAllowed(FocusMode::authorized(m_services.focus));
}

void OnboardingModel::connect()
{
    // Waiting is set before the browser is asked, since the openFailed handler ignores a failure
    // in any other state.
    setPairing(Pairing::waiting());
    // The returning link carries this state, and pairs without a question for 600 s.
    const QString state = m_services.pairingWindow.expect();
    const QUrl page = Onboarding::hubPairingPage(state);
    m_lastPage = page.toString(QUrl::FullyEncoded);
    // Nothing to wait for when no browser opened: the address is shown to open by hand, and
    // the link it leads to is still expected.
    if (!m_services.workspace.open(page))
        setPairing(Pairing::unopened(page.toString(QUrl::FullyEncoded)));
}

void OnboardingModel::allowNotifications()
{
    QPointer<OnboardingModel> self(this);
    FocusMode::request(this, [self] {
        if (self)
            self->setNotificationsAllowed(FocusMode::authorized(self->m_services.focus));
    });
}

void OnboardingModel::pickSounds()
{
    // The step is marked even when there is no settings window to show.
    m_services.defaults.set(soundsKey, true);
    if (!m_soundsPicked) {
        m_soundsPicked = true;
        Q_EMIT soundsPickedChanged();
    }
    if (m_services.settings)
        m_services.settings->show(SettingsSection::notifications);
}

void OnboardingModel::showDay()
{
    m_services.defaults.set(dayKey, true);
    if (!m_daySeen) {
        m_daySeen = true;
        Q_EMIT daySeenChanged();
    }
    Assistant* assistant = m_services.assistant ? m_services.assistant() : nullptr;
    if (!assistant)
        return;
    m_services.defaults.set(ExpandedView::dayShownKey, true);
    // A delayed open or close from the pointer must not undo the opening.
    assistant->cancelHover();
    assistant->setExpanded(true);
}

void OnboardingModel::paired(const QString& user)
{
    const QString name = user.isEmpty() ? noUser : user;
    // The state changes before the announcement: the view's refresh() resets the status line's
    // accessible name, and would wipe the announced text if it ran second.
    setPairing(Pairing::paired(name));
    Q_EMIT announced(u"Connecté en tant que "_s + name);
}

void OnboardingModel::pairingFailed(const QString& error)
{
    const QString message = error.isEmpty() ? noAnswer : error;
    setPairing(Pairing::failed(message));
    Q_EMIT announced(u"La connexion n'a pas abouti. "_s + message);
}
