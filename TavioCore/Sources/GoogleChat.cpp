#include "Sources/GoogleChat.h"

#include "Base/BuildSettings.h"
#include "Base/Decimal.h"
#include "Base/Iso8601.h"
#include "Base/Json.h"
#include "Base/Text.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTimeZone>

#include <array>

using namespace Qt::StringLiterals;

namespace GoogleChat {
namespace {

bool readText(const QJsonObject& object, const QString& key, std::optional<QString>& out)
{
    return JsonRead::optional(object, key, out, JsonRead::string);
}

// A list of records, each of which must read.
template<class T> std::optional<QList<T>> readList(const QJsonValue& value)
{
    return JsonRead::list(value, &T::fromJson);
}

template<class T> QJsonArray writeList(const QList<T>& list)
{
    QJsonArray array;
    for (const T& item : list)
        array.append(item.toJson());
    return array;
}

void put(QJsonObject& object, const QString& key, const std::optional<QString>& value)
{
    if (value)
        object.insert(key, *value);
}

bool nonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

QJsonObject User::toJson() const
{
    QJsonObject object { { u"name"_s, name } };
    put(object, u"displayName"_s, displayName);
    put(object, u"type"_s, type);
    return object;
}

std::optional<User> User::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto name = JsonRead::string(object.value(u"name"_s));
    if (!value.isObject() || !name)
        return std::nullopt;
    User user { .name = *name };
    if (!readText(object, u"displayName"_s, user.displayName)
        || !readText(object, u"type"_s, user.type))
        return std::nullopt;
    return user;
}

QJsonObject Space::toJson() const
{
    QJsonObject object { { u"name"_s, name } };
    put(object, u"displayName"_s, displayName);
    put(object, u"spaceType"_s, spaceType);
    put(object, u"spaceUri"_s, spaceUri);
    put(object, u"lastActiveTime"_s, lastActiveTime);
    return object;
}

std::optional<Space> Space::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto name = JsonRead::string(object.value(u"name"_s));
    if (!value.isObject() || !name)
        return std::nullopt;
    Space space { .name = *name };
    if (!readText(object, u"displayName"_s, space.displayName)
        || !readText(object, u"spaceType"_s, space.spaceType)
        || !readText(object, u"spaceUri"_s, space.spaceUri)
        || !readText(object, u"lastActiveTime"_s, space.lastActiveTime))
        return std::nullopt;
    return space;
}

QJsonObject Annotation::Mention::toJson() const
{
    QJsonObject object;
    if (user)
        object.insert(u"user"_s, user->toJson());
    put(object, u"type"_s, type);
    return object;
}

std::optional<Annotation::Mention> Annotation::Mention::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Mention mention;
    if (!JsonRead::optional(object, u"user"_s, mention.user, &User::fromJson)
        || !readText(object, u"type"_s, mention.type))
        return std::nullopt;
    return mention;
}

QJsonObject Annotation::toJson() const
{
    QJsonObject object;
    put(object, u"type"_s, type);
    if (userMention)
        object.insert(u"userMention"_s, userMention->toJson());
    return object;
}

std::optional<Annotation> Annotation::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Annotation annotation;
    if (!readText(object, u"type"_s, annotation.type)
        || !JsonRead::optional(
            object, u"userMention"_s, annotation.userMention, &Mention::fromJson))
        return std::nullopt;
    return annotation;
}

QJsonObject Message::toJson() const
{
    QJsonObject object { { u"name"_s, name } };
    if (sender)
        object.insert(u"sender"_s, sender->toJson());
    object.insert(u"createTime"_s, createTime);
    put(object, u"text"_s, text);
    if (annotations)
        object.insert(u"annotations"_s, writeList(*annotations));
    return object;
}

std::optional<Message> Message::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto name = JsonRead::string(object.value(u"name"_s));
    const auto createTime = JsonRead::string(object.value(u"createTime"_s));
    if (!value.isObject() || !name || !createTime)
        return std::nullopt;
    Message message { .name = *name, .createTime = *createTime };
    if (!JsonRead::optional(object, u"sender"_s, message.sender, &User::fromJson)
        || !readText(object, u"text"_s, message.text)
        || !JsonRead::optional(
            object, u"annotations"_s, message.annotations, &readList<Annotation>))
        return std::nullopt;
    return message;
}

QJsonObject SpacesPage::toJson() const
{
    QJsonObject object;
    if (spaces)
        object.insert(u"spaces"_s, writeList(*spaces));
    put(object, u"nextPageToken"_s, nextPageToken);
    return object;
}

std::optional<SpacesPage> SpacesPage::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    SpacesPage page;
    if (!JsonRead::optional(object, u"spaces"_s, page.spaces, &readList<Space>)
        || !readText(object, u"nextPageToken"_s, page.nextPageToken))
        return std::nullopt;
    return page;
}

QJsonObject MessagesPage::toJson() const
{
    QJsonObject object;
    if (messages)
        object.insert(u"messages"_s, writeList(*messages));
    put(object, u"nextPageToken"_s, nextPageToken);
    return object;
}

