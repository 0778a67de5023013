#include "Launch/ClipEntry.h"

#include "Base/Iso8601.h"
#include "Base/Uuid.h"

#include <QCryptographicHash>
#include <QJsonObject>

using namespace Qt::StringLiterals;

QString toString(ClipEntry::Kind kind)
{
    switch (kind) {
    case ClipEntry::Kind::text:
        return u"text"_s;
    case ClipEntry::Kind::files:
        return u"files"_s;
    case ClipEntry::Kind::image:
        return u"image"_s;
    }
    return {};
}

template<> std::optional<ClipEntry::Kind> fromString<ClipEntry::Kind>(const QString& raw)
{
    for (const ClipEntry::Kind kind :
        { ClipEntry::Kind::text, ClipEntry::Kind::files, ClipEntry::Kind::image })
        if (raw == toString(kind))
            return kind;
    return std::nullopt;
}

ClipEntry ClipEntry::make(const QUuid& id, Kind kind, const QString& value,
    const std::optional<QString>& hash, const std::optional<QString>& app, const QDateTime& date)
{
    ClipEntry entry;
    entry.id = id;
    entry.kind = kind;
    entry.value = value;
    // The kind is part of the key, so the same characters copied as text and as paths differ.
    entry.hash = hash.value_or(digest((toString(kind) + u':' + value).toUtf8()));
    entry.app = app;
    entry.date = date;
    return entry;
}

QString ClipEntry::digest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

Json ClipEntry::toJson() const
{
    Json object = Json::object();
    object.insert(u"id"_s, Uuid::text(id));
    object.insert(u"kind"_s, toString(kind));
    object.insert(u"value"_s, value);
    object.insert(u"hash"_s, hash);
    object.insertIf(u"app"_s, app);
    object.insert(u"date"_s, Iso8601::format(date));
    if (isPinned())
        object.insert(u"pinned"_s, true);
    return object;
}

std::optional<ClipEntry> ClipEntry::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = JsonRead::string(object.value(u"id"_s));
    const std::optional<QString> kind = JsonRead::string(object.value(u"kind"_s));
    const std::optional<QString> text = JsonRead::string(object.value(u"value"_s));
    const std::optional<QString> hash = JsonRead::string(object.value(u"hash"_s));
    const std::optional<QString> date = JsonRead::string(object.value(u"date"_s));
    if (!id || !kind || !text || !hash || !date)
        return std::nullopt;
    const std::optional<QUuid> uuid = Uuid::parse(*id);
    const std::optional<Kind> parsedKind = fromString<Kind>(*kind);
    const std::optional<QDateTime> when
        = date->endsWith(u'Z') ? Iso8601::parse(*date) : std::nullopt;
    if (!uuid || !parsedKind || !when)
        return std::nullopt;

    ClipEntry entry;
    entry.id = *uuid;
    entry.kind = *parsedKind;
    entry.value = *text;
    entry.hash = *hash;
    entry.date = *when;
    if (!JsonRead::optional(object, u"app"_s, entry.app, JsonRead::string)
        || !JsonRead::optional(object, u"pinned"_s, entry.pinned, JsonRead::boolean))
        return std::nullopt;
    return entry;
}
