#pragma once

#include "Base/Json.h"
#include "Notifications/NtfyAddress.h"
#include "Notifications/TavioNotification.h"
#include "VunKit/VunRef.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

class Defaults;

// One JSON object of an ntfy stream. Each field's JSON key is its own name.
struct NtfyMessage {
    QString id; // also the resume cursor
    qint64 time = 0; // Unix seconds
    QString event;
    QString topic;
    std::optional<QString> message = std::nullopt;
    std::optional<QString> title = std::nullopt;
    std::optional<QStringList> tags = std::nullopt;
    std::optional<qint64> priority = std::nullopt;
    std::optional<QString> click = std::nullopt;
    std::optional<QString> sequence_id = std::nullopt;

    // The four required keys always, each optional key only when it has a value.
    Json toJson() const;
    // Nothing when a required key is missing or any listed key holds the wrong JSON type
    // (fractional numbers are not integers); null optional keys are absent.
    static std::optional<NtfyMessage> fromJson(const QJsonValue& value);

    bool operator==(const NtfyMessage&) const = default;
};

// What one line of the stream is.
struct NtfyEvent {
    enum class Kind { open, message, other, keepalive };

    Kind kind = Kind::keepalive;
    qint64 time = 0; // open: when the subscription opened
    std::optional<NtfyMessage> message = std::nullopt; // message
    QString word; // other: the event word

    static NtfyEvent opened(qint64 time) { return { Kind::open, time, std::nullopt, {} }; }
    static NtfyEvent ofMessage(NtfyMessage message)
    {
        return { Kind::message, 0, std::move(message), {} };
    }
    static NtfyEvent other(QString word)
    {
        return { Kind::other, 0, std::nullopt, std::move(word) };
    }
    static NtfyEvent keepalive() { return {}; }

    bool operator==(const NtfyEvent&) const = default;
};

QString toString(NtfyEvent::Kind kind);

// A server's resume cursor as the user defaults keep it: {"id": text, "time": integer}.
struct NtfyCursor {
    std::optional<QString> id;
    std::optional<qint64> time;

    // "id" counts only as text, "time" only as an integer.
    static NtfyCursor from(const QVariantMap& dictionary);
    QVariantMap dictionary() const;

    bool operator==(const NtfyCursor&) const = default;
};

// The ntfy push stream's formats and addresses: pure functions, but for cursorKey, which reads
// and may write the user defaults.
namespace Ntfy {

// Within this age (seconds) a stored cursor is used unchanged; past it the stream asks for all.
inline constexpr double cacheWindow = 43200;

// Topics the stream and poll addresses accept: 1 to 64 of A-Z, a-z, 0-9, "_" and "-", so a
// topic can never change the path or add topics.
bool isValidTopic(const QString& topic);

// One line of the stream; nothing for a line that is no ntfy object.
std::optional<NtfyEvent> parse(const QByteArray& line);
std::optional<NtfyEvent> parse(const QString& line);

Level level(std::optional<qint64> priority);
TavioNotification notification(const NtfyMessage& message);
// "Ruddo" and "Orbeline" for their topics, else the topic with its first character upper-cased.
QString sourceName(const QString& topic);
// The first "ref:" tag that holds a valid reference.
std::optional<VunRef> ref(const std::optional<QStringList>& tags);
// The "click" address a notification may keep: http or https with a host, or a valid family
// reference link; nothing for any other scheme.
std::optional<QUrl> clickURL(const QString& click);

// The stream's "since" for a stored cursor, or nothing to ask only for new messages.
std::optional<QString> since(
    const std::optional<QString>& lastID, std::optional<qint64> lastTime, const QDateTime& now);
// <server>/<topic>,<topic>/json[?since=…]; nothing when no topic is valid or it does not parse.
std::optional<QUrl> streamURL(
    const QString& server, const QStringList& topics, const std::optional<QString>& since);

} // namespace Ntfy
