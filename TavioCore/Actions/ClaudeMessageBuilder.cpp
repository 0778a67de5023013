#include "Actions/ClaudeMessageBuilder.h"

#include "Base/Json.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The index of an event, when it is a whole number that fits; -1 otherwise.
int indexOf(const QJsonObject& payload)
{
    const std::optional<int> index = JsonRead::int32(payload.value(u"index"_s));
    return index && *index >= 0 ? *index : -1;
}

QString errorMessage(const QJsonObject& payload)
{
    const QJsonValue error = payload.value(u"error"_s);
    if (error.isObject()) {
        const QJsonObject object = error.toObject();
        if (const QJsonValue message = object.value(u"message"_s); message.isString())
            return message.toString();
        if (const QJsonValue type = object.value(u"type"_s); type.isString())
            return type.toString();
    }
    return u"erreur inconnue"_s;
}

// The grown value of a key starts from the block's own string (empty when it has none).
void appendString(std::optional<QString>& grown, const QJsonObject& block, const QString& key,
    const QJsonObject& delta)
{
    if (!grown)
        grown = block.value(key).toString();
    *grown += delta.value(key).toString();
}

} // namespace

std::optional<QJsonObject> claudeSSEPayload(const QString& line)
{
    if (!line.startsWith(u"data:"_s))
        return std::nullopt;
    qsizetype begin = 5;
    qsizetype end = line.size();
    while (begin < end && isBlank(line[begin]))
        ++begin;
    while (end > begin && isBlank(line[end - 1]))
        --end;
    return JsonRead::object(line.mid(begin, end - begin).toUtf8());
}

std::optional<QString> ClaudeMessageBuilder::feed(const QString& line)
{
    const std::optional<QJsonObject> payload = claudeSSEPayload(line);
    if (!payload)
        return std::nullopt;
    const int index = indexOf(*payload);
    const QJsonValue typeValue = payload->value(u"type"_s);
    if (!typeValue.isString())
        return std::nullopt;
    const QString type = typeValue.toString();

    if (type == u"content_block_start") {
        const QJsonValue blockValue = payload->value(u"content_block"_s);
        if (!blockValue.isObject() || index < 0 || index - m_blocks.size() > maxPlaceholders)
            return std::nullopt;
        QJsonObject block = blockValue.toObject();
        if (block.value(u"type"_s) == u"tool_use"_s) {
            block.insert(u"input"_s, QJsonObject());
            m_partialJSON.insert(index, QString());
        }
        while (m_blocks.size() <= index)
            m_blocks.append(Block());
        m_blocks[index] = Block { block };
    } else if (type == u"content_block_delta") {
        const QJsonValue deltaValue = payload->value(u"delta"_s);
        if (index < 0 || index >= m_blocks.size() || !deltaValue.isObject())
            return std::nullopt;
        const QJsonObject delta = deltaValue.toObject();
        const QJsonValue deltaType = delta.value(u"type"_s);
        if (!deltaType.isString())
            return std::nullopt;
        Block& block = m_blocks[index];
        if (deltaType == u"text_delta"_s) {
            appendString(block.text, block.json, u"text"_s, delta);
        } else if (deltaType == u"thinking_delta"_s) {
            appendString(block.thinking, block.json, u"thinking"_s, delta);
        } else if (deltaType == u"signature_delta"_s) {
            if (delta.contains(u"signature"_s))
                block.json.insert(u"signature"_s, delta.value(u"signature"_s));
            else
                block.json.remove(u"signature"_s);
        } else if (deltaType == u"input_json_delta"_s) {
            m_partialJSON[index] += delta.value(u"partial_json"_s).toString();
        }
    } else if (type == u"content_block_stop") {
        const auto open = m_partialJSON.find(index);
        if (open == m_partialJSON.end())
            return std::nullopt;
        const QString text = open.value();
        m_partialJSON.erase(open);
        if (index < 0 || index >= m_blocks.size())
            return std::nullopt;
        QJsonObject input;
        if (!text.isEmpty())
            input = JsonRead::object(text.toUtf8()).value_or(QJsonObject());
        m_blocks[index].json.insert(u"input"_s, input);
    } else if (type == u"message_delta") {
        const QJsonValue reason = payload->value(u"delta"_s).toObject().value(u"stop_reason"_s);
        if (reason.isString())
            m_stopReason = reason.toString();
    } else if (type == u"message_stop") {
        m_finished = true;
    } else if (type == u"error") {
        return errorMessage(*payload);
    }
    return std::nullopt;
}

