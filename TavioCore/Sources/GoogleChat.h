#pragma once

#include "Notifications/TavioNotification.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Google Chat REST API records, the mapping of a message to a notification, the API's time
// stamps and the values of the OAuth sign-in. Pure functions, safe on any thread. Each record's
// JSON keys are its field names; unknown keys are ignored, null optionals read as absent, and
// a missing required key or a wrong type fails the whole decoding.
namespace GoogleChat {

struct User {
    QString name; // "users/<id>"
    std::optional<QString> displayName = std::nullopt;
    std::optional<QString> type = std::nullopt;

    QJsonObject toJson() const;
    static std::optional<User> fromJson(const QJsonValue& value);
    bool operator==(const User&) const = default;
};

struct Space {
    QString name; // "spaces/<id>"
    std::optional<QString> displayName = std::nullopt;
    std::optional<QString> spaceType = std::nullopt;
    std::optional<QString> spaceUri = std::nullopt;
    std::optional<QString> lastActiveTime = std::nullopt;

    QJsonObject toJson() const;
    static std::optional<Space> fromJson(const QJsonValue& value);
    bool operator==(const Space&) const = default;
};

struct Annotation {
    struct Mention {
        std::optional<User> user = std::nullopt;
        std::optional<QString> type = std::nullopt;

        QJsonObject toJson() const;
        static std::optional<Mention> fromJson(const QJsonValue& value);
        bool operator==(const Mention&) const = default;
    };

    std::optional<QString> type = std::nullopt;
    std::optional<Mention> userMention = std::nullopt;

    QJsonObject toJson() const;
    static std::optional<Annotation> fromJson(const QJsonValue& value);
    bool operator==(const Annotation&) const = default;
};

struct Message {
    QString name; // begins with its space's name
    std::optional<User> sender = std::nullopt;
    QString createTime;
    std::optional<QString> text = std::nullopt;
    std::optional<QList<Annotation>> annotations = std::nullopt;

    QJsonObject toJson() const;
    static std::optional<Message> fromJson(const QJsonValue& value);
    bool operator==(const Message&) const = default;
};

struct SpacesPage {
    std::optional<QList<Space>> spaces = std::nullopt;
    std::optional<QString> nextPageToken = std::nullopt;

    QJsonObject toJson() const;
    static std::optional<SpacesPage> fromJson(const QJsonValue& value);
};

struct MessagesPage {
    std::optional<QList<Message>> messages = std::nullopt;
    std::optional<QString> nextPageToken = std::nullopt;

    QJsonObject toJson() const;
    static std::optional<MessagesPage> fromJson(const QJsonValue& value);
};

// The notification of a message in its space; nothing for the signed-in user's own messages.
// now dates a message whose creation time cannot be read.
std::optional<TavioNotification> notification(const Message& message, const Space& space,
    const std::optional<QString>& me, const QDateTime& now = QDateTime::currentDateTimeUtc());
// Whether the message mentions the user (an "ADD" mention does not count).
bool mentions(const Message& message, const std::optional<QString>& me);
// The space's own web address, else its page in the Chat web client.
std::optional<QUrl> url(const Space& space);
// The instant of an API time stamp, to the millisecond.
std::optional<QDateTime> date(const QString& timestamp);
// "2024-05-01T10:20:30.123Z"
QString timestamp(const QDateTime& date);
// The time stamp with a nine-digit fraction, so that text order is time order.
std::optional<QString> sortable(const QString& timestamp);
// The message-list filter for messages created after the time stamp, which goes in unchanged.
QString filter(const QString& after);

// The OAuth scopes the sign-in asks for, in order.
QStringList scopes();
// 32 random bytes from the system's secure generator, in URL-safe base64 without padding.
QString codeVerifier();
// The S256 challenge of a verifier (RFC 7636).
QString codeChallenge(const QString& verifier);
// "users/<sub>" from an ID token's payload; the signature is not checked.
std::optional<QString> user(const QString& idToken);

} // namespace GoogleChat
