#include "MCP/MCPTool.h"

#include "Base/Json.h"
#include "Base/Text.h"

#include <QJsonArray>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

QJsonObject mcpToolDef(const QString& name, const QString& description, bool readOnly,
    const QList<QPair<QString, QString>>& args, const QStringList& required,
    const QSet<QString>& booleans)
{
    QJsonObject properties;
    for (const auto& [parameter, text] : args)
        properties.insert(
            parameter, QJsonObject { { u"type"_s, u"string"_s }, { u"description"_s, text } });
    for (const QString& parameter : booleans) {
        QString text;
        for (const auto& [other, otherText] : args) {
            if (other == parameter)
                text = otherText;
        }
        properties.insert(
            parameter, QJsonObject { { u"type"_s, u"boolean"_s }, { u"description"_s, text } });
    }
    const QJsonObject schema { { u"type"_s, u"object"_s }, { u"properties"_s, properties },
        { u"required"_s, QJsonArray::fromStringList(required) } };
    return QJsonObject { { u"name"_s, name }, { u"description"_s, description },
        { u"inputSchema"_s, schema },
        { u"annotations"_s, QJsonObject { { u"readOnlyHint"_s, readOnly } } } };
}

QJsonObject mcpText(const QString& text, bool error)
{
    QJsonObject result { { u"content"_s,
        QJsonArray { QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, text } } } } };
    if (error)
        result.insert(u"isError"_s, true);
    return result;
}

QJsonObject mcpJSON(const QJsonValue& value)
{
    JsonFormat format;
    format.sortKeys = true;
    return mcpText(QString::fromUtf8(JsonWriter::write(Json::fromQt(value), format)));
}

std::optional<QString> mcpArgumentText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        const Json json = Json::fromQt(value);
        if (json.isInteger())
            return QString::number(json.toInteger());
        // Decimal digits, never an exponent.
        return QString::number(number, 'f', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
    case QJsonValue::Object:
        return QString::fromUtf8(JsonWriter::write(Json::fromQt(value)));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

std::optional<QString> mcpArg(const QJsonObject& arguments, const QString& name)
{
    const auto text = mcpArgumentText(arguments.value(name));
    if (!text)
        return std::nullopt;
    const QString trimmed = Text::trimmed(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}