QJsonObject ClaudeMessageBuilder::Block::merged() const
{
    QJsonObject block = json;
    if (text)
        block.insert(u"text"_s, *text);
    if (thinking)
        block.insert(u"thinking"_s, *thinking);
    return block;
}

QList<QJsonObject> ClaudeMessageBuilder::blocks() const
{
    QList<QJsonObject> list;
    list.reserve(m_blocks.size());
    for (const Block& block : m_blocks)
        list.append(block.merged());
    return list;
}

QString ClaudeMessageBuilder::text() const
{
    QString joined;
    for (const Block& block : m_blocks)
        if (block.json.value(u"type"_s) == u"text"_s)
            joined += block.text ? *block.text : block.json.value(u"text"_s).toString();
    return joined;
}

QList<ClaudeToolUse> ClaudeMessageBuilder::toolUses() const
{
    QList<ClaudeToolUse> uses;
    for (const Block& block : m_blocks) {
        const QJsonValue id = block.json.value(u"id"_s);
        const QJsonValue name = block.json.value(u"name"_s);
        if (block.json.value(u"type"_s) != u"tool_use"_s || !id.isString() || !name.isString())
            continue;
        ClaudeToolUse use { id.toString(), name.toString(), {} };
        const QJsonObject input = block.json.value(u"input"_s).toObject();
        for (auto it = input.begin(); it != input.end(); ++it)
            if (it.value().isString())
                use.input.insert(it.key(), it.value().toString());
        uses.append(use);
    }
    return uses;
}

QJsonObject ClaudeMessageBuilder::message() const
{
    QJsonArray content;
    for (const Block& block : m_blocks)
        if (const QJsonObject merged = block.merged(); !merged.isEmpty())
            content.append(merged);
    return QJsonObject { { u"role"_s, u"assistant"_s }, { u"content"_s, content } };
}

QJsonObject claudeToolResults(const QList<QPair<QString, QString>>& results)
{
    QJsonArray content;
    for (const auto& [id, text] : results)
        content.append(QJsonObject {
            { u"type"_s, u"tool_result"_s }, { u"tool_use_id"_s, id }, { u"content"_s, text } });
    return QJsonObject { { u"role"_s, u"user"_s }, { u"content"_s, content } };
}

std::optional<ClaudeStreamEvent> parseClaudeSSELine(const QString& line)
{
    const std::optional<QJsonObject> payload = claudeSSEPayload(line);
    if (!payload)
        return std::nullopt;
    const QJsonValue typeValue = payload->value(u"type"_s);
    if (!typeValue.isString())
        return std::nullopt;
    const QString type = typeValue.toString();
    if (type == u"content_block_delta") {
        const QJsonObject delta = payload->value(u"delta"_s).toObject();
        const QJsonValue text = delta.value(u"text"_s);
        if (delta.value(u"type"_s) == u"text_delta"_s && text.isString())
            return ClaudeStreamEvent::text(text.toString());
    } else if (type == u"message_delta") {
        const QJsonValue reason = payload->value(u"delta"_s).toObject().value(u"stop_reason"_s);
        if (reason.isString())
            return ClaudeStreamEvent::stop(reason.toString());
    } else if (type == u"message_stop") {
        return ClaudeStreamEvent::done();
    } else if (type == u"error") {
        return ClaudeStreamEvent::error(errorMessage(*payload));
    }
    return std::nullopt;
}
