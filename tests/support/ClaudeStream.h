#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

// Server-sent event lines as the Messages API streams them, for the scripted server: one event
// is an "event:" line, a "data:" line and a blank line.
namespace ClaudeStream {

inline QList<QByteArray> event(const QJsonObject& payload)
{
    return { "event: " + payload.value(QStringLiteral("type")).toString().toUtf8(),
        "data: " + QJsonDocument(payload).toJson(QJsonDocument::Compact), QByteArray() };
}

inline QList<QByteArray> messageStart()
{
    return event({ { QStringLiteral("type"), QStringLiteral("message_start") },
        { QStringLiteral("message"),
            QJsonObject { { QStringLiteral("id"), QStringLiteral("msg_1") },
                { QStringLiteral("role"), QStringLiteral("assistant") },
                { QStringLiteral("content"), QJsonArray() } } } });
}

inline QList<QByteArray> blockStart(int index, const QJsonObject& block)
{
    return event({ { QStringLiteral("type"), QStringLiteral("content_block_start") },
        { QStringLiteral("index"), index }, { QStringLiteral("content_block"), block } });
}

inline QList<QByteArray> delta(int index, const QJsonObject& delta)
{
    return event({ { QStringLiteral("type"), QStringLiteral("content_block_delta") },
        { QStringLiteral("index"), index }, { QStringLiteral("delta"), delta } });
}

inline QList<QByteArray> textDelta(int index, const QString& text)
{
    return delta(index,
        { { QStringLiteral("type"), QStringLiteral("text_delta") },
            { QStringLiteral("text"), text } });
}

inline QList<QByteArray> blockStop(int index)
{
    return event({ { QStringLiteral("type"), QStringLiteral("content_block_stop") },
        { QStringLiteral("index"), index } });
}

inline QList<QByteArray> stop(const QString& reason)
{
    return event({ { QStringLiteral("type"), QStringLiteral("message_delta") },
        { QStringLiteral("delta"), QJsonObject { { QStringLiteral("stop_reason"), reason } } } });
}

inline QList<QByteArray> messageStop()
{
    return event({ { QStringLiteral("type"), QStringLiteral("message_stop") } });
}

// A text block at index streamed piece by piece.
inline QList<QByteArray> textBlock(int index, const QStringList& pieces)
{
    QList<QByteArray> lines = blockStart(index,
        { { QStringLiteral("type"), QStringLiteral("text") },
            { QStringLiteral("text"), QString() } });
    for (const QString& piece : pieces)
        lines += textDelta(index, piece);
    lines += blockStop(index);
    return lines;
}

// A tool call at index whose input JSON arrives in the given pieces.
inline QList<QByteArray> toolBlock(
    int index, const QString& id, const QString& name, const QStringList& inputPieces)
{
    QList<QByteArray> lines = blockStart(index,
        { { QStringLiteral("type"), QStringLiteral("tool_use") }, { QStringLiteral("id"), id },
            { QStringLiteral("name"), name }, { QStringLiteral("input"), QJsonObject() } });
    for (const QString& piece : inputPieces)
        lines += delta(index,
            { { QStringLiteral("type"), QStringLiteral("input_json_delta") },
                { QStringLiteral("partial_json"), piece } });
    lines += blockStop(index);
    return lines;
}

// A whole reply of text pieces that ends with the stop reason and the end event.
inline QList<QByteArray> textReply(
    const QStringList& pieces, const QString& reason = QStringLiteral("end_turn"))
{
    return messageStart() + textBlock(0, pieces) + stop(reason) + messageStop();
}

} // namespace ClaudeStream
