#include "Base/Defaults.h"

#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Base/Iso8601.h"
#include "Base/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace {

// The tags of the file: {"key": {"<tag>": value}}; lists and dictionaries hold tagged values.
const QString boolTag = QStringLiteral("bool");
const QString intTag = QStringLiteral("int");
const QString doubleTag = QStringLiteral("double");
const QString stringTag = QStringLiteral("string");
const QString dateTag = QStringLiteral("date");
const QString listTag = QStringLiteral("list");
const QString dictTag = QStringLiteral("dict");

[[noreturn]] void refuse(const QString& key, const QString& why)
{
    throw MessageFailure(
        QStringLiteral("Le réglage %1 ne peut pas être enregistré : %2.").arg(key, why));
}

// The stored form of a value: bool, qlonglong, double, QString, QDateTime (UTC, whole seconds),
// QVariantList or QVariantMap of stored forms. Throws for anything else.
QVariant stored(const QString& key, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return qlonglong(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        if (number > qulonglong(std::numeric_limits<qlonglong>::max()))
            refuse(key, QStringLiteral("nombre trop grand"));
        return qlonglong(number);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            refuse(key, QStringLiteral("nombre non fini"));
        return number;
    }
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QDateTime: {
        QDateTime date = value.toDateTime();
        if (date.isValid()) {
            date = date.toUTC();
            date = date.addMSecs(-date.time().msec());
        }
        // Only what the file's date form can hold, so it reads back after a restart.
        if (!date.isValid() || !Iso8601::parse(Iso8601::format(date)))
            refuse(key, QStringLiteral("date invalide"));
        return date;
    }
    case QMetaType::QStringList: {
        QVariantList items;
        for (const QString& item : value.toStringList())
            items.append(item);
        return items;
    }
    case QMetaType::QVariantList: {
        QVariantList items;
        for (const QVariant& item : value.toList())
            items.append(stored(key, item));
        return items;
    }
    case QMetaType::QVariantMap: {
        QVariantMap members;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            members.insert(it.key(), stored(key, it.value()));
        return members;
    }
    default:
        break;
    }
    const char* type = value.typeName();
    refuse(key,
        QStringLiteral("type %1 non pris en charge")
            .arg(type ? QString::fromLatin1(type) : QStringLiteral("invalide")));
}

// Equality that keeps types apart (QVariant's == finds true equal to 1, and 1 equal to 1.0).
bool same(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::QVariantList: {
        const QVariantList left = a.toList();
        const QVariantList right = b.toList();
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i)
            if (!same(left[i], right[i]))
                return false;
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        if (left.size() != right.size())
            return false;
        for (auto it = left.begin(); it != left.end(); ++it) {
            const auto other = right.find(it.key());
            if (other == right.end() || !same(it.value(), other.value()))
                return false;
        }
        return true;
    }
    default:
        return a == b;
    }
}

Json tagged(const QVariant& value)
{
    Json entry = Json::object();
    switch (value.typeId()) {
    case QMetaType::Bool:
        entry.insert(boolTag, value.toBool());
        break;
    case QMetaType::LongLong:
        entry.insert(intTag, qint64(value.toLongLong()));
        break;
    case QMetaType::Double:
        entry.insert(doubleTag, value.toDouble());
        break;
    case QMetaType::QString:
        entry.insert(stringTag, value.toString());
        break;
    case QMetaType::QDateTime:
        entry.insert(dateTag, Iso8601::format(value.toDateTime()));
        break;
    case QMetaType::QVariantList: {
        Json items = Json::array();
        for (const QVariant& item : value.toList())
            items.append(tagged(item));
        entry.insert(listTag, items);
        break;
    }
    case QMetaType::QVariantMap: {
        Json members = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            members.insert(it.key(), tagged(it.value()));
        entry.insert(dictTag, members);
        break;
    }
    default:
        Q_UNREACHABLE(); // stored() lets no other type in
    }
    return entry;
}

// The value of a tagged entry; nothing for an unknown tag or a wrong shape, nested ones included.
std::optional<QVariant> untagged(const QJsonValue& entry)
{
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject object = entry.toObject();
    if (object.size() != 1)
        return std::nullopt;
    const QString tag = object.begin().key();
    const QJsonValue value = object.begin().value();
    if (tag == boolTag && value.isBool())
        return QVariant(value.toBool());
    if (tag == intTag) {
        if (const auto number = JsonRead::integer(value))
            return QVariant(qlonglong(*number));
    } else if (tag == doubleTag) {
        if (const auto number = JsonRead::number(value))
            return QVariant(*number);
    } else if (tag == stringTag && value.isString()) {
        return QVariant(value.toString());
    } else if (tag == dateTag && value.isString()) {
        if (const auto date = Iso8601::parse(value.toString()))
            return QVariant(*date);
    } else if (tag == listTag && value.isArray()) {
        QVariantList items;
        for (const QJsonValue& item : value.toArray()) {
            const auto decoded = untagged(item);
            if (!decoded)
                return std::nullopt;
            items.append(*decoded);
        }
        return QVariant(items);
    } else if (tag == dictTag && value.isObject()) {
        QVariantMap members;
        const QJsonObject map = value.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            const auto decoded = untagged(it.value());
            if (!decoded)
                return std::nullopt;
            members.insert(it.key(), *decoded);
        }
        return QVariant(members);
    }
    return std::nullopt;
}

