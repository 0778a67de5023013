/*
 * Checks the Google Chat source from JSON to notification: decoding of messages, spaces and pages,
 * mapping of a message and its space to a notification, space addresses, timestamps, and the
 * sign-in helpers. Fixtures are JSON texts that go through parse() and then the fromJson() of the
 * record under test. Most checks are table driven: a slot ending in _data fills rows, and the slot
 * of the same name without that ending runs once per row. In many tables an empty string stands
 * for "no value", and the checking slot turns it into nullopt or folds nullopt into it. No state
 * passes from one test to another, apart from the constant mappedAt.
 */
#include "Sources/GoogleChat.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace GoogleChat;

namespace {

// Takes its argument by value because replace() edits the array in place. Every single quote
// becomes a double quote, so a fixture can't hold an apostrophe in its text. Since object() yields
// an empty object for anything that isn't one, a mistyped fixture arrives as {} and not as an
// error.
QJsonValue parse(QByteArray json)
{
    return QJsonDocument::fromJson(json.replace('\'', '"')).object();
}

// A decoded message or space from a JSON text with single quotes.
Message decodedMessage(const QByteArray& json)
{
    // A fixture that doesn't decode ends the whole run through qFatal, so a typing slip in a row
    // can't pass for a result of the mapping under test.
    const auto decoded = Message::fromJson(parse(json));
    if (!decoded)
        qFatal("bad message fixture: %s", json.constData());
    return *decoded;
}

Space decodedSpace(const QByteArray& json)
{
    const auto decoded = Space::fromJson(parse(json));
    if (!decoded)
        qFatal("bad space fixture: %s", json.constData());
    return *decoded;
}

// Handed to notification() as its last argument. It differs from the createTime of the fixtures,
// so recordFields() can tell a date read from the message from this fallback.
const QDateTime mappedAt(QDate(2025, 6, 2), QTime(10, 0), QTimeZone::utc());

} // namespace

