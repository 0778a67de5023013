// Feeds arbitrary bodies to the MCP hub, with in-process upstreams that answer at once.
#include "MCP/MCPHub.h"
#include "MCP/MCPTool.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class Upstream final : public MCPUpstream {
public:
    QString id() const override { return u"fake"_s; }
    void tools(ToolsDone done) const override
    {
        done(Tools {
            mcpToolDef(u"lire"_s, u"Lit."_s, true), mcpToolDef(u"ecrire"_s, u"Écrit."_s, false) });
    }
    void call(const QString& name, const QJsonObject&, CallDone done) const override
    {
        if (name == u"ecrire")
            return done(MCPOutcome<QJsonObject>::failed(MCPUpstreamError::http(500)));
        done(mcpText(u"fait"_s));
    }
};

MCPHub& hub()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    static SystemClock clock;
    static MCPHub instance(
        MCPHub::Upstreams { std::make_shared<Upstream>() },
        [] {
            MCPRules rules;
            rules.clients.insert(u"agent"_s, {});
            return rules;
        },
        [](const MCPAsk&, MCPHub::ConfirmDone done) -> MCPHub::Cancel {
            done(true);
            return {};
        },
        clock);
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    bool finished = false;
    std::optional<QByteArray> reply;
    hub().handle(body, u"agent"_s).then([&](const std::optional<QByteArray>& bytes) {
        reply = bytes;
        finished = true;
    });
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Every reply, the id copied as received included, is one JSON object.
    if (reply && !QJsonDocument::fromJson(*reply).isObject())
        std::abort();
    return 0;
}