std::optional<MessagesPage> MessagesPage::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    MessagesPage page;
    if (!JsonRead::optional(object, u"messages"_s, page.messages, &readList<Message>)
        || !readText(object, u"nextPageToken"_s, page.nextPageToken))
        return std::nullopt;
    return page;
}

std::optional<TavioNotification> notification(const Message& message, const Space& space,
    const std::optional<QString>& me, const QDateTime& now)
{
    if (me && message.sender && message.sender->name == *me)
        return std::nullopt;

    std::optional<QString> senderName;
    if (message.sender && nonEmpty(message.sender->displayName))
        senderName = message.sender->displayName;
    const bool direct = space.spaceType == u"DIRECT_MESSAGE"_s;

    std::optional<QString> title = direct ? senderName
        : nonEmpty(space.displayName)     ? space.displayName
                                          : std::nullopt;
    if (!title)
        title = senderName;

    QString body = Text::trimmed(message.text.value_or(QString()));
    if (body.isEmpty())
        body = u"Nouveau message"_s;
    else if (Text::length(body) > 200)
        body = Text::prefix(body, 199) + u'\u2026';

    const Level level = direct || mentions(message, me) ? Level::glance : Level::dot;

    return TavioNotification {
        .id = NotificationIds::gchat + message.name,
        .source = u"Google Chat"_s,
        .sender = senderName,
        .title = title.value_or(u"Google Chat"_s),
        .body = body,
        .level = level,
        .url = url(space),
        .date = date(message.createTime).value_or(now.toUTC()),
    };
}

bool mentions(const Message& message, const std::optional<QString>& me)
{
    if (!me)
        return false;
    for (const Annotation& annotation : message.annotations.value_or(QList<Annotation>())) {
        if (annotation.type != u"USER_MENTION"_s || !annotation.userMention)
            continue;
        const Annotation::Mention& mention = *annotation.userMention;
        if (mention.user && mention.user->name == *me && mention.type != u"ADD"_s)
            return true;
    }
    return false;
}

std::optional<QUrl> url(const Space& space)
{
    if (space.spaceUri) {
        // Only web pages: the address comes from outside and is opened as it stands.
        const QUrl own(*space.spaceUri, QUrl::StrictMode);
        const QString scheme = own.scheme().toLower();
        if (own.isValid() && (scheme == u"https"_s || scheme == u"http"_s) && !own.host().isEmpty())
            return own;
    }
    QUrl web;
    web.setScheme(u"https"_s);
    web.setHost(QString::fromUtf8(BuildSettings::googleMailHost));
    web.setPath(u"/mail/u/0/"_s);
    web.setFragment(u"chat/space/"_s + QString(space.name).remove(u"spaces/"_s));
    if (!web.isValid())
        return std::nullopt;
    return web;
}

std::optional<QString> sortable(const QString& timestamp)
{
    if (!timestamp.endsWith(u'Z') || timestamp.size() <= 19)
        return std::nullopt;
    const QString rest = timestamp.chopped(1);
    const qsizetype dot = rest.indexOf(u'.');
    // Only the first "." splits: a second one stays in the fraction and fails the digit test.
    const QString seconds = dot < 0 ? rest : rest.left(dot);
    const QString fraction = dot < 0 ? QString() : rest.mid(dot + 1);
    if (seconds.size() != 19 || fraction.size() > 9)
        return std::nullopt;
    if (!fraction.isEmpty() && !Decimal::isDigits(fraction))
        return std::nullopt;
    return seconds + u'.' + fraction.leftJustified(9, u'0') + u'Z';
}

std::optional<QDateTime> date(const QString& timestamp)
{
    const auto form = sortable(timestamp);
    if (!form)
        return std::nullopt;
    return Iso8601::parseWithFraction(form->left(23) + u'Z');
}

QString timestamp(const QDateTime& date)
{
    return date.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z';
}

QString filter(const QString& after)
{
    return u"createTime > \""_s + after + u'"';
}

QStringList scopes()
{
    const QString prefix = QString::fromUtf8(BuildSettings::googleScopePrefix);
    return { prefix + u"chat.spaces.readonly"_s, prefix + u"chat.messages.readonly"_s,
        u"openid"_s };
}

QString codeVerifier()
{
    std::array<quint32, 8> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return base64Url(QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)));
}

QString codeChallenge(const QString& verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

std::optional<QString> user(const QString& idToken)
{
    const QStringList pieces = idToken.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    QString payload = pieces.at(1);
    payload.replace(u'-', u'+').replace(u'_', u'/');
    while (payload.size() % 4 != 0)
        payload.append(u'=');
    const auto decoded = QByteArray::fromBase64Encoding(
        payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const std::optional<QJsonObject> claims = JsonRead::object(*decoded);
    if (!claims)
        return std::nullopt;
    const QJsonValue sub = claims->value(u"sub"_s);
    if (!sub.isString() || sub.toString().isEmpty())
        return std::nullopt;
    return u"users/"_s + sub.toString();
}

} // namespace GoogleChat
