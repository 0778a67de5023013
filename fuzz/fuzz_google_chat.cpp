// Feeds arbitrary bytes to the readers of Google's replies: the pages of spaces and messages,
// the token endpoint's reply, and the mapping of each message to a notification.
#include "Base/Text.h"
#include "Fuzz.h"
#include "Sources/GoogleChat.h"
#include "Sources/GoogleChatSource.h"

#include <QJsonDocument>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

void checkSpace(const GoogleChat::Space& space)
{
    const auto back = GoogleChat::Space::fromJson(space.toJson());
    Fuzz::check(back && *back == space, "a space reads back unchanged");
    if (const std::optional<QUrl> url = GoogleChat::url(space))
        Fuzz::check(url->scheme() == u"https", "a space opens as an https page");
}

void checkMessage(const GoogleChat::Message& message, const GoogleChat::Space& space)
{
    const auto back = GoogleChat::Message::fromJson(message.toJson());
    Fuzz::check(back && *back == message, "a message reads back unchanged");
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    if (message.sender)
        Fuzz::check(!GoogleChat::notification(message, space, message.sender->name, now),
            "the user's own message gives no notification");
    if (const auto notification = GoogleChat::notification(message, space, u"users/me"_s, now)) {
        Fuzz::check(notification->date.isValid(), "a message's notification has a date");
        Fuzz::check(Text::length(notification->body) <= 200, "a message's body is cut to 200");
    }
    GoogleChat::mentions(message, u"users/other"_s);
    if (const std::optional<QDateTime> date = GoogleChat::date(message.createTime))
        Fuzz::check(date->isValid(), "a read time stamp is a valid instant");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::quiet();
    const QByteArray bytes = Fuzz::bytes(data, size);
    const QJsonValue value = QJsonDocument::fromJson(bytes).object();

    GoogleChat::Space space { u"spaces/AAA"_s };
    if (const auto page = GoogleChat::SpacesPage::fromJson(value))
        for (const GoogleChat::Space& each : page->spaces.value_or(QList<GoogleChat::Space>())) {
            checkSpace(each);
            space = each;
        }
    if (const auto page = GoogleChat::MessagesPage::fromJson(value))
        for (const GoogleChat::Message& message :
            page->messages.value_or(QList<GoogleChat::Message>()))
            checkMessage(message, space);
    GoogleChatSource::TokenResponse::fromJson(value);
    // A failed reply's body is kept short, cut anywhere in a character.
    const auto error = GoogleChatSource::ChatError::http(400, bytes);
    Fuzz::check(error.body().size() <= 300, "a failed reply's body is cut");
    error.description();
    GoogleChat::date(QString::fromUtf8(bytes));
    return 0;
}
