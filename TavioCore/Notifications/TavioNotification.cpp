#include "Notifications/TavioNotification.h"

#include "Base/Iso8601.h"
#include "Base/Json.h"
#include "Base/Text.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// The URL text a record keeps: absolute, strictly valid.
std::optional<QUrl> urlFromText(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

// Reads the keys of one record object and keeps the first reason it is not a record.
class RecordReader {
public:
    explicit RecordReader(const QJsonObject& object)
        : m_object(object)
    {
    }

    const QString& error() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }

    QJsonValue required(const QString& key)
    {
        const auto value = optional(key);
        if (!value)
            fail(QStringLiteral("No value for key \"%1\"").arg(key));
        return value.value_or(QJsonValue());
    }

    // Missing and null both mean absent.
    std::optional<QJsonValue> optional(const QString& key) const
    {
        return JsonRead::present(m_object, key);
    }

    QString string(const QJsonValue& value, const QString& key)
    {
        const auto text = JsonRead::string(value);
        if (!text && !failed())
            fail(QStringLiteral("Expected a string for key \"%1\"").arg(key));
        return text.value_or(QString());
    }

    QString requiredString(const QString& key) { return string(required(key), key); }

    std::optional<QString> optionalString(const QString& key)
    {
        const auto value = optional(key);
        if (!value)
            return std::nullopt;
        return string(*value, key);
    }

    void fail(const QString& reason)
    {
        if (!failed())
            m_error = reason;
    }

private:
    const QJsonObject& m_object;
    QString m_error;
};

} // namespace

std::optional<Level> levelFromInt(qint64 value)
{
    if (value < toInt(Level::muted) || value > toInt(Level::interrupt))
        return std::nullopt;
    return Level(value);
}

QList<Level> allLevels()
{
    return { Level::muted, Level::dot, Level::glance, Level::interrupt };
}

std::optional<QString> TavioNotification::tag(const QString& key) const
{
    if (!tags)
        return std::nullopt;
    const QString head = key + u':';
    const qsizetype headLength = Text::length(key) + 1;
    for (const QString& entry : *tags) {
        // The prefix must end on a character boundary: "ev:" does not start "ev:\u0301…".
        if (entry.startsWith(head) && Text::prefix(entry, headLength) == head)
            return Text::dropFirst(entry, headLength);
    }
    return std::nullopt;
}

std::optional<QString> TavioNotification::event() const
{
    static const QLatin1String oldPrefix("ruddo-");
    auto value = tag(QStringLiteral("ev"));
    if (value && value->startsWith(oldPrefix))
        return QStringLiteral("zulk-") + value->mid(oldPrefix.size());
    return value;
}

Json TavioNotification::toJson() const
{
    Json object = Json::object();
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("source"), source);
    object.insertIf(QStringLiteral("sender"), sender);
    object.insert(QStringLiteral("title"), title);
    object.insert(QStringLiteral("body"), body);
    object.insert(QStringLiteral("level"), toInt(level));
    // A URL that would not read back is left out rather than making the whole file unreadable.
    if (url) {
        const QString text = url->toString(QUrl::FullyEncoded);
        if (urlFromText(text))
            object.insert(QStringLiteral("url"), text);
    }
    object.insert(QStringLiteral("date"), Iso8601::format(date));
    if (ref)
        object.insert(QStringLiteral("ref"), ref->description());
    if (tags) {
        Json list = Json::array();
        for (const QString& entry : *tags)
            list.append(entry);
        object.insert(QStringLiteral("tags"), list);
    }
    object.insertIf(QStringLiteral("revision"), revision);
    return object;
}

std::optional<TavioNotification> TavioNotification::fromJson(
    const QJsonValue& value, QString* error)
{
    auto refuse = [error](const QString& reason) -> std::optional<TavioNotification> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (!value.isObject())
        return refuse(QStringLiteral("Expected a notification object"));
    const QJsonObject object = value.toObject();
    RecordReader read(object);

    TavioNotification record {
        .id = read.requiredString(QStringLiteral("id")),
        .source = read.requiredString(QStringLiteral("source")),
        .sender = read.optionalString(QStringLiteral("sender")),
        .title = read.requiredString(QStringLiteral("title")),
        .body = read.requiredString(QStringLiteral("body")),
        .level = Level::muted,
        .url = std::nullopt,
        .date = QDateTime(),
        .ref = std::nullopt,
        .tags = std::nullopt,
        .revision = read.optionalString(QStringLiteral("revision")),
    };

    const QJsonValue levelValue = read.required(QStringLiteral("level"));
    if (!read.failed()) {
        if (const auto number = JsonRead::integer(levelValue); !number)
            read.fail(QStringLiteral("Expected an integer for key \"level\""));
        else if (const auto level = levelFromInt(*number); !level)
            read.fail(QStringLiteral("No level %1").arg(*number));
        else
            record.level = *level;
    }

    const QString dateText = read.requiredString(QStringLiteral("date"));
    if (!read.failed()) {
        if (const auto date = Iso8601::parse(dateText))
            record.date = date->toUTC();
        else
            read.fail(QStringLiteral("Not an ISO 8601 date: ") + dateText);
    }

    if (const auto urlText = read.optionalString(QStringLiteral("url"));
        urlText && !read.failed()) {
        record.url = urlFromText(*urlText);
        if (!record.url)
            read.fail(QStringLiteral("Not a URL: ") + *urlText);
    }

    if (const auto refValue = read.optional(QStringLiteral("ref")); refValue && !read.failed()) {
        QString refError;
        record.ref = VunRef::fromJson(*refValue, &refError);
        if (!record.ref)
            read.fail(refError);
    }

    if (const auto tagsValue = read.optional(QStringLiteral("tags")); tagsValue && !read.failed()) {
        record.tags = JsonRead::strings(*tagsValue);
        if (!record.tags)
            read.fail(QStringLiteral("Expected an array of strings for key \"tags\""));
    }

    if (read.failed())
        return refuse(read.error());
    return record;
}
