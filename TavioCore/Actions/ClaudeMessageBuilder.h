#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

// Reading one streamed Messages API reply, a server-sent event line at a time, free of any
// input or output.

// The JSON object a "data:" line carries; nothing for any other line or payload.
std::optional<QJsonObject> claudeSSEPayload(const QString& line);

// One tool call of a finished reply; only the string arguments are kept.
struct ClaudeToolUse {
    QString id;
    QString name;
    QMap<QString, QString> input;

    bool operator==(const ClaudeToolUse& other) const = default;
};

// Rebuilds the assistant message of one reply, block by block. One builder per reply.
class ClaudeMessageBuilder {
public:
    ClaudeMessageBuilder() = default;

    // Takes one line. Answers the message of an error event, which the caller turns into a
    // failure; lines that mean nothing here change nothing.
    std::optional<QString> feed(const QString& line);

    // The text blocks' texts so far, joined with nothing between them.
    QString text() const;
    // The tool calls, in block order.
    QList<ClaudeToolUse> toolUses() const;
    // {"role": "assistant", "content": the blocks without the empty placeholders}.
    QJsonObject message() const;

    // The content blocks at their indices; an empty object is a position not yet started.
    QList<QJsonObject> blocks() const;
    const std::optional<QString>& stopReason() const { return m_stopReason; }
    bool finished() const { return m_finished; }

    // The most empty positions one block start may open, so a broken stream cannot eat memory.
    static constexpr qsizetype maxPlaceholders = 1000;

private:
    struct Block {
        QJsonObject json; // as its start gave it, with its signature and tool input
        // Grown by deltas and written into the block only when it is read: a JSON object
        // rewrites its storage on each insert, which would make an answer cost the square of
        // its length.
        std::optional<QString> text = std::nullopt;
        std::optional<QString> thinking = std::nullopt;

        QJsonObject merged() const;
    };

    QList<Block> m_blocks;
    std::optional<QString> m_stopReason;
    bool m_finished = false;
    QMap<int, QString> m_partialJSON; // input text of each open tool-call block, by index
};

// {"role": "user", "content": one tool_result per (id, text) pair, in order}.
QJsonObject claudeToolResults(const QList<QPair<QString, QString>>& results);

// What one line means to a client that needs only the text, the stop reason and errors.
struct ClaudeStreamEvent {
    enum class Kind { text, stop, error, done };

    Kind kind = Kind::done;
    QString value; // the text, the stop reason or the error message; empty for done

    static ClaudeStreamEvent text(const QString& piece) { return { Kind::text, piece }; }
    static ClaudeStreamEvent stop(const QString& reason) { return { Kind::stop, reason }; }
    static ClaudeStreamEvent error(const QString& message) { return { Kind::error, message }; }
    static ClaudeStreamEvent done() { return { Kind::done, {} }; }

    bool operator==(const ClaudeStreamEvent& other) const = default;
};

std::optional<ClaudeStreamEvent> parseClaudeSSELine(const QString& line);
