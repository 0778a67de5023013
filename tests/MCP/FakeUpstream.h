#pragma once

#include "MCP/MCPHub.h"
#include "MCP/MCPTool.h"
#include "MCP/MCPUpstream.h"

#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace MCPFakes {

using namespace Qt::StringLiterals;

// An upstream scripted by the test: its list (nothing = the listing fails) and its answer.
class FakeUpstream final : public MCPUpstream {
public:
    using Answer = std::function<MCPOutcome<QJsonObject>(const QString&, const QJsonObject&)>;

    explicit FakeUpstream(QString id, std::optional<Tools> tools = Tools {})
        : m_id(std::move(id))
        , list(std::move(tools))
    {
    }

    QString id() const override { return m_id; }
    void tools(ToolsDone done) const override
    {
        ++listings;
        MCPOutcome<Tools> outcome = list
            ? MCPOutcome<Tools>(*list)
            : MCPOutcome<Tools>::failed(MCPUpstreamError::badResponse());
        finish([done, outcome] { done(outcome); });
    }
    bool fixedTools() const override { return fixed; }
    void call(const QString& name, const QJsonObject& arguments, CallDone done) const override
    {
        calls.append({ name, arguments });
        MCPOutcome<QJsonObject> outcome
            = answer ? answer(name, arguments) : MCPOutcome<QJsonObject>(mcpText(u"fait"_s));
        finish([done, outcome] { done(outcome); });
    }

    QString m_id;
    std::optional<Tools> list;
    Answer answer;
    bool later = false; // answers from the event loop rather than at once
    bool fixed = false; // says its list never changes
    mutable int listings = 0;
    mutable QList<QPair<QString, QJsonObject>> calls;

private:
    void finish(std::function<void()> answerNow) const
    {
        if (later)
            QTimer::singleShot(0, std::move(answerNow));
        else
            answerNow();
    }
};

inline QJsonObject tool(const QString& name, bool readOnly, const QString& description = {})
{
    QJsonObject definition { { u"name"_s, name },
        { u"inputSchema"_s, QJsonObject { { u"type"_s, u"object"_s } } },
        { u"annotations"_s, QJsonObject { { u"readOnlyHint"_s, readOnly } } } };
    if (!description.isEmpty())
        definition.insert(u"description"_s, description);
    return definition;
}

// The person in front of the screen: answers yes or no at once, or holds the ask.
struct FakeConfirm {
    enum class Mode { yes, no, hold };
    Mode mode = Mode::yes;
    QList<MCPAsk> asks;
    QList<MCPHub::ConfirmDone> held;
    int withdrawn = 0;

    MCPHub::Confirm function()
    {
        return [this](const MCPAsk& ask, MCPHub::ConfirmDone done) -> MCPHub::Cancel {
            asks.append(ask);
            if (mode == Mode::hold)
                held.append(done);
            else
                done(mode == Mode::yes);
            return [this] { ++withdrawn; };
        };
    }
};

// A hub request under way.
struct Pending {
    std::shared_ptr<std::optional<std::optional<QByteArray>>> result
        = std::make_shared<std::optional<std::optional<QByteArray>>>();
    bool wait(int ms = 5000) const
    {
        return QTest::qWaitFor([this] { return result->has_value(); }, ms);
    }
    bool finished() const { return result->has_value(); }
    QByteArray reply() const { return result->value_or(std::nullopt).value_or("<none>"); }
};

inline Pending start(MCPHub& hub, const QByteArray& body, const QString& client)
{
    Pending pending;
    hub.handle(body, client)
        .then([result = pending.result](
                  const std::optional<QByteArray>& reply) { result->emplace(reply); });
    return pending;
}

} // namespace MCPFakes
