#include "Base/Json.h"

#include "Base/Decimal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// 2^63: the first double past qint64.
constexpr double int64Limit = 9223372036854775808.0;

// The integer a double holds exactly, within qint64.
std::optional<qint64> exactInteger(double value)
{
    if (!std::isfinite(value) || std::trunc(value) != value)
        return std::nullopt;
    if (value < -int64Limit || value >= int64Limit)
        return std::nullopt;
    return qint64(value);
}

// QJsonValue keeps whole numbers (parsed or built) as integers, exactly past 2^53.
bool holdsInteger(const QJsonValue& value)
{
    return value.toVariant().typeId() == QMetaType::LongLong;
}

const Json::Array& emptyArray()
{
    static const Json::Array empty;
    return empty;
}

const Json::Object& emptyObject()
{
    static const Json::Object empty;
    return empty;
}

class Writer {
public:
    explicit Writer(const JsonFormat& format)
        : m_format(format)
    {
    }

    void value(const Json& json, int depth)
    {
        if (json.isNull())
            m_out += "null";
        else if (json.isBool())
            m_out += json.toBool() ? "true" : "false";
        else if (json.isInteger())
            m_out += QByteArray::number(json.toInteger());
        else if (json.isDouble())
            number(json.toDouble());
        else if (json.isString())
            string(json.toString());
        else if (json.isArray())
            array(json.toArray(), depth);
        else
            object(json.toObject(), depth);
    }

    QByteArray result() const { return m_out; }

private:
    void number(double value)
    {
        if (!std::isfinite(value)) {
            m_out += "null";
            return;
        }
        char buffer[32];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        Q_ASSERT(error == std::errc());
        const QByteArray text(buffer, end - buffer);
        m_out += text;
        // "1e+20" already reads as a double; "3" needs its point when asked.
        if (m_format.wholeDoublesWithPoint && !text.contains('.') && !text.contains('e'))
            m_out += ".0";
    }

    void escapeUnit(char16_t unit)
    {
        static const char hex[] = "0123456789abcdef";
        m_out += "\\u";
        m_out += hex[(unit >> 12) & 0xF];
        m_out += hex[(unit >> 8) & 0xF];
        m_out += hex[(unit >> 4) & 0xF];
        m_out += hex[unit & 0xF];
    }

    void string(const QString& text)
    {
        m_out += '"';
        qsizetype runStart = 0; // start of the pending run of characters that need no escape
        auto flush = [&](qsizetype end) {
            if (end > runStart)
                m_out += QStringView(text).mid(runStart, end - runStart).toUtf8();
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            const char* escape = nullptr;
            switch (c) {
            case u'"':
                escape = "\\\"";
                break;
            case u'\\':
                escape = "\\\\";
                break;
            case u'\b':
                escape = "\\b";
                break;
            case u'\f':
                escape = "\\f";
                break;
            case u'\n':
                escape = "\\n";
                break;
            case u'\r':
                escape = "\\r";
                break;
            case u'\t':
                escape = "\\t";
                break;
            case u'/':
                if (m_format.escapeSlashes)
                    escape = "\\/";
                break;
            default:
                break;
            }
            const bool unpaired = m_format.escapeUnpairedSurrogates && isUnpairedSurrogate(text, i);
            // QJsonDocument drops a raw U+FEFF that opens a string, as if it were a byte-order
            // mark: escaped, it reads back.
            const bool needsUnit = !escape
                && (c < 0x20 || (c >= 0x80 && m_format.asciiOnly) || c == 0xfeff || unpaired);
            if (!escape && !needsUnit)
                continue;
            flush(i);
            runStart = i + 1;
            if (escape)
                m_out += escape;
            else
                escapeUnit(c); // characters past U+FFFF come as their two surrogates
        }
        flush(text.size());
        m_out += '"';
    }

