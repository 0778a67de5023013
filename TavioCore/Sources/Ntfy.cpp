#include "Sources/Ntfy.h"

#include "Base/BuildSettings.h"
#include "Base/Defaults.h"
#include "Base/Json.h"
#include "Base/PlainName.h"
#include "Base/Text.h"
#include "VunKit/VunLink.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

QString toString(NtfyEvent::Kind kind)
{
    switch (kind) {
    case NtfyEvent::Kind::open:
        return u"open"_s;
    case NtfyEvent::Kind::message:
        return u"message"_s;
    case NtfyEvent::Kind::other:
        return u"other"_s;
    case NtfyEvent::Kind::keepalive:
        break;
    }
    return u"keepalive"_s;
}

Json NtfyMessage::toJson() const
{
    Json json = Json::object();
    json.insert(u"id"_s, id);
    json.insert(u"time"_s, time);
    json.insert(u"event"_s, event);
    json.insert(u"topic"_s, topic);
    json.insertIf(u"message"_s, message);
    json.insertIf(u"title"_s, title);
    if (tags) {
        Json list = Json::array();
        for (const QString& tag : *tags)
            list.append(tag);
        json.insert(u"tags"_s, list);
    }
    json.insertIf(u"priority"_s, priority);
    json.insertIf(u"click"_s, click);
    json.insertIf(u"sequence_id"_s, sequence_id);
    return json;
}

std::optional<NtfyMessage> NtfyMessage::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    NtfyMessage result;
    std::optional<QString> text;
    std::optional<qint64> number;

    if (!JsonRead::optional(object, u"id"_s, text, JsonRead::string) || !text)
        return std::nullopt;
    result.id = *text;
    text.reset();
    if (!JsonRead::optional(object, u"time"_s, number, JsonRead::integer) || !number)
        return std::nullopt;
    result.time = *number;
    if (!JsonRead::optional(object, u"event"_s, text, JsonRead::string) || !text)
        return std::nullopt;
    result.event = *text;
    text.reset();
    if (!JsonRead::optional(object, u"topic"_s, text, JsonRead::string) || !text)
        return std::nullopt;
    result.topic = *text;

    if (!JsonRead::optional(object, u"message"_s, result.message, JsonRead::string)
        || !JsonRead::optional(object, u"title"_s, result.title, JsonRead::string)
        || !JsonRead::optional(object, u"tags"_s, result.tags, JsonRead::strings)
        || !JsonRead::optional(object, u"priority"_s, result.priority, JsonRead::integer)
        || !JsonRead::optional(object, u"click"_s, result.click, JsonRead::string)
        || !JsonRead::optional(object, u"sequence_id"_s, result.sequence_id, JsonRead::string))
        return std::nullopt;
    return result;
}

NtfyCursor NtfyCursor::from(const QVariantMap& dictionary)
{
    NtfyCursor cursor;
    const QVariant id = dictionary.value(u"id"_s);
    if (id.typeId() == QMetaType::QString)
        cursor.id = id.toString();
    const QVariant time = dictionary.value(u"time"_s);
    if (time.typeId() == QMetaType::LongLong)
        cursor.time = time.toLongLong();
    return cursor;
}

QVariantMap NtfyCursor::dictionary() const
{
    QVariantMap map;
    if (id)
        map.insert(u"id"_s, *id);
    if (time)
        map.insert(u"time"_s, qlonglong(*time));
    return map;
}

namespace Ntfy {

bool isValidTopic(const QString& topic)
{
    return isPlainName(topic);
}

std::optional<NtfyEvent> parse(const QByteArray& line)
{
    const std::optional<QJsonObject> object = JsonRead::object(line);
    if (!object)
        return std::nullopt;
    auto message = NtfyMessage::fromJson(*object);
    if (!message)
        return std::nullopt;
    if (message->event == u"open")
        return NtfyEvent::opened(message->time);
    if (message->event == u"keepalive")
        return NtfyEvent::keepalive();
    if (message->event == u"message")
        return NtfyEvent::ofMessage(std::move(*message));
    return NtfyEvent::other(message->event);
}

std::optional<NtfyEvent> parse(const QString& line)
{
    return parse(line.toUtf8());
}

Level level(std::optional<qint64> priority)
{
    if (!priority)
        return Level::glance;
    if (*priority <= 2)
        return Level::dot;
    if (*priority <= 4)
        return Level::glance;
    return Level::interrupt;
}

QString sourceName(const QString& topic)
{
    const QString lower = topic.toLower();
    if (lower == u"zulk")
        return u"Ruddo"_s;
    if (lower == u"hub" || lower == u"orbeline")
        return u"Orbeline"_s;
    return Text::prefix(topic, 1).toUpper() + Text::dropFirst(topic, 1);
}

std::optional<VunRef> ref(const std::optional<QStringList>& tags)
{
    if (!tags)
        return std::nullopt;
    for (const QString& tag : *tags) {
        if (!tag.startsWith(u"ref:"))
            continue;
        if (auto parsed = VunRef::parse(tag.mid(4)))
            return parsed;
    }
    return std::nullopt;
}

std::optional<QUrl> clickURL(const QString& click)
{
    const QUrl url(click, QUrl::StrictMode);
    if (click.isEmpty() || !url.isValid())
        return std::nullopt;
    // QUrl keeps the scheme in lower case.
    if ((url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty())
        return url;
    if (VunLink::ref(url))
        return url;
    return std::nullopt;
}

TavioNotification notification(const NtfyMessage& message)
{
    const QString body = message.message.value_or(QString());
    QString title;
    if (message.title)
        title = *message.title;
    else if (body.isEmpty())
        title = message.topic;
    return TavioNotification {
        .id = u"ntfy:"_s + message.sequence_id.value_or(message.id),
        .source = sourceName(message.topic),
        .sender = std::nullopt,
        .title = title,
        .body = body,
        .level = level(message.priority),
        .url = message.click ? clickURL(*message.click) : std::nullopt,
        .date = QDateTime::fromSecsSinceEpoch(message.time, QTimeZone::utc()),
        .ref = ref(message.tags),
        .tags = message.tags,
        .revision = message.id,
    };
}

std::optional<QString> since(
    const std::optional<QString>& lastID, std::optional<qint64> lastTime, const QDateTime& now)
{
    if (!lastTime)
        return std::nullopt;
    const double age = double(now.toMSecsSinceEpoch()) / 1000.0 - double(*lastTime);
    if (age > cacheWindow)
        return u"all"_s;
    if (lastID)
        return *lastID;
    return QString::number(*lastTime);
}

std::optional<QUrl> streamURL(
    const QString& server, const QStringList& topics, const std::optional<QString>& since)
{
    QString base = server;
    if (base.endsWith(u'/'))
        base.chop(1);
    QStringList kept;
    for (const QString& topic : topics)
        if (isValidTopic(topic))
            kept.append(topic);
    if (kept.isEmpty())
        return std::nullopt;
    QUrl url(base + u'/' + kept.join(u',') + u"/json"_s, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    if (since) {
        QUrlQuery query;
        query.addQueryItem(u"since"_s, QString::fromLatin1(QUrl::toPercentEncoding(*since)));
        url.setQuery(query);
    }
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace Ntfy
