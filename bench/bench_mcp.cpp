// The MCP endpoint's two steps for one agent request, without the network: reading a typical
// request from its bytes, and the hub deciding and relaying a read-only tool call through an
// upstream that answers at once. The loopback load of the whole server is bench/mcp-load.sh.
#include "MCP/HTTPRequest.h"
#include "MCP/MCPHub.h"
#include "MCP/MCPTool.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QByteArray body
    = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"fake_lire\","
      "\"arguments\":{\"jour\":\"lundi\"}}}";

void BM_HTTPRequestParse(benchmark::State& state)
{
    const QByteArray request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:8765\r\n"
                               "Authorization: Bearer 0123456789abcdef0123456789abcdef\r\n"
                               "Content-Type: application/json\r\nAccept: application/json, "
                               "text/event-stream\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    for (auto _ : state)
        benchmark::DoNotOptimize(HTTPRequest::parse(request, 1'048'576));
}
BENCHMARK(BM_HTTPRequestParse);

class Upstream final : public MCPUpstream {
public:
    QString id() const override { return u"fake"_s; }
    void tools(ToolsDone done) const override
    {
        done(Tools { mcpToolDef(u"lire"_s, u"Lit."_s, true) });
    }
    void call(const QString&, const QJsonObject&, CallDone done) const override
    {
        done(mcpText(u"fait"_s));
    }
};

void BM_HubToolCall(benchmark::State& state)
{
    int argc = 1;
    char name[] = "bench";
    char* argv[] = { name, nullptr };
    QCoreApplication application(argc, argv);
    MCPRules rules;
    rules.clients.insert(u"agent"_s, {});
    SystemClock clock;
    MCPHub hub(
        { std::make_shared<Upstream>() }, [rules] { return rules; },
        [](const MCPAsk&, MCPHub::ConfirmDone done) -> MCPHub::Cancel {
            done(true);
            return {};
        },
        clock, MCPHub::noSession, [](const MCPLogEntry&) {});
    for (auto _ : state) {
        bool finished = false;
        hub.handle(body, u"agent"_s).then([&](const std::optional<QByteArray>&) {
            finished = true;
        });
        while (!finished)
            QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_HubToolCall);

} // namespace

BENCHMARK_MAIN();
