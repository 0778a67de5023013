#pragma once

#include "Sources/GoogleChatSource.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class Defaults;
class HubClient;
class NotificationSource;
class Notices;
class SecretStore;
class Sleeper;
class Workspace;

// What the connections stand on: the keyring, the work hub, and Google's addresses with the
// browser that a sign-in opens (the workspace's default handler when empty).
struct ConnectionsServices {
    Workspace& workspace;
    SecretStore& secrets;
    HubClient& hub;
    Defaults& defaults;
    Clock& clock;
    // Where the Google Chat source made after a sign-in waits between its attempts.
    Sleeper& sleeper;
    GoogleChatSource::Endpoints google = GoogleChatSource::Endpoints::google();
    GoogleChatSource::Opener browser = {};
};

// What the connections ask of the assistant: the line that says what went wrong.
struct ConnectionsLinks {
    std::function<void(const std::optional<QString>&)> setSaveError;
};

// The notification sources attached to the assistant, and the connections the menu and the
// settings show: the work hub's pairing and the Google Chat sign-in.
class Connections final : public QObject {
    Q_OBJECT
public:
    Connections(ConnectionsServices services, Notices& notices, ConnectionsLinks links);

    const QList<NotificationSource*>& sources() const { return m_sources; }
    bool hubConnected() const { return m_hubConnected; }
    bool googleSignedIn() const { return m_googleSignedIn; }

    // Reads both connections again.
    void refreshConnections();
    // Signs in to Google Chat with the client of "sources.json", then attaches its source.
    void connectGoogleChat();
    // What a source hands over goes to the notices, while the assistant lives.
    void attach(NotificationSource& source);
    void detach(NotificationSource& source);

Q_SIGNALS:
    void hubConnectedChanged();
    void googleSignedInChanged();

private:
    bool readGoogleSignedIn() const;
    QCoro::Task<> signInGoogle(GoogleChatConfig config);

    ConnectionsServices m_services;
    Notices& m_notices;
    ConnectionsLinks m_links;

    QList<NotificationSource*> m_sources;
    bool m_hubConnected = false;
    bool m_googleSignedIn = false;
    // The Google Chat sources made after a sign-in.
    std::vector<std::unique_ptr<GoogleChatSource>> m_ownSources;
};
