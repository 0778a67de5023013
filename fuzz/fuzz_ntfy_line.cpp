// Feeds arbitrary bytes to the reader of one line of the ntfy stream.
#include "Base/Json.h"
#include "Fuzz.h"
#include "Sources/Ntfy.h"
#include "VunKit/VunLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray line = Fuzz::bytes(data, size);
    const auto event = Ntfy::parse(line);
    if (!event || !event->message)
        return 0;
    // A message written back as a line reads as the same event.
    const NtfyMessage& message = *event->message;
    Fuzz::check(Ntfy::parse(JsonWriter::write(message.toJson())) == event,
        "a message written as a line reads back the same");
    // A link from a push message opens only as http(s) or as a family reference.
    const TavioNotification notification = Ntfy::notification(message);
    if (const auto& url = notification.url) {
        const bool web
            = (url->scheme() == u"http" || url->scheme() == u"https") && !url->host().isEmpty();
        Fuzz::check(web || VunLink::ref(*url), "a pushed link is a web page or a family reference");
    }
    return 0;
}
