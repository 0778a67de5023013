#include "Launch/ClipStore.h"
#include "Base/Failure.h"
#include "Launch/ClipHistory.h"

#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ClipEntry)

namespace {

const QDateTime start = QDateTime::fromString(u"2025-06-02T10:00:00Z"_s, Qt::ISODate);

ClipEntry text(const QString& value, qint64 minutesAgo = 0, bool pinned = false)
{
    ClipEntry entry = ClipEntry::make(QUuid::createUuid(), ClipEntry::Kind::text, value,
        std::nullopt, u"Éditeur"_s, start.addSecs(-60 * minutesAgo));
    if (pinned)
        entry.pinned = true;
    return entry;
}

ClipEntry image(const QString& hash)
{
    return ClipEntry::make(
        QUuid::createUuid(), ClipEntry::Kind::image, hash + u".png"_s, hash, std::nullopt, start);
}

QStringList values(const QList<ClipEntry>& list)
{
    QStringList out;
    for (const ClipEntry& entry : list)
        out.append(entry.value + (entry.isPinned() ? u"*"_s : QString()));
    return out;
}

QString sha256sum(const QByteArray& bytes)
{
    QProcess process;
    process.start(u"sha256sum"_s, {});
    process.write(bytes);
    process.closeWriteChannel();
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromLatin1(process.readAllStandardOutput().split(' ').value(0));
}

} // namespace

class ClipHistoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hashes()
    {
        const QString value = u"Café\nligne « 2 »"_s;
        const ClipEntry asText = ClipEntry::make(
            QUuid::createUuid(), ClipEntry::Kind::text, value, std::nullopt, std::nullopt, start);
        const ClipEntry asFiles = ClipEntry::make(
            QUuid::createUuid(), ClipEntry::Kind::files, value, std::nullopt, std::nullopt, start);
        QCOMPARE(asText.hash, sha256sum(u"text:"_s.toUtf8() + value.toUtf8()));
        QCOMPARE(asFiles.hash, sha256sum(u"files:"_s.toUtf8() + value.toUtf8()));
        QVERIFY(asText.hash != asFiles.hash);

        const QByteArray png("\x89PNG\r\n\x1a\n\0\0rest", 14);
        QCOMPARE(ClipEntry::digest(png), sha256sum(png));
        QCOMPARE(ClipEntry::digest(png).size(), 64);
        QVERIFY(!asText.isPinned());
    }

    void secrets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("secret");
        QTest::newRow("totp") << u"otpauth://totp/x?secret=A"_s << true;
        QTest::newRow("spaces and upper case") << u"  \n OTPAUTH://totp/x"_s << true;
        QTest::newRow("migration") << u"otpauth-migration://offline?data=x"_s << true;
        QTest::newRow("no slashes") << u"otpauth:totp/x"_s << false;
        QTest::newRow("inside a sentence") << u"voir otpauth://totp/x"_s << false;
    }

    void secrets()
    {
        QFETCH(QString, text);
        QFETCH(bool, secret);
        QCOMPARE(ClipHistory::isSecret(text), secret);
    }

    void insert_data()
    {
        QTest::addColumn<QList<ClipEntry>>("old");
        QTest::addColumn<ClipEntry>("entry");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("dropped");

        QTest::newRow("new text first")
            << QList<ClipEntry> { text(u"b"_s), text(u"c"_s) } << text(u"a"_s) << 200
            << QStringList { u"a"_s, u"b"_s, u"c"_s } << QStringList {};
        QTest::newRow("same text again inherits the pin, not dropped")
            << QList<ClipEntry> { text(u"b"_s), text(u"a"_s, 5, true) } << text(u"a"_s) << 200
            << QStringList { u"a*"_s, u"b"_s } << QStringList {};
        QTest::newRow("limit drops the oldest unpinned")
            << QList<ClipEntry> { text(u"b"_s), text(u"p"_s, 1, true), text(u"c"_s), text(u"d"_s) }
            << text(u"a"_s) << 3 << QStringList { u"a"_s, u"b"_s, u"p*"_s, u"c"_s }
            << QStringList { u"d"_s };
        QTest::newRow("a pinned newcomer keeps the limit of old ones")
            << QList<ClipEntry> { text(u"b"_s), text(u"c"_s), text(u"a"_s, 9, true) }
            << text(u"a"_s) << 2 << QStringList { u"a*"_s, u"b"_s, u"c"_s } << QStringList {};

        // Same hash, another value (an image file renamed): the old one's file may go.
        ClipEntry renamed = image(u"abc"_s);
        renamed.value = u"old.png"_s;
        QTest::newRow("same hash, other value")
            << QList<ClipEntry> { renamed } << image(u"abc"_s) << 200
            << QStringList { u"abc.png"_s } << QStringList { u"old.png"_s };
    }

    void insert()
    {
        QFETCH(QList<ClipEntry>, old);
        QFETCH(ClipEntry, entry);
        QFETCH(int, limit);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, dropped);
        const ClipHistory::Change change = ClipHistory::insert(entry, old, limit);
        QCOMPARE(values(change.list), kept);
        QCOMPARE(values(change.dropped), dropped);
        QCOMPARE(change.list.first().id, entry.id); // the new id and date win
    }

    void insertAtTheDefaultLimit()
    {
        QList<ClipEntry> old;
        for (int i = 0; i < 200; ++i)
            old.append(text(QString::number(i), i));
        old.insert(100, text(u"p"_s, 100, true));
        const ClipHistory::Change change = ClipHistory::insert(text(u"new"_s), old);
        QCOMPARE(change.list.size(), 201);
        QCOMPARE(change.list.first().value, u"new"_s);
        QCOMPARE(change.list.at(101).value, u"p"_s);
        QCOMPARE(values(change.dropped), QStringList { u"199"_s });
    }

    void orderedPutsPinsFirst()
    {
        const QList<ClipEntry> list { text(u"a"_s), text(u"b"_s, 1, true), text(u"c"_s),
            text(u"d"_s, 3, true) };
        QCOMPARE(
            values(ClipHistory::ordered(list)), (QStringList { u"b*"_s, u"d*"_s, u"a"_s, u"c"_s }));
    }

    void pruneAtTheCutoff()
    {
        const QList<ClipEntry> list { text(u"now"_s, 0), text(u"edge"_s, 60), text(u"old"_s, 61),
            text(u"old pinned"_s, 600, true) };
        ClipHistory::Change change = ClipHistory::prune(list, 3600, start);
        QCOMPARE(values(change.list), (QStringList { u"now"_s, u"edge"_s, u"old pinned*"_s }));
        QCOMPARE(values(change.dropped), QStringList { u"old"_s });

        change = ClipHistory::prune(list, 0, start);
        QCOMPARE(values(change.list), (QStringList { u"now"_s, u"old pinned*"_s }));
        QCOMPARE(values(ClipHistory::prune(list, 1e300, start).list).size(), 4);
    }
};

class ClipStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip()
    {
        TempEnv env;
        const ClipStore store = ClipStore::standard();
        QCOMPARE(store.url, env.support() + u"/Tavio/clipboard.json"_s);
        QCOMPARE(store.imageFolder(), env.support() + u"/Tavio/Clipboard"_s);
        QVERIFY(store.load().isEmpty());

        ClipEntry first = ClipEntry::make(QUuid(u"3f2504e0-4f89-11d3-9a0c-0305e82c3301"_s),
            ClipEntry::Kind::files, u"/a b/c\n/d"_s, std::nullopt, std::nullopt,
            start.addMSecs(750));
        first.pinned = true;
        const ClipEntry second = text(u"  \"bonjour\"\n"_s);
        store.save({ first, second });

        const QByteArray bytes = TestFiles::contents(store.url);
        QVERIFY(bytes.startsWith("[{\"id\":\"3F2504E0-4F89-11D3-9A0C-0305E82C3301\",\"kind\":"
                                 "\"files\",\"value\":\"/a b/c\\n/d\",\"hash\":\""));
        QVERIFY(bytes.contains("\"date\":\"2025-06-02T10:00:00Z\",\"pinned\":true}"));
        QCOMPARE(bytes.count("\"pinned\""), 1);
        QCOMPARE(bytes.count("\"app\""), 1);
        QVERIFY(!bytes.contains('\n'));
        QCOMPARE(TestFiles::mode(store.url), 0600);
        QCOMPARE(TestFiles::mode(QFileInfo(store.url).path()), 0700);

        first.date = start; // the fraction is not written
        QCOMPARE(store.load(), (QList<ClipEntry> { first, second }));
    }

    void strictLoad_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        const QByteArray good
            = "{\"id\":\"3f2504e0-4f89-11d3-9a0c-0305e82c3301\",\"kind\":\"text\","
              "\"value\":\"x\",\"hash\":\"h\",\"date\":\"2025-06-02T10:00:00Z\"";
        QTest::newRow("lower-case id, no app, no pin") << good + "}" << 1;
        QTest::newRow("pinned false") << good + ",\"pinned\":false}" << 1;
        QTest::newRow("no hash") << QByteArray(good).replace(",\"hash\":\"h\"", "") + "}" << 0;
        QTest::newRow("unknown kind") << QByteArray(good).replace("text", "rtf") + "}" << 0;
        QTest::newRow("offset date") << QByteArray(good).replace("Z\"", "+02:00\"") + "}" << 0;
        QTest::newRow("fractional date") << QByteArray(good).replace("Z\"", ".5Z\"") + "}" << 0;
        QTest::newRow("app not a text") << good + ",\"app\":3}" << 0;
        QTest::newRow("not an array") << good + "}" << -1;
        QTest::newRow("not JSON") << QByteArray("[{") << 0;
    }

    void strictLoad()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        TempEnv env;
        const ClipStore store { env.path(u"clipboard.json"_s) };
        TestFiles::put(store.url, count < 0 ? bytes : "[" + bytes + "]");
        QCOMPARE(store.load().size(), qMax(count, 0));
    }

    void damagedFileIsKeptAside()
    {
        TempEnv env;
        const ClipStore store = ClipStore::standard();
        const QByteArray damaged = "[{\"id\":\"3F2504E0-4F89-11D3-9A0C-0305E82C3301\",\"pinned\":"
                                   "true,\"value\":\"précieux\"}]";
        QVERIFY(env.writeFile(store.url, damaged));
        QVERIFY(store.load().isEmpty());

        store.save({ text(u"neuf"_s) });
        QCOMPARE(TestFiles::setAside(store.url).size(), 1);
        QCOMPARE(TestFiles::contents(TestFiles::setAside(store.url).first()), damaged);
        QCOMPARE(store.load().size(), 1);

        // A readable file is simply replaced; clearing a damaged one keeps it too.
        store.save({});
        QCOMPARE(TestFiles::setAside(store.url).size(), 1);
        QVERIFY(env.writeFile(store.url, "{"));
        QVERIFY(QDir().mkpath(store.imageFolder()));
        store.remove();
        const QStringList copies = TestFiles::setAside(store.url);
        QCOMPARE(copies.size(), 2);
        QCOMPARE(TestFiles::contents(copies.at(0)), damaged);
        QCOMPARE(TestFiles::contents(copies.at(1)), QByteArray("{"));
        QVERIFY(!QFileInfo::exists(store.url));
        QVERIFY(!QFileInfo::exists(store.imageFolder()));
    }

    void saveFailureThrows()
    {
        TempEnv env;
        QVERIFY(env.writeFile(u"blocker"_s, "x"));
        const ClipStore store { env.path(u"blocker/clipboard.json"_s) };
        QVERIFY_THROWS_EXCEPTION(Failure, store.save({ text(u"a"_s) }));
    }
};

TAVIO_TEST(ClipHistoryTest)
TAVIO_TEST(ClipStoreTest)
#include "ClipStoreTest.moc"
