// Feeds arbitrary bytes to the decoder of "inbox.json".
#include "Fuzz.h"
#include "Notifications/Inbox.h"

namespace {

// Links as their encoded text: QUrl tells "x:##" from the "x:#%23" it writes, which opens the
// same page.
QList<TavioNotification> comparable(QList<TavioNotification> items)
{
    for (TavioNotification& item : items)
        if (item.url)
            item.url = QUrl(item.url->toString(QUrl::FullyEncoded), QUrl::StrictMode);
    return items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString reason;
    const auto inbox = Inbox::decode(Fuzz::bytes(data, size), &reason);
    if (!inbox) {
        Fuzz::check(!reason.isEmpty(), "a refused inbox says why");
        return 0;
    }
    // What was read is written so that it reads back the same, and writes the same again.
    const QByteArray written = inbox->encoded();
    const auto again = Inbox::decode(written);
    Fuzz::check(again.has_value(), "a written inbox reads back");
    Fuzz::check(
        comparable(again->items) == comparable(inbox->items), "the items read back unchanged");
    Fuzz::check(again->unread == inbox->unread, "the unread ids read back unchanged");
    Fuzz::check(again->encoded() == written, "an inbox read back writes the same bytes");
    return 0;
}
