#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// A tool definition: string parameters (boolean ones named in `booleans`), the required names,
// and annotations.readOnlyHint. Parameters are (name, description) pairs.
QJsonObject mcpToolDef(const QString& name, const QString& description, bool readOnly,
    const QList<QPair<QString, QString>>& args = {}, const QStringList& required = {},
    const QSet<QString>& booleans = {});

// {"content": [{"type": "text", "text": text}]}, with "isError": true for an error.
QJsonObject mcpText(const QString& text, bool error = false);

// A text result holding the value as compact JSON with sorted keys and unescaped slashes.
QJsonObject mcpJSON(const QJsonValue& value);

// An argument value as text: texts unchanged, numbers in decimal, booleans "true"/"false",
// lists and objects as compact JSON; nothing for null or an absent value.
std::optional<QString> mcpArgumentText(const QJsonValue& value);

// The named argument as trimmed, non-empty text; nothing otherwise.
std::optional<QString> mcpArg(const QJsonObject& arguments, const QString& name);
