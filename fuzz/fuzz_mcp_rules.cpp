// Feeds arbitrary bytes to the decoder of "mcp-rules.json", the rules that let each agent call
// each tool.
#include "Fuzz.h"
#include "MCP/MCPRules.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    QString why;
    const auto rules = MCPRules::decode(bytes, why);
    Fuzz::check(rules.has_value() == !MCPRules::problem(bytes).has_value(),
        "the store's validator agrees with the decoder");
    if (!rules) {
        Fuzz::check(!why.isEmpty(), "a refused file says why");
        return 0;
    }
    const QByteArray written = rules->encode();
    const auto again = MCPRules::decode(written);
    Fuzz::check(again.has_value(), "written rules read back");
    Fuzz::check(*again == *rules, "rules read back unchanged");
    Fuzz::check(again->encode() == written, "rules read back write the same bytes");

    const qint64 seconds = rules->askTimeout().count();
    Fuzz::check(seconds >= 1 && seconds <= 600, "the time to answer is 1 to 600 s");
    for (auto client = rules->clients.cbegin(); client != rules->clients.cend(); ++client)
        for (const bool readOnly : { false, true })
            rules->decision(client.key(), u"zulk_projets"_s, u"zulk"_s, readOnly);
    Fuzz::check(rules->decision(u"unknown client"_s, u"zulk_projets"_s, u"zulk"_s, true)
            == MCPDecision::deny,
        "an unknown client is denied");
    return 0;
}
