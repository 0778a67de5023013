#include "Sources/Phone.h"
#include "Base/BuildSettings.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
QByteArray j(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

QDateTime utc(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODate).toUTC();
}

TavioNotification note(const QString& id, Level level, const QDateTime& date,
    const QString& source = u"s"_s, std::optional<QUrl> url = std::nullopt)
{
    return TavioNotification { .id = id,
        .source = source,
        .title = {},
        .body = {},
        .level = level,
        .url = std::move(url),
        .date = date };
}
} // namespace

class PhoneTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pollURL_data()
    {
        QTest::addColumn<std::optional<QString>>("since");
        QTest::addColumn<std::optional<QString>>("id");
        QTest::addColumn<QString>("url");
        const std::optional<QString> none;
        QTest::newRow("poll only") << none << none << u"https://n.fr/ops,a/json?poll=1"_s;
        QTest::newRow("poll, since, id")
            << std::optional<QString>(u"all"_s) << std::optional<QString>(u"m1"_s)
            << u"https://n.fr/ops,a/json?poll=1&since=all&id=m1"_s;
        QTest::newRow("id only, encoded") << none << std::optional<QString>(u"a&b"_s)
                                          << u"https://n.fr/ops,a/json?poll=1&id=a%26b"_s;
    }

    void pollURL()
    {
        QFETCH(std::optional<QString>, since);
        QFETCH(std::optional<QString>, id);
        QFETCH(QString, url);
        const auto result
            = Ntfy::pollURL(u"https://n.fr/"_s, { u"ops"_s, u"a"_s, u"b/c"_s }, since, id);
        QVERIFY(result);
        QCOMPARE(result->toString(QUrl::FullyEncoded), url);
        QVERIFY(!Ntfy::pollURL(u"https://n.fr"_s, { u"a,b"_s }, since, id));
    }

    void messagesOfAReply()
    {
        const QByteArray body
            = j("{'id':'1','time':1,'event':'open','topic':'t'}\r\n\r\n"
                "{'id':'a','time':2,'event':'message','topic':'t','title':'A'}\r\n"
                "{'id':'k','time':3,'event':'keepalive','topic':'t'}\n"
                "garbage\xff\n\n"
                "{'id':'b','time':4,'event':'message','topic':'t'}\x0b"
                "{'id':'c','time':5,'event':'message','topic':'t'}")
            + u"\u2028"_s.toUtf8() + j("{'id':'d','time':6,'event':'message','topic':'t'}");
        QStringList ids;
        for (const auto& message : Ntfy::messages(body))
            ids.append(message.id);
        QCOMPARE(ids, (QStringList { u"a"_s, u"b"_s, u"c"_s, u"d"_s }));
        QVERIFY(Ntfy::messages({}).isEmpty());
    }

    void pushBodies()
    {
        QCOMPARE(Push::hex(QByteArray("\x0a\xff", 2)), u"0aff"_s);
        QCOMPARE(Push::devicesURL(),
            QUrl(u"https://%1/push/v1/devices"_s.arg(QLatin1String(BuildSettings::pushHost))));
        QCOMPARE(Push::bundleID(), QString::fromLatin1(BuildSettings::phoneBundleID));
        QCOMPARE(Push::registration(QByteArray("\x0a\xff", 2), { u"ops"_s, u"alertes"_s }, true),
            "{\"bundleId\":\"" + QByteArray(BuildSettings::phoneBundleID)
                + "\",\"deviceToken\":\"0aff\",\"environment\":\"development\",\"topics\":[\"ops\","
                  "\"alertes\"]}");
        QVERIFY(Push::registration("\x01", {}, false)
                    .contains("\"environment\":\"production\",\"topics\":[]"));
        QCOMPARE(Push::unregistration("\x01\x02"), "{\"deviceToken\":\"0102\"}"_ba);
    }

    void pushTarget_data()
    {
        QTest::addColumn<QVariant>("tavio");
        QTest::addColumn<bool>("accepted");
        auto entry = [](const QVariant& topic, const QVariant& id) {
            return QVariant(QVariantMap { { u"topic"_s, topic }, { u"id"_s, id } });
        };
        QTest::newRow("plain") << entry(u"ops"_s, u"Ab_9-x"_s) << true;
        QTest::newRow("64 characters") << entry(QString(64, u'a'), u"m"_s) << true;
        QTest::newRow("65 characters") << entry(QString(65, u'a'), u"m"_s) << false;
        QTest::newRow("accented topic") << entry(u"opé"_s, u"m"_s) << false;
        QTest::newRow("slash in id") << entry(u"ops"_s, u"../m"_s) << false;
        QTest::newRow("empty id") << entry(u"ops"_s, QString()) << false;
        QTest::newRow("id as number") << entry(u"ops"_s, 12) << false;
        QTest::newRow("missing id") << QVariant(QVariantMap { { u"topic"_s, u"ops"_s } }) << false;
        QTest::newRow("hash") << QVariant(
            QVariantHash { { u"topic"_s, u"ops"_s }, { u"id"_s, u"m"_s } })
                              << true;
        QTest::newRow("not a dictionary") << QVariant(u"ops"_s) << false;
        QTest::newRow("absent") << QVariant() << false;
    }

    void pushTarget()
    {
        QFETCH(QVariant, tavio);
        QFETCH(bool, accepted);
        QVariantMap userInfo { { u"aps"_s, QVariantMap {} } };
        if (tavio.isValid())
            userInfo.insert(u"tavio"_s, tavio);
        const auto target = Push::target(userInfo);
        QCOMPARE(target.has_value(), accepted);
        if (accepted)
            QCOMPARE(*target,
                (QPair<QString, QString>(tavio.toMap().value(u"topic"_s).toString(),
                    tavio.toMap().value(u"id"_s).toString())));
    }

    void face()
    {
        const TestClock clock;
        const QDateTime now = clock.now();
        Inbox inbox;
        inbox.items = { note(u"old"_s, Level::interrupt, now.addSecs(-604801)),
            note(u"read"_s, Level::interrupt, now), note(u"g"_s, Level::glance, now) };
        inbox.unread = { u"old"_s, u"g"_s };
        // An interrupt read, or older than seven days, no longer alerts.
        QCOMPARE(toString(faceState(inbox, true, clock)), u"sleep"_s);
        QCOMPARE(toString(faceState(inbox, false, clock)), u"idle"_s);
        inbox.items.append(note(u"i"_s, Level::interrupt, now.addSecs(-604800)));
        inbox.unread.insert(u"i"_s);
        QCOMPARE(toString(faceState(inbox, true, clock)), u"alert"_s);
        QVERIFY(fromString<Face>(u"sleep"_s) == Face::sleep);
        QVERIFY(!fromString<Face>(u"Sleep"_s));
    }

    void webTarget()
    {
        SourcesConfig config;
        config.apps = QMap<QString, QString> { { u"ops"_s, u"https://status.vun.fr/"_s },
            { u"chat"_s, u"Quennel"_s } };
        const QDateTime now = TestClock::defaultStart();
        const auto own = QUrl(u"HTTPS://vun.fr/a"_s);
        QCOMPARE(::webTarget(config, note(u"a"_s, Level::glance, now, u"Ops"_s, own)),
            std::optional<QUrl>(own));
        // An http address is passed over for the source's web opener.
        QCOMPARE(::webTarget(config,
                     note(u"b"_s, Level::glance, now, u"Ops"_s, QUrl(u"http://vun.fr/b"_s))),
            std::optional<QUrl>(QUrl(u"https://status.vun.fr/"_s)));
        QCOMPARE(::webTarget(config, note(u"c"_s, Level::glance, now, u"Chat"_s)),
            std::optional<QUrl>());
        QCOMPARE(::webTarget(config, note(u"d"_s, Level::glance, now, u"Inconnu"_s)),
            std::optional<QUrl>());
    }

    void nextChange_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("after"); // local time in Paris, with its offset
        QTest::addColumn<QString>("next"); // empty: none

        QTest::newRow("22-7 at 23:30")
            << 22 << 7 << u"2025-06-02T23:30:00+02:00"_s << u"2025-06-03T07:00:00+02:00"_s;
        QTest::newRow("22-7 at 06:00")
            << 22 << 7 << u"2025-06-02T06:00:00+02:00"_s << u"2025-06-02T07:00:00+02:00"_s;
        QTest::newRow("22-7 at 12:00")
            << 22 << 7 << u"2025-06-02T12:00:00+02:00"_s << u"2025-06-02T22:00:00+02:00"_s;
        QTest::newRow("22-7 at 22:00 sharp")
            << 22 << 7 << u"2025-06-02T22:00:00+02:00"_s << u"2025-06-03T07:00:00+02:00"_s;
        QTest::newRow("9-17 at 17:00")
            << 9 << 17 << u"2025-06-02T17:00:00+02:00"_s << u"2025-06-03T09:00:00+02:00"_s;
        QTest::newRow("9-17 at 10:15")
            << 9 << 17 << u"2025-06-02T10:15:00+02:00"_s << u"2025-06-02T17:00:00+02:00"_s;
        QTest::newRow("9-9 is empty") << 9 << 9 << u"2025-06-02T10:00:00+02:00"_s << QString();
        // 30 March 2025: 02:00 CET jumps to 03:00 CEST; the skipped hour gives the jump's end.
        QTest::newRow("skipped 02:00")
            << 2 << 7 << u"2025-03-30T01:30:00+01:00"_s << u"2025-03-30T03:00:00+02:00"_s;
        QTest::newRow("across the jump")
            << 23 << 7 << u"2025-03-30T01:30:00+01:00"_s << u"2025-03-30T07:00:00+02:00"_s;
        QTest::newRow("03:00 right after the jump")
            << 3 << 8 << u"2025-03-30T01:59:00+01:00"_s << u"2025-03-30T03:00:00+02:00"_s;
        // 26 October 2025: 03:00 CEST goes back to 02:00 CET; 02:00 occurs twice.
        QTest::newRow("repeated 02:00, first one")
            << 2 << 6 << u"2025-10-26T01:30:00+02:00"_s << u"2025-10-26T02:00:00+02:00"_s;
        QTest::newRow("inside the repeated hour, first pass")
            << 1 << 2 << u"2025-10-26T02:30:00+02:00"_s << u"2025-10-27T01:00:00+01:00"_s;
        QTest::newRow("second 02:00 is not the first")
            << 0 << 2 << u"2025-10-26T01:59:00+02:00"_s << u"2025-10-26T02:00:00+02:00"_s;
        QTest::newRow("end after the fall back")
            << 22 << 7 << u"2025-10-26T02:30:00+01:00"_s << u"2025-10-26T07:00:00+01:00"_s;
        QTest::newRow("the day is 25 hours long")
            << 0 << 23 << u"2025-10-26T00:30:00+02:00"_s << u"2025-10-26T23:00:00+01:00"_s;
    }

    void nextChange()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, after);
        QFETCH(QString, next);
        const Calendar paris { QTimeZone("Europe/Paris") };
        QVERIFY(paris.zone.isValid());
        const auto result = ::nextChange(QuietHours { start, end }, utc(after), paris);
        if (next.isEmpty()) {
            QVERIFY(!result);
            return;
        }
        QVERIFY(result);
        QCOMPARE(result->toUTC(), utc(next));
    }

    void keyboardArgument_data()
    {
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<std::optional<QString>>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("deleted");
        const std::optional<QString> none;
        QTest::newRow("selection") << std::optional<QString>(u"  mot\n"_s)
                                   << std::optional<QString>(u"x"_s) << u"mot"_s << 0;
        QTest::newRow("blank selection falls back")
            << std::optional<QString>(u"   "_s) << std::optional<QString>(u"a\n  rdv demain \t"_s)
            << u"rdv demain"_s << 14;
        QTest::newRow("last line counts characters")
            << none << std::optional<QString>(u"x\né👍🏽"_s) << u"é👍🏽"_s << 2;
        QTest::newRow("ends with a line break")
            << none << std::optional<QString>(u"texte\n"_s) << QString() << 0;
        QTest::newRow("only blanks") << none << std::optional<QString>(u"\t "_s) << QString() << 0;
        QTest::newRow("nothing") << none << none << QString() << 0;
    }

    void keyboardArgument()
    {
        QFETCH(std::optional<QString>, selected);
        QFETCH(std::optional<QString>, before);
        QFETCH(QString, text);
        QFETCH(int, deleted);
        QCOMPARE(::keyboardArgument(selected, before), (QPair<QString, int>(text, deleted)));
    }

    void callBackURL_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url"); // empty: none
        QTest::newRow("plus and 11 digits in groups")
            << u"Rappelle Léa au +33 6 12 34 56 78"_s << u"tel:+33612345678"_s;
        QTest::newRow("dots, last match wins")
            << u"01.02.03.04.05 ou 06-11-22-33-44"_s << u"tel:0611223344"_s;
        QTest::newRow("last match has 8 digits") << u"0612345678 puis 1234 5678"_s << QString();
        QTest::newRow("16 digits") << u"1234567890123456"_s << QString();
        QTest::newRow("15 digits") << u"123456789012345"_s << u"tel:123456789012345"_s;
        QTest::newRow("no number") << u"rien"_s << QString();
    }

    void callBackURL()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        const auto result = ::callBackURL(text);
        QCOMPARE(result ? result->toString() : QString(), url);
    }
};

TAVIO_TEST(PhoneTest)
#include "PhoneTest.moc"
