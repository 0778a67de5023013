#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// Replies of Ollama's chat and model list, for the scripted server: the chat streams one JSON
// object a line, the last one with "done" true.
namespace OllamaStream {

inline QByteArray line(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline QByteArray piece(const QString& content, const QJsonArray& toolCalls = {})
{
    QJsonObject message { { QStringLiteral("role"), QStringLiteral("assistant") },
        { QStringLiteral("content"), content } };
    if (!toolCalls.isEmpty())
        message.insert(QStringLiteral("tool_calls"), toolCalls);
    return line({ { QStringLiteral("model"), QStringLiteral("llama3.2:latest") },
        { QStringLiteral("message"), message }, { QStringLiteral("done"), false } });
}

inline QByteArray done()
{
    return line({ { QStringLiteral("model"), QStringLiteral("llama3.2:latest") },
        { QStringLiteral("message"),
            QJsonObject { { QStringLiteral("role"), QStringLiteral("assistant") },
                { QStringLiteral("content"), QString() } } },
        { QStringLiteral("done"), true },
        { QStringLiteral("done_reason"), QStringLiteral("stop") } });
}

inline QJsonObject toolCall(const QString& name, const QJsonObject& arguments)
{
    return { { QStringLiteral("function"),
        QJsonObject {
            { QStringLiteral("name"), name }, { QStringLiteral("arguments"), arguments } } } };
}

// A whole answer: its text in pieces, then the end.
inline QList<QByteArray> text(const QStringList& pieces)
{
    QList<QByteArray> lines;
    for (const QString& p : pieces)
        lines.append(piece(p));
    lines.append(done());
    return lines;
}

// An answer that only calls tools.
inline QList<QByteArray> calls(const QJsonArray& toolCalls)
{
    return { piece(QString(), toolCalls), done() };
}

// The model list of /api/tags.
inline QJsonObject tags(const QStringList& names)
{
    QJsonArray models;
    for (const QString& name : names)
        models.append(QJsonObject { { QStringLiteral("name"), name },
            { QStringLiteral("model"), name }, { QStringLiteral("size"), 2019393189 } });
    return { { QStringLiteral("models"), models } };
}

} // namespace OllamaStream
