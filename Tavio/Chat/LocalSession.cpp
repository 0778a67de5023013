#include "Tavio/Chat/LocalSession.h"

#include "Actions/AskError.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString joined(const QString& before, const QString& text)
{
    if (before.isEmpty())
        return text;
    if (text.isEmpty())
        return before;
    return before + u"\n\n"_s + text;
}

} // namespace

LocalSession::LocalSession(
    LocalModel& model, QString modelName, QString instructions, QList<TavioTool> tools)
    : m_model(model)
    , m_modelName(std::move(modelName))
    , m_tools(std::move(tools))
{
    for (const TavioTool& tool : std::as_const(m_tools))
        m_definitions.append(tool.definition());
    m_transcript.append({ LocalMessage::Role::system, std::move(instructions) });
}

QCoro::Task<QString> LocalSession::runTool(LocalToolCall call)
{
    const auto tool = std::find_if(m_tools.cbegin(), m_tools.cend(),
        [&](const TavioTool& candidate) { return candidate.name() == call.name; });
    if (tool == m_tools.cend())
        co_return u"Outil inconnu : "_s + call.name;
    QCoro::Task<QString> running = tool->call(call.arguments);
    const QString result = co_await running;
    co_return result;
}

QCoro::Task<QString> LocalSession::respond(
    QString question, OnText onText, QPointer<Cancellation> cancel)
{
    const qsizetype before = m_transcript.size();
    m_transcript.append({ LocalMessage::Role::user, question });
    QString answer;
    try {
        for (int request = 1; request <= maxRequests; ++request) {
            const bool offerTools = request < maxRequests;
            const QString shown = answer;
            const LocalModel::OnText onReplyText = [&onText, &shown](const QString& text) {
                if (onText)
                    onText(joined(shown, text));
            };
            const QList<LocalTool> offered = offerTools ? m_definitions : QList<LocalTool>();
            QCoro::Task<LocalReply> asking
                = m_model.chat(m_modelName, m_transcript, offered, onReplyText, cancel);
            const LocalReply reply = co_await asking;
            answer = joined(answer, reply.text);
            // Calls of a request offered no tools are not run: the model had none to call.
            const QList<LocalToolCall> calls
                = offerTools ? reply.toolCalls : QList<LocalToolCall>();
            m_transcript.append({ LocalMessage::Role::assistant, reply.text, calls });
            if (calls.isEmpty())
                break;
            for (const LocalToolCall& call : calls) {
                QCoro::Task<QString> running = runTool(call);
                const QString result = co_await running;
                m_transcript.append({ LocalMessage::Role::tool, result, {}, call.name });
            }
        }
    } catch (...) {
        m_transcript.resize(before);
        throw;
    }
    if (answer.isEmpty()) {
        m_transcript.resize(before);
        throw AskError::of(AskError::Kind::empty);
    }
    co_return answer;
}
