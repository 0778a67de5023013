#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>
#include <type_traits>
#include <variant>

// A JSON value that keeps what QJsonValue loses: the order of object keys as inserted, and
// integers apart from doubles. Built by the code that writes a file, serialised by
// JsonWriter::write.
class Json {
public:
    using Object = QList<QPair<QString, Json>>;
    using Array = QList<Json>;

    Json() = default; // null
    Json(std::nullptr_t) { }
    Json(bool value)
        : m_value(value)
    {
    }
    Json(int value)
        : m_value(qint64(value))
    {
    }
    Json(qint64 value)
        : m_value(value)
    {
    }
    Json(double value)
        : m_value(value)
    {
    }
    Json(const QString& value)
        : m_value(value)
    {
    }
    Json(const char* value) = delete; // say QStringLiteral, to keep the encoding explicit
    Json(Array value)
        : m_value(std::move(value))
    {
    }
    Json(Object value)
        : m_value(std::move(value))
    {
    }

    static Json object() { return Json(Object {}); }
    static Json array() { return Json(Array {}); }
    // Converts a parsed value. Object keys come in QJsonObject's (sorted) order; numbers that
    // hold an integer exactly become integers.
    static Json fromQt(const QJsonValue& value);

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isBool() const { return std::holds_alternative<bool>(m_value); }
    bool isInteger() const { return std::holds_alternative<qint64>(m_value); }
    bool isDouble() const { return std::holds_alternative<double>(m_value); }
    bool isString() const { return std::holds_alternative<QString>(m_value); }
    bool isArray() const { return std::holds_alternative<Array>(m_value); }
    bool isObject() const { return std::holds_alternative<Object>(m_value); }

    bool toBool() const;
    qint64 toInteger() const;
    double toDouble() const; // integers too
    QString toString() const;
    const Array& toArray() const;
    const Object& toObject() const;

    // Object building: appends the key, or replaces its value where it is already present
    // (a value that is not an object becomes an empty one first).
    Json& insert(const QString& key, Json value);
    // Object building: inserts only when the value is present.
    template<class T> Json& insertIf(const QString& key, const std::optional<T>& value)
    {
        if (value)
            insert(key, Json(*value));
        return *this;
    }
    // Array building (a value that is not an array becomes an empty one first).
    Json& append(Json value);
    // The value of a key of an object (null when absent or not an object).
    Json value(const QString& key) const;
    bool contains(const QString& key) const;

    QJsonValue toQt() const;

    bool operator==(const Json& other) const = default;

private:
    std::variant<std::monostate, bool, qint64, double, QString, Array, Object> m_value;
};

struct JsonFormat {
    // Line breaks and indentation; compact otherwise.
    bool pretty = false;
    // Spaces per level when pretty.
    int indent = 2;
    // When pretty, containers at this depth or deeper (the top value is at 0) stay on one line,
    // with ", " between items: {"a": 1, "b": [2, 3]}.
    int oneLineDepth = std::numeric_limits<int>::max();
    // " : " between key and value when pretty (some peers' style), else ": " (pretty) or ":".
    bool spaceBeforeColon = false;
    // Object keys sorted by their UTF-16 code units instead of insertion order.
    bool sortKeys = false;
    // "/" written as "\/".
    bool escapeSlashes = false;
    // Every character outside ASCII written as \uXXXX (surrogate pairs for the others).
    bool asciiOnly = false;
    // A surrogate without its pair written as \uXXXX, as Qt's writer does, so that a reader
    // gets the same text back; otherwise it is written as "?".
    bool escapeUnpairedSurrogates = false;
    // Doubles that hold a whole number keep a ".0" ("3.0"); otherwise they print as "3".
    bool wholeDoublesWithPoint = false;
};

namespace JsonWriter {
// Serialises a value. Doubles print in their shortest round-trip form; NaN and infinities
// (which JSON cannot hold) print as null.
QByteArray write(const Json& value, const JsonFormat& format = {});
} // namespace JsonWriter

// Reading parsed JSON strictly: each reader gives the value when it has the right type and
// nothing otherwise, so that a caller decides what a wrong value costs (the field, the record or
// the whole file).
namespace JsonRead {
// The integer a JSON number holds exactly, within range; nothing for fractions, non-finite
// values, out-of-range numbers and non-numbers.
std::optional<qint64> integer(const QJsonValue& value);
std::optional<int> int32(const QJsonValue& value);
// integer(value) for a number; for a text, an optional "+" or "-" then ASCII digits, within
// 64 bits (Decimal::integer). Peers that write ids as texts are read the same as the others.
std::optional<qint64> integerOrText(const QJsonValue& value);
// A finite number; nothing otherwise.
std::optional<double> number(const QJsonValue& value);
std::optional<QString> string(const QJsonValue& value);
std::optional<bool> boolean(const QJsonValue& value);

// The value of a key; nothing when the key is missing or its value is null, which optional keys
// both read as absent.
std::optional<QJsonValue> present(const QJsonObject& object, const QString& key);

// An array whose every element reads (read gives a std::optional): the values in order; nothing
// for another value or when one element does not read.
template<class Read>
auto list(const QJsonValue& value, Read read)
    -> std::optional<QList<typename std::invoke_result_t<Read, QJsonValue>::value_type>>
{
    using Item = typename std::invoke_result_t<Read, QJsonValue>::value_type;
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<Item> items;
    items.reserve(array.size());
    for (const QJsonValue& element : array) {
        auto item = read(element);
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}
// An array of texts only.
std::optional<QStringList> strings(const QJsonValue& value);

// An optional key of a record: missing or null leaves out as it is and gives true; any other
// value goes through read into out, and false tells that it had the wrong type.
template<class T, class Read>
bool optional(const QJsonObject& object, const QString& key, std::optional<T>& out, Read read)
{
    const auto value = present(object, key);
    if (!value)
        return true;
    out = read(*value);
    return out.has_value();
}

// Bytes as JSON (a file, a reply, a line): the top-level object or array; nothing when they are
// not JSON, with the parser's offset in errorOffset.
std::optional<QJsonValue> parse(const QByteArray& bytes, int* errorOffset = nullptr);

// Bytes as a JSON array or object; nothing otherwise, with the reason in French as a stored
// file's ("le fichier est vide", "JSON invalide à l'octet 12"…).
std::optional<QJsonArray> array(const QByteArray& bytes, QString* reason = nullptr);
std::optional<QJsonObject> object(const QByteArray& bytes, QString* reason = nullptr);
} // namespace JsonRead