    static bool isUnpairedSurrogate(const QString& text, qsizetype i)
    {
        if (text[i].isHighSurrogate())
            return i + 1 == text.size() || !text[i + 1].isLowSurrogate();
        if (text[i].isLowSurrogate())
            return i == 0 || !text[i - 1].isHighSurrogate();
        return false;
    }

    bool oneLine(int depth) const { return m_format.pretty && depth >= m_format.oneLineDepth; }

    const char* comma(int depth) const { return oneLine(depth) ? ", " : ","; }

    // A line break in a container at this depth, then the indentation of a value at level.
    void newline(int depth, int level)
    {
        if (!m_format.pretty || oneLine(depth))
            return;
        m_out += '\n';
        m_out += QByteArray(qsizetype(level) * m_format.indent, ' ');
    }

    void array(const Json::Array& items, int depth)
    {
        if (items.isEmpty()) {
            m_out += "[]";
            return;
        }
        m_out += '[';
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                m_out += comma(depth);
            newline(depth, depth + 1);
            value(items[i], depth + 1);
        }
        newline(depth, depth);
        m_out += ']';
    }

    void object(const Json::Object& members, int depth)
    {
        if (members.isEmpty()) {
            m_out += "{}";
            return;
        }
        QList<const QPair<QString, Json>*> order;
        order.reserve(members.size());
        for (const auto& member : members)
            order.append(&member);
        if (m_format.sortKeys) {
            // QString's operator< compares UTF-16 code units.
            std::stable_sort(order.begin(), order.end(),
                [](const auto* a, const auto* b) { return a->first < b->first; });
        }
        const char* colon = !m_format.pretty ? ":" : m_format.spaceBeforeColon ? " : " : ": ";
        m_out += '{';
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (i > 0)
                m_out += comma(depth);
            newline(depth, depth + 1);
            string(order[i]->first);
            m_out += colon;
            value(order[i]->second, depth + 1);
        }
        newline(depth, depth);
        m_out += '}';
    }

    const JsonFormat& m_format;
    QByteArray m_out;
};

} // namespace

