#include "Sources/Ntfy.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// JSON written with single quotes, which moc cannot misread.
QByteArray j(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

const QByteArray base = j("'id':'m1','time':1700000000,'event':'message','topic':'alertes'");

QByteArray object(const QByteArray& keys)
{
    return "{" + keys + "}";
}

NtfyMessage minimal()
{
    return NtfyMessage {
        .id = u"m1"_s, .time = 1700000000, .event = u"message"_s, .topic = u"alertes"_s
    };
}
} // namespace

class NtfyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("kind"); // empty: unreadable

        QTest::newRow("message") << object(base) << u"message"_s;
        QTest::newRow("keepalive")
            << object(j("'id':'k','time':1,'event':'keepalive','topic':'t'")) << u"keepalive"_s;
        QTest::newRow("keepalive without topic")
            << object(j("'id':'k','time':1,'event':'keepalive'")) << QString();
        QTest::newRow("open") << object(j("'id':'o','time':5,'event':'open','topic':'t'"))
                              << u"open"_s;
        QTest::newRow("capital Message is another event")
            << object(j("'id':'k','time':1,'event':'Message','topic':'t'")) << u"other"_s;
        QTest::newRow("poll_request")
            << object(j("'id':'k','time':1,'event':'poll_request','topic':'t'")) << u"other"_s;
        QTest::newRow("null tags")
            << object(base + j(",'tags':null,'priority':null")) << u"message"_s;
        QTest::newRow("unknown keys ignored")
            << object(base + j(",'expires':12,'attachment':{}")) << u"message"_s;
        QTest::newRow("missing id")
            << object(j("'time':1,'event':'message','topic':'t'")) << QString();
        QTest::newRow("null id") << object(j("'id':null,'time':1,'event':'message','topic':'t'"))
                                 << QString();
        QTest::newRow("missing time")
            << object(j("'id':'a','event':'message','topic':'t'")) << QString();
        QTest::newRow("missing event") << object(j("'id':'a','time':1,'topic':'t'")) << QString();
        QTest::newRow("time as text")
            << object(j("'id':'a','time':'1','event':'message','topic':'t'")) << QString();
        QTest::newRow("fractional time")
            << object(j("'id':'a','time':1.5,'event':'message','topic':'t'")) << QString();
        QTest::newRow("id as number")
            << object(j("'id':7,'time':1,'event':'message','topic':'t'")) << QString();
        QTest::newRow("priority as text") << object(base + j(",'priority':'5'")) << QString();
        QTest::newRow("fractional priority") << object(base + j(",'priority':4.5")) << QString();
        QTest::newRow("tags not a list") << object(base + j(",'tags':'a'")) << QString();
        QTest::newRow("tag not text") << object(base + j(",'tags':['a',3]")) << QString();
        QTest::newRow("title as bool") << object(base + j(",'title':true")) << QString();
        QTest::newRow("click as object") << object(base + j(",'click':{}")) << QString();
        QTest::newRow("sequence id as number") << object(base + j(",'sequence_id':3")) << QString();
        QTest::newRow("not JSON") << QByteArray("{\"id\":") << QString();
        QTest::newRow("array") << QByteArray("[1]") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }

    void parse()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, kind);
        const auto event = Ntfy::parse(line);
        QCOMPARE(event ? toString(event->kind) : QString(), kind);
    }

    void parsePayloads()
    {
        QVERIFY(Ntfy::parse(object(j("'id':'o','time':5,'event':'open','topic':'t'")))
            == NtfyEvent::opened(5));
        QVERIFY(Ntfy::parse(object(j("'id':'o','time':5,'event':'Message','topic':'t'")))
            == NtfyEvent::other(u"Message"_s));

        const auto full = Ntfy::parse(object(base
            + j(",'message':'corps','title':'Titre','tags':['a:b'],'priority':5,'click':'https://"
                "x.fr','sequence_id':'s1'")));
        NtfyMessage expected = minimal();
        expected.message = u"corps"_s;
        expected.title = u"Titre"_s;
        expected.tags = QStringList { u"a:b"_s };
        expected.priority = 5;
        expected.click = u"https://x.fr"_s;
        expected.sequence_id = u"s1"_s;
        QVERIFY(full == NtfyEvent::ofMessage(expected));

        const auto nullTags = Ntfy::parse(object(base + j(",'tags':null")));
        QVERIFY(nullTags && nullTags->message && !nullTags->message->tags);

        // Written back, the object reads the same and leaves absent keys out.
        const QByteArray written = JsonWriter::write(expected.toJson());
        QVERIFY(Ntfy::parse(written) == NtfyEvent::ofMessage(expected));
        QCOMPARE(JsonWriter::write(minimal().toJson()), object(base));
    }

    void level_data()
    {
        QTest::addColumn<std::optional<qint64>>("priority");
        QTest::addColumn<int>("level");
        QTest::newRow("absent") << std::optional<qint64>() << int(Level::glance);
        QTest::newRow("-3") << std::optional<qint64>(-3) << int(Level::dot);
        QTest::newRow("0") << std::optional<qint64>(0) << int(Level::dot);
        QTest::newRow("2") << std::optional<qint64>(2) << int(Level::dot);
        QTest::newRow("3") << std::optional<qint64>(3) << int(Level::glance);
        QTest::newRow("4") << std::optional<qint64>(4) << int(Level::glance);
        QTest::newRow("5") << std::optional<qint64>(5) << int(Level::interrupt);
        QTest::newRow("7") << std::optional<qint64>(7) << int(Level::interrupt);
    }

    void level()
    {
        QFETCH(std::optional<qint64>, priority);
        QFETCH(int, level);
        QCOMPARE(int(Ntfy::level(priority)), level);
    }

    void notificationMapsEveryField()
    {
        NtfyMessage message = minimal();
        message.sequence_id = u"s1"_s;
        message.message = u"Disque à 95 %"_s;
        message.title = u"Disque plein"_s;
        message.priority = 5;
        message.tags = QStringList { u"ev:vps.alert"_s, u"ref:nope"_s, u"ref:vun:ticket/12"_s,
            u"ref:vun:note/3"_s };
        message.click = u"https://status.vun.fr/x"_s;

        const TavioNotification n = Ntfy::notification(message);
        QCOMPARE(n.id, u"ntfy:s1"_s);
        QCOMPARE(n.revision, std::optional<QString>(u"m1"_s));
        QCOMPARE(n.source, u"Alertes"_s);
        QVERIFY(!n.sender);
        QCOMPARE(n.title, u"Disque plein"_s);
        QCOMPARE(n.body, u"Disque à 95 %"_s);
        QVERIFY(n.level == Level::interrupt);
        QCOMPARE(n.url, std::optional<QUrl>(QUrl(u"https://status.vun.fr/x"_s)));
        QCOMPARE(n.date, QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()));
        QVERIFY(n.ref == VunRef::make(VunRef::Kind::ticket, u"12"_s));
        QCOMPARE(n.tags, message.tags);

        const TavioNotification bare = Ntfy::notification(minimal());
        QCOMPARE(bare.id, u"ntfy:m1"_s);
        QCOMPARE(bare.title, u"alertes"_s); // neither title nor body: the topic
        QCOMPARE(bare.body, QString());
        QVERIFY(!bare.tags && !bare.ref && !bare.url);
        QVERIFY(bare.level == Level::glance);

        NtfyMessage bodyOnly = minimal();
        bodyOnly.message = u"texte"_s;
        QCOMPARE(Ntfy::notification(bodyOnly).title, QString());

        NtfyMessage badRefs = minimal();
        badRefs.tags = QStringList { u"ref:nope"_s, u"x:vun:note/1"_s };
        QVERIFY(!Ntfy::notification(badRefs).ref);
    }

    void click_data()
    {
        QTest::addColumn<QString>("click");
        QTest::addColumn<bool>("kept");
        QTest::newRow("https") << u"https://vun.fr/a?b=c"_s << true;
        QTest::newRow("http") << u"http://10.0.0.2:8080/x"_s << true;
        QTest::newRow("upper-case scheme") << u"HTTPS://vun.fr"_s << true;
        QTest::newRow("family open link") << u"garno://open?ref=vun:invoice/F-12"_s << true;
        QTest::newRow("vun reference") << u"vun:ticket/12"_s << true;
        QTest::newRow("family link, bad reference")
            << u"garno://open?ref=vun:invoice/.."_s << false;
        QTest::newRow("tavio scheme") << u"tavio://settings"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("http without host") << u"http:relative"_s << false;
        QTest::newRow("relative") << u"/path"_s << false;
        QTest::newRow("does not parse") << u"https://exa mple.com:x"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void click()
    {
        QFETCH(QString, click);
        QFETCH(bool, kept);
        NtfyMessage message = minimal();
        message.click = click;
        const auto url = Ntfy::notification(message).url;
        QCOMPARE(url.has_value(), kept);
        if (kept)
            QCOMPARE(*url, QUrl(click));
    }

    void sourceName_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("name");
        QTest::newRow("zulk") << u"zulk"_s << u"Ruddo"_s;
        QTest::newRow("ZULK") << u"ZULK"_s << u"Ruddo"_s;
        QTest::newRow("hub") << u"hub"_s << u"Orbeline"_s;
        QTest::newRow("Orbeline") << u"OrBeline"_s << u"Orbeline"_s;
        QTest::newRow("alertes") << u"alertes"_s << u"Alertes"_s;
        QTest::newRow("rest kept as received") << u"eTAT-ops"_s << u"ETAT-ops"_s;
        QTest::newRow("accented first letter") << u"été"_s << u"Été"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void sourceName()
    {
        QFETCH(QString, topic);
        QFETCH(QString, name);
        QCOMPARE(Ntfy::sourceName(topic), name);
    }

    void since_data()
    {
        QTest::addColumn<std::optional<QString>>("id");
        QTest::addColumn<std::optional<qint64>>("time");
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<std::optional<QString>>("since");
        const std::optional<QString> none;
        const std::optional<QString> id(u"m9"_s);
        QTest::newRow("no time, an id") << id << std::optional<qint64>() << qint64(0) << none;
        QTest::newRow("fresh id") << id << std::optional<qint64>(1) << qint64(60'000) << id;
        QTest::newRow("exactly the window")
            << id << std::optional<qint64>(1) << qint64(43'200'000) << id;
        QTest::newRow("a millisecond past") << id << std::optional<qint64>(1) << qint64(43'200'001)
                                            << std::optional<QString>(u"all"_s);
        QTest::newRow("a second past") << id << std::optional<qint64>(1) << qint64(43'201'000)
                                       << std::optional<QString>(u"all"_s);
        QTest::newRow("time only") << none << std::optional<qint64>(1) << qint64(43'200'000)
                                   << std::optional<QString>(u"1"_s);
        QTest::newRow("time in the future")
            << none << std::optional<qint64>(1) << qint64(-5000) << std::optional<QString>(u"1"_s);
    }

    void since()
    {
        QFETCH(std::optional<QString>, id);
        QFETCH(std::optional<qint64>, time);
        QFETCH(qint64, ageMs);
        QFETCH(std::optional<QString>, since);
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1000 + ageMs, QTimeZone::utc());
        QCOMPARE(Ntfy::since(id, time, now), since);
    }

    void streamURL_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("topics");
        QTest::addColumn<std::optional<QString>>("since");
        QTest::addColumn<QString>("url"); // empty: none

        const std::optional<QString> none;
        QTest::newRow("two topics, all")
            << u"https://ntfy.vun.fr"_s << QStringList { u"alertes"_s, u"ops"_s }
            << std::optional<QString>(u"all"_s)
            << u"https://ntfy.vun.fr/alertes,ops/json?since=all"_s;
        QTest::newRow("no since") << u"https://ntfy.vun.fr/"_s << QStringList { u"ops"_s } << none
                                  << u"https://ntfy.vun.fr/ops/json"_s;
        QTest::newRow("one slash removed of two")
            << u"https://ntfy.vun.fr//"_s << QStringList { u"ops"_s } << none
            << u"https://ntfy.vun.fr//ops/json"_s;
        QTest::newRow("server with a path and port")
            << u"http://127.0.0.1:8080/ntfy"_s << QStringList { u"A_b-9"_s }
            << std::optional<QString>(u"1700"_s)
            << u"http://127.0.0.1:8080/ntfy/A_b-9/json?since=1700"_s;
        QTest::newRow("since is encoded")
            << u"https://n.fr"_s << QStringList { u"ops"_s } << std::optional<QString>(u"a&b=c"_s)
            << u"https://n.fr/ops/json?since=a%26b%3Dc"_s;
        QTest::newRow("no topics") << u"https://n.fr"_s << QStringList {} << none << QString();
        QTest::newRow("only unencodable topics")
            << u"https://n.fr"_s << QStringList { u"a/b"_s, QString() } << none << QString();
        QTest::newRow("server does not parse")
            << u"https://exa mple.com:x"_s << QStringList { u"ops"_s } << none << QString();
    }

    void streamURL()
    {
        QFETCH(QString, server);
        QFETCH(QStringList, topics);
        QFETCH(std::optional<QString>, since);
        QFETCH(QString, url);
        const auto result = Ntfy::streamURL(server, topics, since);
        QCOMPARE(result ? result->toString(QUrl::FullyEncoded) : QString(), url);
    }

    void topics_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<bool>("kept");
        QTest::newRow("letters, digits, _ and -") << u"Ops_2-b"_s << true;
        QTest::newRow("64 characters") << QString(64, u'a') << true;
        QTest::newRow("65 characters") << QString(65, u'a') << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("slash") << u"ops/../x"_s << false;
        QTest::newRow("comma adds a topic") << u"ops,secret"_s << false;
        QTest::newRow("query") << u"ops?since=all"_s << false;
        QTest::newRow("fragment") << u"ops#x"_s << false;
        QTest::newRow("percent") << u"ops%2Fx"_s << false;
        QTest::newRow("space") << u"a b"_s << false;
        QTest::newRow("accented") << u"été"_s << false;
        QTest::newRow("dot") << u"a.b"_s << false;
    }

    void topics()
    {
        QFETCH(QString, topic);
        QFETCH(bool, kept);
        const auto url
            = Ntfy::streamURL(u"https://n.fr"_s, { u"ops"_s, topic, u"z"_s }, std::nullopt);
        QVERIFY(url);
        const QString expected = kept ? u"/ops,%1,z/json"_s.arg(topic) : u"/ops,z/json"_s;
        QCOMPARE(url->path(QUrl::FullyEncoded), expected);
    }

    void cursorDictionary()
    {
        const NtfyCursor both { u"m1"_s, 17 };
        QCOMPARE(NtfyCursor::from(both.dictionary()), both);
        const NtfyCursor timeOnly { std::nullopt, 17 };
        QCOMPARE(timeOnly.dictionary(), (QVariantMap { { u"time"_s, 17LL } }));
        const QVariantMap wrong { { u"id"_s, 5LL }, { u"time"_s, u"17"_s } };
        QCOMPARE(NtfyCursor::from(wrong), NtfyCursor {});
        QCOMPARE(NtfyCursor::from(QVariantMap { { u"time"_s, 1.5 } }), NtfyCursor {});
    }
};

TAVIO_TEST(NtfyTest)
#include "NtfyTest.moc"
