#include "Notifications/TavioNotification.h"

#include "Base/Json.h"

#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

namespace {

QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

// JSON fixtures are written with single quotes, which keeps them readable.
QByteArray q(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

QStringList list(std::initializer_list<const char*> items)
{
    QStringList result;
    for (const char* item : items)
        result << QString::fromUtf8(item);
    return result;
}

// A record with the five optional fields absent.
TavioNotification minimal()
{
    return TavioNotification {
        .id = QStringLiteral("ntfy:1234"),
        .source = QStringLiteral("ops"),
        .title = QStringLiteral("Disque plein"),
        .body = QStringLiteral("« srv-2 » à 98 %"),
        .level = Level::glance,
        .date = utc(2026, 3, 14, 9, 5),
    };
}

TavioNotification full()
{
    TavioNotification record = minimal();
    record.sender = QStringLiteral("Vigilo");
    record.url = QUrl(QStringLiteral("https://example.org/alertes?id=7&x=a%20b"));
    record.ref = VunRef::parse(QStringLiteral("vun:ticket/T-9"));
    record.tags = list({ "ev:disk.full", "app:nyra" });
    record.revision = QStringLiteral("r2");
    return record;
}

std::optional<TavioNotification> decode(const QByteArray& json, QString* error = nullptr)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", json.constData());
    return TavioNotification::fromJson(
        doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), error);
}

// The minimal record's JSON with one key replaced, added (value given) or removed (value empty).
QByteArray withKey(const char* key, const QByteArray& value)
{
    QJsonObject object = QJsonDocument::fromJson(JsonWriter::write(minimal().toJson())).object();
    object.remove(QLatin1String(key));
    QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (!value.isEmpty())
        json.insert(1, "\"" + QByteArray(key) + "\":" + value + ",");
    return json;
}

} // namespace

class TavioNotificationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void levelsFromIntegers_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("expected"); // -1: no level
        QTest::newRow("muted") << qint64(0) << 0;
        QTest::newRow("dot") << qint64(1) << 1;
        QTest::newRow("glance") << qint64(2) << 2;
        QTest::newRow("interrupt") << qint64(3) << 3;
        QTest::newRow("four") << qint64(4) << -1;
        QTest::newRow("minus one") << qint64(-1) << -1;
        QTest::newRow("wraps to 2 as int") << (qint64(1) << 32) + 2 << -1;
    }

    void levelsFromIntegers()
    {
        QFETCH(qint64, value);
        QFETCH(int, expected);
        const auto level = levelFromInt(value);
        QCOMPARE(level ? toInt(*level) : -1, expected);
    }

    void levelsAreOrdered()
    {
        const QList<Level> levels = allLevels();
        QCOMPARE(levels.size(), 4);
        for (int i = 0; i < levels.size(); ++i)
            QCOMPARE(toInt(levels[i]), i);
        QVERIFY(Level::muted < Level::dot && Level::dot < Level::glance
            && Level::glance < Level::interrupt);
        QVERIFY(Level::interrupt >= Level::glance);
    }

    void tags_data()
    {
        QTest::addColumn<std::optional<QStringList>>("tags");
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("expected");
        using Tags = std::optional<QStringList>;
        using Value = std::optional<QString>;
        QTest::newRow("longer key first, first match wins")
            << Tags(list({ "evx:a", "ev:first", "ev:second" })) << "ev"
            << Value(QStringLiteral("first"));
        QTest::newRow("key and colon alone")
            << Tags(list({ "ev:" })) << "ev" << Value(QStringLiteral(""));
        QTest::newRow("tags absent") << Tags() << "ev" << Value();
        QTest::newRow("entries without colon")
            << Tags(list({ "ev", "evx", "app:x" })) << "ev" << Value();
        QTest::newRow("case-sensitive key") << Tags(list({ "EV:x", "Ev:y" })) << "ev" << Value();
        QTest::newRow("value keeps its colons")
            << Tags(list({ "ref:vun:note/42" })) << "ref" << Value(QStringLiteral("vun:note/42"));
        QTest::newRow("empty key") << Tags(list({ ":x" })) << "" << Value(QStringLiteral("x"));
        QTest::newRow("accented key")
            << Tags(list({ "clé:été" })) << QStringLiteral("clé") << Value(QStringLiteral("été"));
        QTest::newRow("combining mark on the colon")
            << Tags(list({ "ev:\u0301x", "ev:ok" })) << "ev" << Value(QStringLiteral("ok"));
        QTest::newRow("emoji value")
            << Tags(list({ "app:👍🏽!" })) << "app" << Value(QStringLiteral("👍🏽!"));
    }

    void tags()
    {
        QFETCH(std::optional<QStringList>, tags);
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, expected);
        TavioNotification record = minimal();
        record.tags = tags;
        const auto value = record.tag(key);
        QCOMPARE(bool(value), bool(expected));
        if (expected)
            QCOMPARE(*value, *expected);
    }

    void events_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<std::optional<QString>>("expected");
        using Value = std::optional<QString>;
        QTest::newRow("ruddo prefix")
            << list({ "ev:ruddo-task.completed" }) << Value(QStringLiteral("zulk-task.completed"));
        QTest::newRow("zulk prefix")
            << list({ "ev:zulk-task.completed" }) << Value(QStringLiteral("zulk-task.completed"));
        QTest::newRow("capitalised")
            << list({ "ev:Ruddo-task.completed" }) << Value(QStringLiteral("Ruddo-task.completed"));
        QTest::newRow("prefix alone") << list({ "ev:ruddo-" }) << Value(QStringLiteral("zulk-"));
        QTest::newRow("not at the start")
            << list({ "ev:x-ruddo-a" }) << Value(QStringLiteral("x-ruddo-a"));
        QTest::newRow("other event")
            << list({ "ev:disk.full" }) << Value(QStringLiteral("disk.full"));
        QTest::newRow("first ev tag")
            << list({ "app:x", "ev:ruddo-a", "ev:b" }) << Value(QStringLiteral("zulk-a"));
        QTest::newRow("no ev tag") << list({ "app:x", "evt:y" }) << Value();
    }

    void events()
    {
        QFETCH(QStringList, tags);
        QFETCH(std::optional<QString>, expected);
        TavioNotification record = minimal();
        record.tags = tags;
        QCOMPARE(record.event(), expected);
        record.tags.reset();
        QVERIFY(!record.event());
    }

    void equalityComparesEveryField()
    {
        const TavioNotification base = full();
        QCOMPARE(base, full());
        QList<TavioNotification> variants(11, base);
        variants[0].id += u'x';
        variants[1].source += u'x';
        variants[2].sender.reset();
        variants[3].title += u'x';
        variants[4].body += u'x';
        variants[5].level = Level::interrupt;
        variants[6].url = QUrl(QStringLiteral("https://example.org/"));
        variants[7].date = base.date.addSecs(1);
        variants[8].ref = VunRef::parse(QStringLiteral("vun:ticket/T-10"));
        variants[9].tags->append(QStringLiteral("run:1"));
        variants[10].revision = QStringLiteral("r3");
        for (int i = 0; i < variants.size(); ++i)
            QVERIFY2(!(variants[i] == base), qPrintable(QString::number(i)));
    }

    void jsonKeysInFieldOrder()
    {
        QCOMPARE(JsonWriter::write(full().toJson()),
            q("{'id':'ntfy:1234','source':'ops','sender':'Vigilo','title':'Disque plein',"
              "'body':'« srv-2 » à 98 %','level':2,"
              "'url':'https://example.org/alertes?id=7&x=a%20b',"
              "'date':'2026-03-14T09:05:00Z','ref':'vun:ticket/T-9',"
              "'tags':['ev:disk.full','app:nyra'],'revision':'r2'}"));
        const Json bare = minimal().toJson();
        QCOMPARE(bare.toObject().size(), 6);
        QStringList keys;
        for (const auto& [key, value] : bare.toObject())
            keys << key;
        QCOMPARE(keys, (list({ "id", "source", "title", "body", "level", "date" })));
    }

    void jsonRoundTrip()
    {
        for (const TavioNotification& record : { minimal(), full() }) {
            QString error;
            const auto read = decode(JsonWriter::write(record.toJson()), &error);
            QVERIFY2(read, qPrintable(error));
            QCOMPARE(*read, record);
            QCOMPARE(read->date.timeSpec(), Qt::UTC);
        }
    }

    // A URL that would not read back is not written, so the file it goes in stays readable.
    void unreadableUrlIsNotWritten()
    {
        TavioNotification record = minimal();
        record.url = QUrl(QStringLiteral("relative/path"));
        QVERIFY(!record.toJson().contains(QStringLiteral("url")));
        QVERIFY(decode(JsonWriter::write(record.toJson())));
    }

    void jsonReadsNullsAndOffsets()
    {
        const auto read = decode(q("{'id':'tavio:A','source':'Tavio','title':'t','body':'',"
                                   "'level':0,'date':'2026-03-14T11:05:00+02:00','sender':null,"
                                   "'url':null,'ref':null,'tags':null,'revision':null,"
                                   "'extra':{'x':1}}"));
        QVERIFY(read);
        QCOMPARE(read->level, Level::muted);
        QCOMPARE(read->date, utc(2026, 3, 14, 9, 5));
        QVERIFY(!read->sender && !read->url && !read->ref && !read->tags && !read->revision);

        const auto aliased = decode(withKey("ref", q("' vun:ruddo-project/p1 '")));
        QVERIFY(aliased && aliased->ref);
        QCOMPARE(aliased->ref->description(), QStringLiteral("vun:zulk-project/p1"));
    }

    void jsonRefusals_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not an object") << q("[1]");
        for (const char* key : { "id", "source", "title", "body", "level", "date" }) {
            QTest::addRow("%s missing", key) << withKey(key, {});
            QTest::addRow("%s null", key) << withKey(key, "null");
        }
        QTest::newRow("id number") << withKey("id", "7");
        QTest::newRow("body array") << withKey("body", q("['x']"));
        QTest::newRow("level 4") << withKey("level", "4");
        QTest::newRow("level -1") << withKey("level", "-1");
        QTest::newRow("level 2.5") << withKey("level", "2.5");
        QTest::newRow("level text") << withKey("level", q("'2'"));
        QTest::newRow("level huge") << withKey("level", "1e300");
        QTest::newRow("level true") << withKey("level", "true");
        QTest::newRow("date with space") << withKey("date", q("'2026-03-14 09:05:00Z'"));
        QTest::newRow("date with fraction") << withKey("date", q("'2026-03-14T09:05:00.5Z'"));
        QTest::newRow("date without zone") << withKey("date", q("'2026-03-14T09:05:00'"));
        QTest::newRow("date number") << withKey("date", "1773479100");
        QTest::newRow("url empty") << withKey("url", q("''"));
        QTest::newRow("url without scheme") << withKey("url", q("'example.org/x'"));
        QTest::newRow("url with space") << withKey("url", q("'https://example.org/a b'"));
        QTest::newRow("url number") << withKey("url", "3");
        QTest::newRow("ref number") << withKey("ref", "42");
        QTest::newRow("ref bad id") << withKey("ref", q("'vun:note/a b'"));
        QTest::newRow("tags string") << withKey("tags", q("'ev:x'"));
        QTest::newRow("tags with number") << withKey("tags", q("['ev:x', 1]"));
        QTest::newRow("sender number") << withKey("sender", "5");
        QTest::newRow("revision bool") << withKey("revision", "true");
    }

    void jsonRefusals()
    {
        QFETCH(QByteArray, json);
        QVERIFY(decode(withKey("id", q("'ok'")))); // the fixture itself reads
        QString error;
        QVERIFY(!decode(json, &error));
        QVERIFY(!error.isEmpty());
    }

    void refErrorIsTheReferenceDecodersMessage()
    {
        QString error;
        QVERIFY(!decode(withKey("ref", q("'note/42'")), &error));
        QCOMPARE(error, QStringLiteral("Not an VUN reference: note/42"));
    }

    void idPrefixes()
    {
        QCOMPARE(QString(NotificationIds::ntfy), QStringLiteral("ntfy:"));
        QCOMPARE(QString(NotificationIds::odrinRappel), QStringLiteral("odrin-rappel:"));
        QVERIFY(QString(NotificationIds::call).startsWith(NotificationIds::tavio));
        QCOMPARE(QString(NotificationIds::concentration), QStringLiteral("tavio:concentration-"));
    }
};

TAVIO_TEST(TavioNotificationTest)
#include "TavioNotificationTest.moc"
