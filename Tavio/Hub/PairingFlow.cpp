#include "Tavio/Hub/PairingFlow.h"

#include "Base/Defaults.h"
#include "Base/InternalNotifications.h"
#include "Hub/Secrets.h"
#include "Net/HttpExchange.h"
#include "Tavio/Hub/PairingWindow.h"
#include "Tavio/Support/Informer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QNetworkRequest>
#include <QPushButton>
#include <QScopedPointer>

#include <QCoroSignal>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcPairing, "fr.vun.tavio.pairing")

namespace {

QString statusText(int status)
{
    if (status == 404 || status == 410)
        return u"Ce code a expiré ou a déjà servi. Reclique sur « Connecter Tavio » dans Orbeline."_s;
    if (status == 429)
        return u"Trop d'essais. Attends une minute puis recommence."_s;
    return u"Orbeline a répondu %1. Réessaie dans un instant."_s.arg(status);
}

bool acceptableExchange(const QUrl& base)
{
    if (!base.isValid() || base.host().isEmpty())
        return false;
    const bool loopback = base.host() == u"127.0.0.1"_s || base.host() == u"::1"_s;
    return base.scheme() == u"https"_s || (base.scheme() == u"http"_s && loopback);
}

// An empty name names nobody: the texts then read as without a name.
std::optional<QString> shownName(const std::optional<QString>& user)
{
    if (!user || user->isEmpty())
        return std::nullopt;
    return user;
}

} // namespace

PairingFlow::PairingFlow(SecretStore& secrets, Defaults& defaults,
    InternalNotifications& notifications, PairingWindow& window, std::optional<QUrl> exchange,
    QObject* parent)
    : QObject(parent)
    , m_secrets(secrets)
    , m_defaults(defaults)
    , m_notifications(notifications)
    , m_window(window)
    , m_exchange(std::move(exchange))
{
}

PairingFlow::~PairingFlow() = default;

void PairingFlow::run(const QString& link, Informer* assistant, RestartNtfy restartNtfy)
{
    // Runs to its end on its own; the flow outlives it, as the application keeps it.
    [[maybe_unused]] QCoro::Task<> task
        = pair(link, QPointer<Informer>(assistant), std::move(restartNtfy));
}

QCoro::Task<> PairingFlow::pair(QString link, QPointer<Informer> assistant, RestartNtfy restartNtfy)
{
    try {
        const Pairing::Link parsed = Pairing::parse(link);
        QCoro::Task<Pairing::Settings> exchanged = exchange(parsed);
        const Pairing::Settings settings = co_await exchanged;
        QCoro::Task<bool> answer = accepted(parsed.state, settings.user);
        const bool go = co_await answer;
        if (!go)
            co_return;
        store(parsed, settings, assistant, restartNtfy);
    } catch (const Failure& failure) {
        fail(assistant, failure.description());
    }
}

QUrl PairingFlow::exchangeAddress(const QUrl& hub) const
{
    QUrl url = m_exchange && acceptableExchange(*m_exchange) ? *m_exchange : hub;
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + Pairing::exchangePath());
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QCoro::Task<Pairing::Settings> PairingFlow::exchange(Pairing::Link link)
{
    QNetworkRequest request(exchangeAddress(link.hub));
    request.setTransferTimeout(exchangeTimeoutMs);
    // The code is a credential: it stays with the hub's origin, and nothing else goes with it.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader("Content-Type", "application/json");
    const QByteArray body
        = QJsonDocument(QJsonObject { { u"code"_s, link.code } }).toJson(QJsonDocument::Compact);

    QCoro::Task<HttpAnswer> answering = Http::exchange(m_network, request, "POST", body);
    const HttpAnswer answer = co_await answering;
    if (answer.status != 200)
        throw MessageFailure(statusText(answer.status));
    // A body cut short is no answer.
    if (answer.isCut())
        throw answer.failure();
    co_return Pairing::settings(answer.body);
}

QCoro::Task<bool> PairingFlow::accepted(std::optional<QString> state, std::optional<QString> user)
{
    // A link without a state is always asked about.
    if (state && m_window.expects(*state))
        co_return true;
    QCoro::Task<bool> answer = confirm(user);
    const bool yes = co_await answer;
    co_return yes;
}

QCoro::Task<bool> PairingFlow::confirm(std::optional<QString> user)
{
    const std::optional<QString> name = shownName(user);
    QMessageBox box;
    box.setWindowTitle(u"Tavio"_s);
    box.setText(
        u"Connecter Tavio au compte "_s + (name ? u"de "_s + *name : u"Orbeline"_s) + u" ?"_s);
    box.setInformativeText(u"Un lien demande de connecter ce Tavio à Orbeline. Si tu n'as pas "
                           u"cliqué sur « Connecter Tavio » toi-même, refuse."_s);
    QPushButton* connect = box.addButton(u"Connecter"_s, QMessageBox::AcceptRole);
    QPushButton* refuse = box.addButton(u"Refuser"_s, QMessageBox::RejectRole);
    // The link may come from anyone: Enter, pressed without reading, refuses.
    box.setDefaultButton(refuse);
    box.setEscapeButton(refuse);
    box.setWindowModality(Qt::ApplicationModal);

    // Listening before the box shows, so that no answer is missed.
    QCoro::Task<int> closed = qCoro(&box, &QDialog::finished);
    box.show();
    box.raise();
    box.activateWindow();
    if (m_answer)
        m_answer(box);
    co_await closed;
    co_return box.clickedButton() == connect;
}

void PairingFlow::store(const Pairing::Link& link, const Pairing::Settings& settings,
    const QPointer<Informer>& assistant, const RestartNtfy& restartNtfy)
{
    // The link is spent: any later one is asked about until a new connect action.
    m_window.close();

    const NtfyConfig ntfy { settings.server, settings.topics };
    SourcesConfig::update(SourcesConfig::url(), [&](SourcesConfig& config) {
        config.hub = link.hub.toString();
        config.ntfy = ntfy;
        return true;
    });

    const Secrets secrets(m_secrets);
    secrets.write(settings.token, u"ntfy"_s, u"tavio"_s);
    if (settings.apiToken)
        secrets.write(*settings.apiToken, u"hub"_s, u"tavio"_s);
    else
        secrets.remove(u"hub"_s, u"tavio"_s);

    if (restartNtfy)
        restartNtfy(ntfy);
    if (settings.user)
        m_defaults.set(u"hub.user"_s, *settings.user);
    else
        m_defaults.remove(u"hub.user"_s);

    const QString topics = settings.topics.join(u", "_s);
    const std::optional<QString> name = shownName(settings.user);
    if (assistant)
        assistant->inform(
            u"Tavio est connecté"_s, name ? *name + u" · "_s + topics : topics, false);
    qCInfo(lcPairing) << "Tavio: paired with" << link.hub.host();
    Q_EMIT m_notifications.tavioPaired(settings.user.value_or(QString()));
}

void PairingFlow::fail(const QPointer<Informer>& assistant, const QString& text)
{
    qCInfo(lcPairing).noquote() << "Tavio: pairing failed:" << text;
    if (assistant)
        assistant->inform(u"Connexion à Orbeline impossible"_s, text, false);
    Q_EMIT m_notifications.tavioPairingFailed(text);
}