Json Json::fromQt(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return Json(value.toBool());
    case QJsonValue::Double: {
        if (holdsInteger(value))
            return Json(value.toInteger());
        const double number = value.toDouble();
        if (const auto integer = exactInteger(number))
            return Json(*integer);
        return Json(number);
    }
    case QJsonValue::String:
        return Json(value.toString());
    case QJsonValue::Array: {
        Array items;
        const QJsonArray array = value.toArray();
        items.reserve(array.size());
        for (const QJsonValue& item : array)
            items.append(fromQt(item));
        return Json(std::move(items));
    }
    case QJsonValue::Object: {
        Object members;
        const QJsonObject object = value.toObject();
        members.reserve(object.size());
        for (auto it = object.begin(); it != object.end(); ++it)
            members.append({ it.key(), fromQt(it.value()) });
        return Json(std::move(members));
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return Json();
}

bool Json::toBool() const
{
    const bool* value = std::get_if<bool>(&m_value);
    return value && *value;
}

qint64 Json::toInteger() const
{
    if (const qint64* value = std::get_if<qint64>(&m_value))
        return *value;
    if (const double* value = std::get_if<double>(&m_value))
        return exactInteger(*value).value_or(0);
    return 0;
}

double Json::toDouble() const
{
    if (const double* value = std::get_if<double>(&m_value))
        return *value;
    if (const qint64* value = std::get_if<qint64>(&m_value))
        return double(*value);
    return 0;
}

QString Json::toString() const
{
    const QString* value = std::get_if<QString>(&m_value);
    return value ? *value : QString();
}

const Json::Array& Json::toArray() const
{
    const Array* value = std::get_if<Array>(&m_value);
    return value ? *value : emptyArray();
}

const Json::Object& Json::toObject() const
{
    const Object* value = std::get_if<Object>(&m_value);
    return value ? *value : emptyObject();
}

Json& Json::insert(const QString& key, Json value)
{
    if (!isObject())
        m_value = Object {};
    Object& members = std::get<Object>(m_value);
    for (auto& member : members) {
        if (member.first == key) {
            member.second = std::move(value);
            return *this;
        }
    }
    members.append({ key, std::move(value) });
    return *this;
}

Json& Json::append(Json value)
{
    if (!isArray())
        m_value = Array {};
    std::get<Array>(m_value).append(std::move(value));
    return *this;
}

Json Json::value(const QString& key) const
{
    for (const auto& member : toObject())
        if (member.first == key)
            return member.second;
    return Json();
}

bool Json::contains(const QString& key) const
{
    const auto& members = toObject();
    return std::any_of(
        members.begin(), members.end(), [&](const auto& member) { return member.first == key; });
}

QJsonValue Json::toQt() const
{
    if (isBool())
        return toBool();
    if (isInteger())
        return toInteger();
    if (isDouble())
        return std::isfinite(toDouble()) ? QJsonValue(toDouble()) : QJsonValue();
    if (isString())
        return toString();
    if (isArray()) {
        QJsonArray array;
        for (const Json& item : toArray())
            array.append(item.toQt());
        return array;
    }
    if (isObject()) {
        QJsonObject object;
        for (const auto& member : toObject())
            object.insert(member.first, member.second.toQt());
        return object;
    }
    return QJsonValue();
}

namespace JsonWriter {

QByteArray write(const Json& value, const JsonFormat& format)
{
    Writer writer(format);
    writer.value(value, 0);
    return writer.result();
}

} // namespace JsonWriter

namespace JsonRead {

std::optional<qint64> integer(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    if (holdsInteger(value))
        return value.toInteger();
    return exactInteger(value.toDouble());
}

std::optional<qint64> integerOrText(const QJsonValue& value)
{
    if (value.isString())
        return Decimal::integer(value.toString());
    return integer(value);
}

std::optional<int> int32(const QJsonValue& value)
{
    const auto wide = integer(value);
    if (!wide || *wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*wide);
}

std::optional<double> number(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double result = value.toDouble();
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

std::optional<QString> string(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> boolean(const QJsonValue& value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<QJsonValue> present(const QJsonObject& object, const QString& key)
{
    QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

std::optional<QStringList> strings(const QJsonValue& value)
{
    return list(value, string);
}

std::optional<QJsonValue> parse(const QByteArray& bytes, int* errorOffset)
{
    QJsonParseError error {};
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        if (errorOffset)
            *errorOffset = error.offset;
        return std::nullopt;
    }
    // The parser takes nothing but an object or an array at the top.
    if (parsed.isObject())
        return QJsonValue(parsed.object());
    return QJsonValue(parsed.array());
}

namespace {
std::optional<QJsonValue> document(const QByteArray& bytes, QString* reason)
{
    int offset = 0;
    std::optional<QJsonValue> parsed = parse(bytes, &offset);
    if (!parsed && reason)
        *reason = bytes.trimmed().isEmpty()
            ? QStringLiteral("le fichier est vide")
            : QStringLiteral("JSON invalide à l'octet %1").arg(offset);
    return parsed;
}
} // namespace

std::optional<QJsonArray> array(const QByteArray& bytes, QString* reason)
{
    const auto parsed = document(bytes, reason);
    if (!parsed)
        return std::nullopt;
    if (!parsed->isArray()) {
        if (reason)
            *reason = QStringLiteral("le fichier ne contient pas une liste");
        return std::nullopt;
    }
    return parsed->toArray();
}

std::optional<QJsonObject> object(const QByteArray& bytes, QString* reason)
{
    const auto parsed = document(bytes, reason);
    if (!parsed)
        return std::nullopt;
    if (!parsed->isObject()) {
        if (reason)
            *reason = QStringLiteral("le fichier ne contient pas un objet JSON");
        return std::nullopt;
    }
    return parsed->toObject();
}

} // namespace JsonRead