template<class T>
std::optional<T> typed(const QVariantMap& values, const QString& key, QMetaType::Type type)
{
    const auto it = values.find(key);
    if (it == values.end() || it->typeId() != type)
        return std::nullopt;
    return it->value<T>();
}

} // namespace

Defaults::Defaults(QString path, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
{
    load();
}

QString Defaults::defaultPath()
{
    // Read each time: $XDG_CONFIG_HOME, or ~/.config when it is unset or empty.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Tavio/defaults.json");
}

bool Defaults::contains(const QString& key) const
{
    return m_values.contains(key);
}

QVariant Defaults::value(const QString& key) const
{
    return m_values.value(key);
}

std::optional<bool> Defaults::boolean(const QString& key) const
{
    return typed<bool>(m_values, key, QMetaType::Bool);
}

std::optional<qint64> Defaults::integer(const QString& key) const
{
    return typed<qint64>(m_values, key, QMetaType::LongLong);
}

std::optional<double> Defaults::number(const QString& key) const
{
    return typed<double>(m_values, key, QMetaType::Double);
}

std::optional<QString> Defaults::string(const QString& key) const
{
    return typed<QString>(m_values, key, QMetaType::QString);
}

std::optional<QDateTime> Defaults::date(const QString& key) const
{
    return typed<QDateTime>(m_values, key, QMetaType::QDateTime);
}

std::optional<QVariantList> Defaults::list(const QString& key) const
{
    return typed<QVariantList>(m_values, key, QMetaType::QVariantList);
}

std::optional<QVariantMap> Defaults::dictionary(const QString& key) const
{
    return typed<QVariantMap>(m_values, key, QMetaType::QVariantMap);
}

void Defaults::set(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    const QVariant next = stored(key, value);
    const auto current = m_values.constFind(key);
    if (current != m_values.constEnd() && same(*current, next))
        return;
    m_values.insert(key, next);
    m_unreadable.remove(key);
    commit(key);
}

void Defaults::remove(const QString& key)
{
    const bool had = m_values.remove(key) > 0;
    const bool hadUnreadable = m_unreadable.contains(key);
    m_unreadable.remove(key);
    if (had) {
        commit(key);
    } else if (hadUnreadable) {
        m_pending.insert(key);
        try {
            save();
        } catch (const Failure& failure) {
            m_writeError = failure.description();
            qWarning(
                "Tavio: defaults.json n'a pas pu être écrit (%s)", qUtf8Printable(*m_writeError));
        }
    }
}

void Defaults::reload()
{
    const QVariantMap before = m_values;
    load();
    QStringList keys = before.keys() + m_values.keys();
    keys.sort();
    keys.removeDuplicates();
    for (const QString& key : std::as_const(keys)) {
        const auto old = before.constFind(key);
        const auto now = m_values.constFind(key);
        const bool hadOld = old != before.constEnd();
        const bool hasNow = now != m_values.constEnd();
        if (hadOld != hasNow || (hadOld && !same(*old, *now)))
            Q_EMIT changed(key);
    }
}

void Defaults::load()
{
    m_values.clear();
    m_unreadable = QJsonObject();

    const FileStore::Read file = FileStore::read(m_path);
    if (!file.ok())
        return;
    // A damaged file reads as all defaults; the first write sets it aside.
    const std::optional<QJsonObject> root = JsonRead::object(file.bytes);
    if (!root)
        return;
    for (auto it = root->begin(); it != root->end(); ++it) {
        if (const auto decoded = untagged(it.value()))
            m_values.insert(it.key(), *decoded);
        else
            m_unreadable.insert(it.key(), it.value());
    }
}

void Defaults::save()
{
    // Only the keys changed here are written over the file as it is now: another program's
    // changes to other keys since this one loaded it are kept.
    const FileStore::Store file { m_path,
        [](const QByteArray& bytes) -> std::optional<QString> {
            QString reason;
            if (JsonRead::object(bytes, &reason))
                return std::nullopt;
            return reason;
        },
        FileStore::Store::Damaged::setAside };
    FileStore::update(file, [this](const FileStore::Current& current) {
        QJsonObject stored;
        if (current.ok())
            stored = JsonRead::object(current.bytes).value_or(QJsonObject());
        for (const QString& key : std::as_const(m_pending)) {
            if (m_unreadable.contains(key))
                stored.insert(key, m_unreadable.value(key));
            else
                stored.remove(key);
        }
        Json root = Json::object();
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            // Decoded and tagged again, so that an integer stays an integer.
            if (const auto decoded = untagged(it.value()))
                root.insert(it.key(), tagged(*decoded));
            else
                root.insert(it.key(), Json::fromQt(it.value()));
        }
        for (const QString& key : std::as_const(m_pending)) {
            if (const auto value = m_values.constFind(key); value != m_values.constEnd())
                root.insert(key, tagged(*value));
        }
        JsonFormat format;
        format.pretty = true;
        format.sortKeys = true;
        format.wholeDoublesWithPoint = true;
        return std::optional<QByteArray>(JsonWriter::write(root, format) + '\n');
    });
    m_pending.clear();
}

void Defaults::commit(const QString& key)
{
    // A default is set from views and slots, where nothing may throw: a failed write is logged
    // and kept for whoever shows storage problems; the value stays in memory all the same, and
    // the key is written again with the next change.
    m_pending.insert(key);
    try {
        save();
        m_writeError.reset();
    } catch (const Failure& failure) {
        m_writeError = failure.description();
        qWarning("Tavio: defaults.json n'a pas pu être écrit (%s)", qUtf8Printable(*m_writeError));
    }
    Q_EMIT changed(key);
}