// Qt Test finds the tests through the private slots, so a renamed slot must keep its _data partner
// in step. QFETCH looks a column up by name and needs the very type given to addColumn.
class GoogleChatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decoding_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");

        QTest::newRow("minimal message")
            << u"message"_s << QByteArray("{'name':'spaces/A/messages/1','createTime':'t'}")
            << true;
        QTest::newRow("message without name")
            << u"message"_s << QByteArray("{'createTime':'t'}") << false;
        QTest::newRow("message without createTime")
            << u"message"_s << QByteArray("{'name':'spaces/A/messages/1'}") << false;
        // For a required key, null counts as missing; for the optional keys of the next row it
        // counts as absent and the message still decodes.
        QTest::newRow("null name")
            << u"message"_s << QByteArray("{'name':null,'createTime':'t'}") << false;
        QTest::newRow("nulls for optionals")
            << u"message"_s
            << QByteArray(
                   "{'name':'n','createTime':'t','sender':null,'text':null,'annotations':null}")
            << true;
        // An optional value of the wrong type refuses the whole message; it isn't dropped as null
        // would be.
        QTest::newRow("text of the wrong type")
            << u"message"_s << QByteArray("{'name':'n','createTime':'t','text':5}") << false;
        QTest::newRow("sender without name")
            << u"message"_s
            << QByteArray("{'name':'n','createTime':'t','sender':{'displayName':'A'}}") << false;
        // The failure starts three levels down, at a user without a name, and must climb through
        // the mention and the annotation up to the message.
        QTest::newRow("annotation with a bad mention")
            << u"message"_s
            << QByteArray(
                   "{'name':'n','createTime':'t','annotations':[{'userMention':{'user':{}}}]}")
            << false;
        QTest::newRow("unknown keys")
            << u"space"_s << QByteArray("{'name':'spaces/A','spaceThreadingState':'X'}") << true;
        QTest::newRow("space without name")
            << u"space"_s << QByteArray("{'displayName':'A'}") << false;
        QTest::newRow("empty spaces page") << u"spaces"_s << QByteArray("{}") << true;
        // One bad entry refuses the whole page, while a page with no list at all, as in the row
        // before, is accepted.
        QTest::newRow("spaces page with a bad space")
            << u"spaces"_s << QByteArray("{'spaces':[{}]}") << false;
        QTest::newRow("messages page, null token")
            << u"messages"_s << QByteArray("{'nextPageToken':null}") << true;
        QTest::newRow("messages not a list")
            << u"messages"_s << QByteArray("{'messages':{}}") << false;
        QTest::newRow("not an object") << u"messages"_s << QByteArray("[]") << false;
    }

    void decoding()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);

        // parse() would turn the array of the "not an object" row into {}, which a page may
        // accept, so an array is passed on as an array. Its content is dropped, as only the type
        // matters here. The replace() has already changed json, and the one inside parse() then
        // finds nothing left to do.
        QJsonValue value = QJsonDocument::fromJson(json.replace('\'', '"')).isArray()
            ? QJsonValue(QJsonArray())
            : parse(json);
        bool decoded = false;
        // Any record name other than the first three ends in the messages branch, so a new kind of
        // record needs its own branch here.
        if (record == u"message"_s)
            decoded = Message::fromJson(value).has_value();
        else if (record == u"space"_s)
            decoded = Space::fromJson(value).has_value();
        else if (record == u"spaces"_s)
            decoded = SpacesPage::fromJson(value).has_value();
        else
            decoded = MessagesPage::fromJson(value).has_value();
        QCOMPARE(decoded, decodes);
    }

    void decodesAPage()
    {
        // SOURCES_FIXTURES must be a string literal, since it is joined to the file name by the
        // compiler.
        const auto page = MessagesPage::fromJson(QJsonDocument::fromJson(
            TestFiles::contents(QStringLiteral(SOURCES_FIXTURES "/gchat-messages.json")))
                                                     .object());
        // QVERIFY leaves the function on failure, which keeps the dereferences below from touching
        // an empty page.
        QVERIFY(page);
        QCOMPARE(page->nextPageToken, u"page-2"_s);
        QCOMPARE(page->messages->size(), 2);
        const Message& first = page->messages->at(0);
        QCOMPARE(first.sender->displayName, u"Léa Martin"_s);
        QCOMPARE(first.annotations->size(), 2);
        QCOMPARE(first.annotations->at(0).userMention->user->name, u"users/7"_s);
        // An annotation without a mention stays in the list with an empty userMention, so
        // positions in the list match the JSON.
        QVERIFY(!first.annotations->at(1).userMention);
        const Message& second = page->messages->at(1);
        QVERIFY(!second.text && !second.annotations && !second.sender->displayName);
        // Encoding and decoding again gives the same records.
        QCOMPARE(MessagesPage::fromJson(page->toJson())->messages, page->messages);
        QVERIFY(mentions(first, u"users/7"_s));
    }

    void mapping_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("space");
        QTest::addColumn<QString>("me"); // empty: not known
        QTest::addColumn<QString>("title"); // empty: no notification
        QTest::addColumn<QString>("sender"); // empty: none
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("level");

        const QByteArray group = "{'name':'spaces/AAA','displayName':'Équipe','spaceType':'SPACE'}";
        const QByteArray unnamed = "{'name':'spaces/AAA','spaceType':'SPACE'}";
        const QByteArray direct
            = "{'name':'spaces/DM','displayName':'x','spaceType':'DIRECT_MESSAGE'}";
        const QByteArray fromLea
            = "{'name':'spaces/AAA/messages/1','createTime':'2024-05-01T10:20:30Z',"
              "'sender':{'name':'users/42','displayName':'Léa'},'text':'Salut'}";
        // The text passed in lands inside userMention, beside the closed user object, and must
        // bring its own leading comma. With ",'type':'ADD'" the result is
        // {'user':{...},'type':'ADD'}; with "" the mention has no type.
        auto mention = [](const QByteArray& type) {
            return QByteArray("{'name':'spaces/AAA/messages/1','createTime':'2024-05-01T10:20:30Z',"
                              "'sender':{'name':'users/42','displayName':'Léa'},'text':'@moi',"
                              "'annotations':[{'type':'USER_MENTION','userMention':{'user':{'name':"
                              "'users/7'}")
                + type + "}}]}";
        };

        QTest::newRow("group message")
            << fromLea << group << u"users/7"_s << u"Équipe"_s << u"Léa"_s << u"Salut"_s << 1;
        // The sender users/42 is also "me", so nothing is expected. An empty title makes mapping()
        // return early, and the columns after it, level 0 included, are not compared.
        QTest::newRow("own message")
            << fromLea << group << u"users/42"_s << QString() << QString() << QString() << 0;
        // Without a known "me" no message can be recognised as one's own, so the same sender now
        // gives a notification.
        QTest::newRow("own message, me unknown")
            << fromLea << direct << QString() << u"Léa"_s << u"Léa"_s << u"Salut"_s << 2;
        // In a direct message the title is the sender, even though this space has the display name
        // 'x'; the level is 2 without any mention.
        QTest::newRow("direct message")
            << fromLea << direct << u"users/7"_s << u"Léa"_s << u"Léa"_s << u"Salut"_s << 2;
        // An empty display name counts as none: the title falls back to "Google Chat" and no
        // sender is set.
        QTest::newRow("direct message, sender without display name")
            << QByteArray(
                   "{'name':'spaces/DM/messages/1','createTime':'t','sender':{'name':'users/42',"
                   "'displayName':''},'text':'Salut'}")
            << direct << u"users/7"_s << u"Google Chat"_s << QString() << u"Salut"_s << 2;
        QTest::newRow("no sender, named space")
            << QByteArray("{'name':'spaces/AAA/messages/1','createTime':'t','text':'x'}") << group
            << u"users/7"_s << u"Équipe"_s << QString() << u"x"_s << 1;
        QTest::newRow("no sender, unnamed space")
            << QByteArray("{'name':'spaces/AAA/messages/1','createTime':'t','text':'x'}") << unnamed
            << u"users/7"_s << u"Google Chat"_s << QString() << u"x"_s << 1;
        // With the two rows before, this gives the order for the title of a group message: the
        // name of the space, then the sender, then "Google Chat".
        QTest::newRow("unnamed space titled by the sender")
            << fromLea << unnamed << u"users/7"_s << u"Léa"_s << u"Léa"_s << u"Salut"_s << 1;
        QTest::newRow("blank text")
            << QByteArray("{'name':'spaces/AAA/messages/1','createTime':'t','text':'  \\n\\t \\n'}")
            << group << QString() << u"Équipe"_s << QString() << u"Nouveau message"_s << 1;
        QTest::newRow("no text") << QByteArray("{'name':'spaces/AAA/messages/1','createTime':'t'}")
                                 << group << QString() << u"Équipe"_s << QString()
                                 << u"Nouveau message"_s << 1;
        QTest::newRow("mention") << mention("") << group << u"users/7"_s << u"Équipe"_s << u"Léa"_s
                                 << u"@moi"_s << 2;
        QTest::newRow("mention typed MENTION")
            << mention(",'type':'MENTION'") << group << u"users/7"_s << u"Équipe"_s << u"Léa"_s
            << u"@moi"_s << 2;
        // The type inside the mention decides: absent or MENTION raises the level from 1 to 2, ADD
        // leaves it at 1.
        QTest::newRow("ADD is no mention") << mention(",'type':'ADD'") << group << u"users/7"_s
                                           << u"Équipe"_s << u"Léa"_s << u"@moi"_s << 1;
        QTest::newRow("mention of someone else")
            << mention("") << group << u"users/8"_s << u"Équipe"_s << u"Léa"_s << u"@moi"_s << 1;
        QTest::newRow("mention, me unknown")
            << mention("") << group << QString() << u"Équipe"_s << u"Léa"_s << u"@moi"_s << 1;
        // The mention does name users/7, but the annotation is of another type, so the level stays
        // at 1.
        QTest::newRow("other annotation type")
            << QByteArray(
                   "{'name':'spaces/AAA/messages/1','createTime':'t','text':'x','annotations':"
                   "[{'type':'SLASH_COMMAND','userMention':{'user':{'name':'users/7'}}}]}")
            << group << u"users/7"_s << u"Équipe"_s << QString() << u"x"_s << 1;
    }

    void mapping()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, space);
        QFETCH(QString, me);
        QFETCH(QString, title);
        QFETCH(QString, sender);
        QFETCH(QString, body);
        QFETCH(int, level);

        // An unknown "me" has to reach notification() as nullopt, not as an empty string, so the
        // empty column is converted here.
        const auto n = notification(decodedMessage(message), decodedSpace(space),
            me.isEmpty() ? std::nullopt : std::optional(me), mappedAt);
        if (title.isEmpty()) {
            QVERIFY(!n);
            return;
        }
        QVERIFY(n);
        QCOMPARE(n->title, title);
        // An absent sender and an empty one compare equal here, which lets the table write both as
        // QString().
        QCOMPARE(n->sender.value_or(QString()), sender);
        QCOMPARE(n->body, body);
        QCOMPARE(toInt(n->level), level);
        QCOMPARE(n->source, u"Google Chat"_s);
        QVERIFY(!n->ref && !n->tags && !n->revision);
    }

    void recordFields()
    {
        const auto n = notification(
            decodedMessage(
                "{'name':'spaces/AAA/messages/1','createTime':'2024-05-01T10:20:30.5Z'}"),
            decodedSpace("{'name':'spaces/AAA'}"), std::nullopt, mappedAt);
        // The id is the full message name behind "gchat:", while the address uses just the part of
        // the space name after "spaces/". The fraction .5 must be read as 500 ms, not 5.
        QCOMPARE(n->id, u"gchat:spaces/AAA/messages/1"_s);
        QCOMPARE(n->date, QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30, 500), QTimeZone::utc()));
        QCOMPARE(n->url, QUrl(u"https://mail.google.com/mail/u/0/#chat/space/AAA"_s));

        // 'hier' is no timestamp, yet the message still gives a notification, dated with the
        // moment passed in.
        const auto undated
            = notification(decodedMessage("{'name':'spaces/AAA/messages/1','createTime':'hier'}"),
                decodedSpace("{'name':'spaces/AAA'}"), std::nullopt, mappedAt);
        QCOMPARE(undated->date, mappedAt);
    }

    void bodyCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");

        QTest::newRow("200 stays") << QString(200, u'a') << QString(200, u'a');
        // The ellipsis counts towards the limit: 201 characters become 199 plus the ellipsis, 200
        // in all.
        QTest::newRow("201 is cut") << QString(201, u'a') << QString(199, u'a') + u'…';
        // e and a combining acute accent: two UTF-16 units, one character.
        const QString accented = u"e\u0301"_s;
        // The text has 400 UTF-16 units but 200 characters for the reader, so it stays whole. A
        // limit counted in units would cut it, and could part a letter from its accent.
        QTest::newRow("200 graphemes of two units")
            << accented.repeated(200) << accented.repeated(200);
        QTest::newRow("201 graphemes of two units")
            << accented.repeated(201) << accented.repeated(199) + u'…';
        // 203 units before trimming and 200 after; measuring first would cut a text that fits.
        QTest::newRow("trimmed before measuring")
            << u"  "_s + QString(200, u'a') + u"\n"_s << QString(200, u'a');
    }

    void bodyCut()
    {
        QFETCH(QString, text);
        QFETCH(QString, body);
        Message m { .name = u"spaces/AAA/messages/1"_s, .createTime = u"t"_s, .text = text };
        QCOMPARE(
            notification(m, Space { .name = u"spaces/AAA"_s }, std::nullopt, mappedAt)->body, body);
    }

    void spaceAddress_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("uri"); // empty: none
        QTest::addColumn<QString>("address");

        const QString web = u"https://mail.google.com/mail/u/0/#chat/space/"_s;
        QTest::newRow("own address")
            << u"spaces/AAA"_s << u"https://chat.google.com/room/AAA?cls=7"_s
            << u"https://chat.google.com/room/AAA?cls=7"_s;
        QTest::newRow("no address") << u"spaces/AAA"_s << QString() << web + u"AAA"_s;
        QTest::newRow("unparsable address")
            << u"spaces/AAA"_s << u"https://exa mple.org/"_s << web + u"AAA"_s;
        // This one parses as a URL, so a validity check alone would keep it; the scheme has to be
        // looked at too.
        QTest::newRow("not a web address")
            << u"spaces/AAA"_s << u"javascript:alert(1)"_s << web + u"AAA"_s;
        // Both occurrences go, not just the leading one: "spaces/Bspaces/C" gives "BC".
        QTest::newRow("every spaces/ removed")
            << u"spaces/Bspaces/C"_s << QString() << web + u"BC"_s;
    }

    void spaceAddress()
    {
        QFETCH(QString, name);
        QFETCH(QString, uri);
        QFETCH(QString, address);
        Space s { .name = name };
        // Left unset when the column is empty, so the row tests a missing address and not an empty
        // one.
        if (!uri.isEmpty())
            s.spaceUri = uri;
        QCOMPARE(url(s)->toString(), address);
    }

    void sortable_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("form"); // empty: none

        // The fraction is always filled up to nine digits, which gives all accepted stamps one
        // length and lets plain string comparison follow time.
        QTest::newRow("no fraction")
            << u"2024-05-01T10:20:30Z"_s << u"2024-05-01T10:20:30.000000000Z"_s;
        QTest::newRow("six digits")
            << u"2024-05-01T10:20:30.123456Z"_s << u"2024-05-01T10:20:30.123456000Z"_s;
        QTest::newRow("nine digits")
            << u"2024-05-01T10:20:30.123456789Z"_s << u"2024-05-01T10:20:30.123456789Z"_s;
        QTest::newRow("empty fraction")
            << u"2024-05-01T10:20:30.Z"_s << u"2024-05-01T10:20:30.000000000Z"_s;
        // More than nine digits are refused, not shortened, because two different stamps could
        // otherwise become equal.
        QTest::newRow("ten digits") << u"2024-05-01T10:20:30.1234567890Z"_s << QString();
        QTest::newRow("non-digit fraction") << u"2024-05-01T10:20:30.12a4Z"_s << QString();
        QTest::newRow("second dot") << u"2024-05-01T10:20:30.1.2Z"_s << QString();
        QTest::newRow("offset") << u"2024-05-01T10:20:30+02:00"_s << QString();
        QTest::newRow("too short") << u"2024-05-01T10:20Z"_s << QString();
        // Doubling the T makes the part before the dot 20 characters long where a valid one has
        // 19.
        QTest::newRow("seconds part too long")
            << u"2024-05-01T10:20:30.5Z"_s.replace(u"T"_s, u"TT"_s) << QString();
    }

    void sortable()
    {
        QFETCH(QString, stamp);
        QFETCH(QString, form);
        // The namespace is spelled out because the slot sortable() hides the function of that name
        // inside this class.
        QCOMPARE(GoogleChat::sortable(stamp).value_or(QString()), form);
    }

    void sortableOrder()
    {
        // As sent, "30Z" sorts after "30.5Z"; normalised, time order holds.
        QVERIFY(u"2024-05-01T10:20:30Z"_s > u"2024-05-01T10:20:30.5Z"_s);
        // Both forms now match up to the dot, and the first fraction digit decides: 0 against 5.
        QVERIFY(*GoogleChat::sortable(u"2024-05-01T10:20:30Z"_s)
            < *GoogleChat::sortable(u"2024-05-01T10:20:30.5Z"_s));
        QCOMPARE(*GoogleChat::sortable(u"2024-05-01T10:20:30.5Z"_s),
            *GoogleChat::sortable(u"2024-05-01T10:20:30.500Z"_s));
    }

    void datesAndFilter()
    {
        const QDateTime expected(QDate(2024, 5, 1), QTime(10, 20, 30, 123), QTimeZone::utc());
        // QDateTime holds milliseconds, so .123456789 is cut to 123 ms.
        QCOMPARE(date(u"2024-05-01T10:20:30.123456789Z"_s), expected);
        QCOMPARE(date(u"2024-05-01T10:20:30Z"_s), expected.addMSecs(-123));
        QVERIFY(!date(u"2024-13-01T10:20:30Z"_s));
        // Even a zero offset is refused: the stamp must end in Z.
        QVERIFY(!date(u"2024-05-01T10:20:30+00:00"_s));
        QCOMPARE(timestamp(expected), u"2024-05-01T10:20:30.123Z"_s);
        // The same instant, read as 12:20:30 at two hours ahead, must be written back in UTC.
        QCOMPARE(
            timestamp(expected.toTimeZone(QTimeZone(3600 * 2))), u"2024-05-01T10:20:30.123Z"_s);
        QCOMPARE(filter(u"2024-05-01T10:20:30Z"_s), u"createTime > \"2024-05-01T10:20:30Z\""_s);
    }

    void verifierAndChallenge()
    {
        const QString alphabet
            = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"_s;
        QSet<QString> seen;
        // A set keeps one copy of equal verifiers, so a single repeat among the fifty would leave
        // its size below 50.
        for (int i = 0; i < 50; ++i) {
            const QString verifier = codeVerifier();
            QCOMPARE(verifier.size(), 43);
            for (const QChar c : verifier)
                QVERIFY2(alphabet.contains(c), qPrintable(verifier));
            seen.insert(verifier);
        }
        QCOMPARE(seen.size(), 50);
        // SHA-256 in URL-safe base64 without "=", as computed by another tool.
        QCOMPARE(codeChallenge(u"dBjftJeZ4CVP-mJ92K1qUdHbPfGULx8mMO0wT-vM-hU"_s),
            u"mKABLjJlfIVzlIcu6Aw0LBD-krOPMO2TLcMD5L8fslA"_s);
        // List comparison also checks the order of the scopes.
        QCOMPARE(scopes(),
            QStringList({ u"https://www.googleapis.com/auth/chat.spaces.readonly"_s,
                u"https://www.googleapis.com/auth/chat.messages.readonly"_s, u"openid"_s }));
    }

    void userFromIDToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("user"); // empty: none

        // Builds the three dot-separated pieces of a token. The first and last are fixed, so these
        // rows differ in the payload alone, which is encoded without "=" padding.
        auto token = [](const QByteArray& payload) {
            return u"eyJhbGciOiJSUzI1NiJ9."_s
                + QString::fromLatin1(payload.toBase64(
                    QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
                + u".c2lnbmF0dXJl"_s;
        };
        QTest::newRow("sub") << token("{\"sub\":\"1234\",\"email\":\"a@b.fr\"}") << u"users/1234"_s;
        // "?" and ">" encode to characters that differ between the two base64 alphabets.
        QTest::newRow("URL-safe characters")
            << token("{\"sub\":\"a?b>c?d>\"}") << u"users/a?b>c?d>"_s;
        // section(u'.', 0, 1) keeps the first two pieces; the user comes from the second, so the
        // result is the same as with three.
        QTest::newRow("no signature piece")
            << token("{\"sub\":\"1\"}").section(u'.', 0, 1) << u"users/1"_s;
        QTest::newRow("no sub") << token("{\"email\":\"a@b.fr\"}") << QString();
        QTest::newRow("empty sub") << token("{\"sub\":\"\"}") << QString();
        // A number is not turned into text: no "users/12" comes out.
        QTest::newRow("sub not text") << token("{\"sub\":12}") << QString();
        QTest::newRow("not JSON") << token("sub=1") << QString();
        QTest::newRow("array") << token("[\"sub\"]") << QString();
        QTest::newRow("one piece") << u"eyJzdWIiOiIxIn0"_s << QString();
        QTest::newRow("bad base64") << u"a.!!!.b"_s << QString();
    }

    void userFromIDToken()
    {
        QFETCH(QString, token);
        QFETCH(QString, user);
        // The fetched variable user hides the function, hence the qualified call.
        QCOMPARE(GoogleChat::user(token).value_or(QString()), user);
    }
};

// The .moc include after this line is needed because a Q_OBJECT class declared in a .cpp file has
// its meta-object code compiled along with it.
TAVIO_TEST(GoogleChatTest)
#include "GoogleChatTest.moc"
