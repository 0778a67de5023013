// Feeds arbitrary bytes to the decoder of "sources.json".
#include "Fuzz.h"
#include "Notifications/SourcesConfig.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString reason;
    const auto config = SourcesConfig::decode(Fuzz::bytes(data, size), &reason);
    if (!config) {
        Fuzz::check(!reason.isEmpty(), "a refused configuration says why");
        return 0;
    }
    const QByteArray written = config->encoded();
    const auto again = SourcesConfig::decode(written);
    Fuzz::check(again.has_value(), "a written configuration reads back");
    Fuzz::check(*again == *config, "a configuration reads back unchanged");
    Fuzz::check(again->encoded() == written, "a configuration read back writes the same bytes");
    // Openers come from the file: only https pages and plain application names.
    for (const QString& source : { u"zulk"_s, u"Ruddo"_s, u"hub"_s, u"ops"_s }) {
        const auto opener = config->opener(source);
        if (opener && opener->kind == SourcesConfig::Opener::Kind::web)
            Fuzz::check(opener->url.scheme() == u"https", "a web opener is an https page");
    }
    return 0;
}
