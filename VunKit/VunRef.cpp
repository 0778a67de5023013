#include "VunKit/VunRef.h"

#include "Base/PlainName.h"
#include "VunKit/VunApp.h"

#include <QMimeData>

#include <array>
#include <utility>

namespace {

using Kind = VunRef::Kind;

constexpr std::array<std::pair<Kind, const char*>, 19> kindNames { {
    { Kind::company, "company" },
    { Kind::mission, "mission" },
    { Kind::note, "note" },
    { Kind::quote, "quote" },
    { Kind::invoice, "invoice" },
    { Kind::ticket, "ticket" },
    { Kind::lead, "lead" },
    { Kind::product, "product" },
    { Kind::release, "release" },
    { Kind::zulkProject, "zulk-project" },
    { Kind::brand, "brand" },
    { Kind::moodboard, "moodboard" },
    { Kind::presentation, "presentation" },
    { Kind::conversation, "conversation" },
    { Kind::call, "call" },
    { Kind::bug, "bug" },
    { Kind::topic, "topic" },
    { Kind::run, "run" },
    { Kind::marjoletProject, "marjolet-project" },
} };

QString jsonTypeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("dictionary");
    case QJsonValue::Undefined:
        return QStringLiteral("nothing");
    case QJsonValue::String:
        break;
    }
    return QStringLiteral("string");
}

} // namespace

QString toString(VunRef::Kind kind)
{
    for (const auto& [k, name] : kindNames)
        if (k == kind)
            return QLatin1String(name);
    return {};
}

QList<VunRef::Kind> VunRef::allKinds()
{
    QList<Kind> kinds;
    for (const auto& entry : kindNames)
        kinds.append(entry.first);
    return kinds;
}

template<> std::optional<VunRef::Kind> fromString<VunRef::Kind>(const QString& text)
{
    for (const auto& [kind, name] : kindNames)
        if (text == QLatin1String(name))
            return kind;
    return std::nullopt;
}

const QHash<QString, VunRef::Kind>& VunRef::aliases()
{
    static const QHash<QString, Kind> table {
        { QStringLiteral("ruddo-project"), Kind::zulkProject },
        { QStringLiteral("maquette-project"), Kind::marjoletProject },
    };
    return table;
}

std::optional<VunRef> VunRef::parse(const QString& text)
{
    static const QLatin1String scheme("vun:");
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(scheme))
        return std::nullopt;
    const QStringList pieces = trimmed.mid(scheme.size()).split(u'/', Qt::KeepEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    std::optional<Kind> kind;
    if (const auto alias = aliases().constFind(pieces[0]); alias != aliases().cend())
        kind = alias.value();
    else
        kind = fromString<VunRef::Kind>(pieces[0]);
    if (!kind)
        return std::nullopt;
    return make(*kind, pieces[1]);
}

std::optional<VunRef> VunRef::make(Kind kind, const QString& id)
{
    if (!isValidID(id))
        return std::nullopt;
    return VunRef(kind, id);
}

bool VunRef::isValidID(const QString& id)
{
    // Dots too, but never a name that means a folder.
    return isPlainName(id, u".") && id != u"." && id != u"..";
}

QString VunRef::description() const
{
    return QStringLiteral("vun:") + toString(m_kind) + u'/' + m_id;
}

QJsonValue VunRef::toJson() const
{
    return description();
}

std::optional<VunRef> VunRef::fromJson(const QJsonValue& value, QString* error)
{
    if (!value.isString()) {
        if (error)
            *error = QStringLiteral("Expected to decode String but found a %1 instead.")
                         .arg(jsonTypeName(value));
        return std::nullopt;
    }
    const QString text = value.toString();
    auto ref = parse(text);
    if (!ref && error)
        *error = QStringLiteral("Not an VUN reference: ") + text;
    return ref;
}

QString VunRef::pasteboardType()
{
    return VunKit::familyPrefix + QLatin1String("ref");
}

QMimeData* VunRef::toMimeData() const
{
    auto* data = new QMimeData;
    const QString text = description();
    data->setData(pasteboardType(), text.toUtf8());
    data->setText(text);
    return data;
}

std::optional<VunRef> VunRef::fromMimeData(const QMimeData& data)
{
    // QString::fromUtf8 replaces invalid sequences with U+FFFD, which then fails the id rule.
    if (data.hasFormat(pasteboardType()))
        return parse(QString::fromUtf8(data.data(pasteboardType())));
    if (data.hasText())
        return parse(data.text());
    return std::nullopt;
}

size_t qHash(const VunRef& ref, size_t seed)
{
    return qHashMulti(seed, toString(ref.kind()), ref.id());
}
