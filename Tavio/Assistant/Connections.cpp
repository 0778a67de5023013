// The notification sources and the connections: the work hub's pairing and the Google Chat
// sign-in, whose source replaces the one attached before.
#include "Tavio/Assistant/Connections.h"

#include "Base/Failure.h"
#include "Base/SecretStore.h"
#include "Hub/HubClient.h"
#include "Notifications/SourcesConfig.h"
#include "Platform/Workspace.h"
#include "Tavio/Assistant/Notices.h"
#include "Tavio/Support/Publish.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

const QString googleService = u"tavio"_s;
const QString googleAccount = u"google"_s;

} // namespace

Connections::Connections(ConnectionsServices services, Notices& notices, ConnectionsLinks links)
    : m_services(std::move(services))
    , m_notices(notices)
    , m_links(std::move(links))
{
    // Assigned directly, without the change signals that refreshConnections sends. The sign-in
    // flag is still false here, so a keyring that throws at launch counts as signed out.
    m_hubConnected = m_services.hub.isConnected();
    m_googleSignedIn = readGoogleSignedIn();
}

// Looks only for an entry of account "google" under the service's name; whether its secret still
// works is not tested.
bool Connections::readGoogleSignedIn() const
{
    try {
        for (const SecretStore::Entry& item : m_services.secrets.entries(googleService))
            if (item.account == googleAccount)
                return true;
        return false;
    } catch (const SecretStoreFailure&) {
        // A keyring that is locked or silent cannot tell: no sign-out on its word.
        return m_googleSignedIn;
    }
}

void Connections::refreshConnections()
{
    publish(this, m_hubConnected, m_services.hub.isConnected(), &Connections::hubConnectedChanged);
    publish(this, m_googleSignedIn, readGoogleSignedIn(), &Connections::googleSignedInChanged);
}

void Connections::connectGoogleChat()
{
    const SourcesConfig config = SourcesConfig::load(SourcesConfig::url());
    if (config.googleChat && !config.googleChat->clientID.isEmpty()) {
        // Started, not awaited: the coroutine outlives this call, so it takes the configuration by
        // value rather than a reference to the local one.
        [[maybe_unused]] QCoro::Task<> signingIn = signInGoogle(*config.googleChat);
        return;
    }
    m_links.setSaveError(u"Google Chat : ajoute d'abord clientID dans sources.json (voir "
                         u"docs/google-chat-setup.md)."_s);
    m_services.workspace.open(QUrl::fromLocalFile(SourcesConfig::url()));
}

QCoro::Task<> Connections::signInGoogle(GoogleChatConfig config)
{
    // This object may be destroyed while the browser sign-in is awaited. The guarded pointer then
    // turns null, and no member is touched after the wait before it is checked.
    QPointer<Connections> self(this);
    GoogleChatSource::Opener browser = m_services.browser;
    if (!browser)
        browser = [self](const QUrl& url) {
            if (self)
                self->m_services.workspace.open(url);
        };
    GoogleChatSource::SignInContext context { m_services.secrets, browser, m_services.defaults,
        m_services.google };
    std::optional<QString> failure;
    try {
        co_await GoogleChatSource::signIn(config, context);
    } catch (const Failure& error) {
        // Kept rather than reported at once: m_links belongs to this object, which may be gone by
        // now.
        failure = error.description();
    }
    if (!self)
        co_return;
    if (failure) {
        m_links.setSaveError(u"Google Chat : "_s + *failure);
        co_return;
    }
    // One Google Chat source: the ones attached before, stopped by the new one, go.
    const QList<NotificationSource*> attached = m_sources;
    // Walks a copy, since detach removes from m_sources during the loop.
    for (NotificationSource* source : attached)
        if (dynamic_cast<GoogleChatSource*>(source))
            detach(*source);
    // Runs after the detaching, because a source is freed here only once m_sources no longer lists
    // it. Sources attached from elsewhere are detached above but not freed.
    std::erase_if(m_ownSources, [this](const std::unique_ptr<GoogleChatSource>& source) {
        return !m_sources.contains(source.get());
    });
    auto source = std::make_unique<GoogleChatSource>(config, m_services.secrets,
        m_services.defaults, m_services.clock, m_services.sleeper, m_services.google);
    attach(*source);
    // Moving the pointer leaves the source itself in place, so the address attach stored stays
    // valid.
    m_ownSources.push_back(std::move(source));
    refreshConnections();
    m_links.setSaveError(std::nullopt);
}

void Connections::attach(NotificationSource& source)
{
    // The list holds plain pointers and owns nothing: a source must stay alive until it is
    // detached.
    m_sources.append(&source);
    QPointer<Connections> self(this);
    source.start([self](const TavioNotification& notification) {
        if (self)
            self->m_notices.receive(notification);
    });
}

void Connections::detach(NotificationSource& source)
{
    source.stop();
    m_sources.removeAll(&source);
}
