// Feeds arbitrary text to the readers of the links handed to the application: the check of a
// "tavio:" link from the command line or the socket, the family's "open" links, the pairing
// link, and the hub's reply to the pairing exchange.
#include "Fuzz.h"
#include "Hub/Pairing.h"
#include "Platform/UrlRouter.h"
#include "VunKit/VunLink.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::quiet();
    const QByteArray bytes = Fuzz::bytes(data, size);
    const QString text = QString::fromUtf8(bytes);

    if (const std::optional<QUrl> url = UrlRouter::link(text)) {
        Fuzz::check(url->scheme() == u"tavio", "a passed link is a tavio link");
        Fuzz::check(text.toUtf8().size() <= UrlRouter::maxLinkBytes, "a passed link is bounded");
    }

    if (const std::optional<VunRef> ref = VunLink::ref(QUrl(text))) {
        const auto again = VunLink::ref(VunLink::url(*ref));
        Fuzz::check(again && *again == *ref, "a reference's link names it again");
    }

    try {
        const Pairing::Link link = Pairing::parse(text);
        Fuzz::check(link.hub.scheme() == u"https", "a pairing link's hub is https");
        Fuzz::check(Pairing::trustedHubs().contains(link.hub.host()), "a pairing hub is trusted");
        Fuzz::check(link.hub.port() == -1 && link.hub.path().isEmpty() && !link.hub.hasQuery()
                && !link.hub.hasFragment(),
            "a pairing hub is a bare host");
        Fuzz::check(!link.code.isEmpty(), "a pairing link has a code");
    } catch (const PairingFailure& failure) {
        Fuzz::check(!failure.description().isEmpty(), "a refused link says why");
    }

    try {
        const Pairing::Settings settings = Pairing::settings(bytes);
        Fuzz::check(settings.server.startsWith(u"https://"), "the push server is https");
        Fuzz::check(!settings.topics.isEmpty(), "pairing gives topics");
        for (const QString& topic : settings.topics)
            Fuzz::check(Pairing::isTopic(topic), "every topic is a topic name");
        Fuzz::check(settings.token.startsWith(u"tk_"), "the push token is an ntfy token");
        Fuzz::check(
            !settings.apiToken || !settings.apiToken->isEmpty(), "an API token is not empty");
    } catch (const PairingFailure& failure) {
        Fuzz::check(!failure.description().isEmpty(), "a refused reply says why");
    }
    return 0;
}
