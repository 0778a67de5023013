#pragma once

#include "MCP/MCPUpstream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <optional>

namespace MCPTest {

// JSON written with single quotes, to keep test sources free of escaped double quotes.
inline QJsonValue json(const char* text)
{
    QByteArray bytes(text);
    bytes.replace('\'', '"');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", text);
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

inline QJsonObject object(const char* text)
{
    return json(text).toObject();
}

// Collects the outcome of one asynchronous upstream operation.
template<typename T> struct Waiter {
    std::optional<MCPOutcome<T>> outcome;
    std::function<void(MCPOutcome<T>)> callback()
    {
        return [this](MCPOutcome<T> result) { outcome.emplace(std::move(result)); };
    }
    bool wait(int ms = 5000)
    {
        return QTest::qWaitFor([this] { return outcome.has_value(); }, ms);
    }
};

// The text of a tool result's single content item.
inline QString resultText(const QJsonObject& result)
{
    return result.value(u"content").toArray().first().toObject().value(u"text").toString();
}

inline bool isError(const QJsonObject& result)
{
    return result.value(u"isError").toBool(false);
}

} // namespace MCPTest
