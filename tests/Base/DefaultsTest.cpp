#include "Base/Defaults.h"

#include "Base/Failure.h"

#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUrl>

#include <sys/stat.h>

#include <cmath>
#include <limits>

namespace {

// Sets (or unsets) an environment variable for a scope, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

using TestFiles::contents;
using TestFiles::mode;
using TestFiles::put;

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

const QRegularExpression asideWarning(
    QStringLiteral("^Tavio: defaults.json est illisible .* : mis de côté sous "
                   "defaults.json.illisible-\\d{8}-\\d{6}"));

} // namespace

class DefaultsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("config/Tavio/defaults.json")); }

private Q_SLOTS:
    void init() { QDir(m_dir.filePath(QStringLiteral("config"))).removeRecursively(); }

    void typesStayApartAcrossARestart()
    {
        {
            Defaults store(path());
            store.set(QStringLiteral("b"), true);
            store.set(QStringLiteral("f"), false);
            store.set(QStringLiteral("i"), 1);
            store.set(QStringLiteral("zero"), 0);
            store.set(QStringLiteral("d"), 1.0);
            store.set(QStringLiteral("s"), QStringLiteral("1"));
            store.set(QStringLiteral("big"), std::numeric_limits<qlonglong>::max());
            store.set(QStringLiteral("u"), 7u);
        }
        Defaults store(path());
        QCOMPARE(store.boolean(QStringLiteral("b")), std::optional<bool>(true));
        QCOMPARE(store.boolean(QStringLiteral("f")), std::optional<bool>(false));
        QCOMPARE(store.integer(QStringLiteral("i")), std::optional<qint64>(1));
        QCOMPARE(store.integer(QStringLiteral("zero")), std::optional<qint64>(0));
        QCOMPARE(store.number(QStringLiteral("d")), std::optional<double>(1.0));
        QCOMPARE(store.string(QStringLiteral("s")), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(store.integer(QStringLiteral("big")),
            std::optional<qint64>(std::numeric_limits<qlonglong>::max()));
        QCOMPARE(store.integer(QStringLiteral("u")), std::optional<qint64>(7));

        // No read crosses a type.
        QVERIFY(!store.integer(QStringLiteral("b")));
        QVERIFY(!store.integer(QStringLiteral("f")));
        QVERIFY(!store.boolean(QStringLiteral("i")));
        QVERIFY(!store.boolean(QStringLiteral("zero")));
        QVERIFY(!store.number(QStringLiteral("i")));
        QVERIFY(!store.integer(QStringLiteral("d")));
        QVERIFY(!store.integer(QStringLiteral("s")));
        QVERIFY(!store.string(QStringLiteral("i")));
        QCOMPARE(store.value(QStringLiteral("b")).typeId(), int(QMetaType::Bool));
        QCOMPARE(store.value(QStringLiteral("i")).typeId(), int(QMetaType::LongLong));
        QCOMPARE(store.value(QStringLiteral("d")).typeId(), int(QMetaType::Double));
        QCOMPARE(store.value(QStringLiteral("s")).typeId(), int(QMetaType::QString));
        QVERIFY(!store.value(QStringLiteral("absent")).isValid());
        QVERIFY(!store.contains(QStringLiteral("absent")));
    }

    void writesTheTaggedFile()
    {
        Defaults store(path());
        store.set(QStringLiteral("quiet.start"), 22);
        store.set(QStringLiteral("voice.rate"), 0.5);
        store.set(QStringLiteral("mcp.on"), true);
        store.set(QStringLiteral("hub.user"), QStringLiteral("Nilo"));
        store.set(QStringLiteral("x"), utc(2026, 1, 1, 10, 0, 0));
        store.set(QStringLiteral("l"), QStringList { QStringLiteral("a") });
        store.set(QStringLiteral("d"),
            QVariantMap { { QStringLiteral("k"), 1 }, { QStringLiteral("w"), 2.0 } });
        QCOMPARE(contents(path()),
            QByteArray("{\n"
                       "  \"d\": {\n"
                       "    \"dict\": {\n"
                       "      \"k\": {\n"
                       "        \"int\": 1\n"
                       "      },\n"
                       "      \"w\": {\n"
                       "        \"double\": 2.0\n"
                       "      }\n"
                       "    }\n"
                       "  },\n"
                       "  \"hub.user\": {\n"
                       "    \"string\": \"Nilo\"\n"
                       "  },\n"
                       "  \"l\": {\n"
                       "    \"list\": [\n"
                       "      {\n"
                       "        \"string\": \"a\"\n"
                       "      }\n"
                       "    ]\n"
                       "  },\n"
                       "  \"mcp.on\": {\n"
                       "    \"bool\": true\n"
                       "  },\n"
                       "  \"quiet.start\": {\n"
                       "    \"int\": 22\n"
                       "  },\n"
                       "  \"voice.rate\": {\n"
                       "    \"double\": 0.5\n"
                       "  },\n"
                       "  \"x\": {\n"
                       "    \"date\": \"2026-01-01T10:00:00Z\"\n"
                       "  }\n"
                       "}\n"));
        QCOMPARE(mode(path()), 0600);
        QCOMPARE(mode(QFileInfo(path()).path()), 0700);
    }

    void datesListsAndDictionariesRoundTrip()
    {
        const QVariantList list { true, 2, 2.5, QStringLiteral("t"), utc(2025, 3, 30, 1, 0, 0),
            QVariantList {}, QVariantMap {}, QVariantList { QVariant(QVariantList { 1 }) } };
        const QVariantMap dict { { QStringLiteral("flag"), false },
            { QStringLiteral("nested"), QVariantMap { { QStringLiteral("n"), -4 } } },
            { QStringLiteral("names"), QStringList { QStringLiteral("a"), QStringLiteral("b") } },
            { QStringLiteral("dotted.key"), 1.0 } };
        {
            Defaults store(path());
            // Milliseconds and the zone do not survive the file: the store keeps what it writes.
            store.set(QStringLiteral("date"),
                QDateTime(QDate(2026, 3, 14), QTime(10, 5, 7, 789), QTimeZone(3600)));
            QCOMPARE(store.date(QStringLiteral("date")),
                std::optional<QDateTime>(utc(2026, 3, 14, 9, 5, 7)));
            store.set(QStringLiteral("list"), list);
            store.set(QStringLiteral("dict"), dict);
        }
        Defaults store(path());
        const auto date = store.date(QStringLiteral("date"));
        QCOMPARE(date, std::optional<QDateTime>(utc(2026, 3, 14, 9, 5, 7)));
        QCOMPARE(date->timeSpec(), Qt::UTC);

        const auto readList = store.list(QStringLiteral("list"));
        QVERIFY(readList);
        QCOMPARE(readList->size(), list.size());
        const QList<int> types { QMetaType::Bool, QMetaType::LongLong, QMetaType::Double,
            QMetaType::QString, QMetaType::QDateTime, QMetaType::QVariantList,
            QMetaType::QVariantMap, QMetaType::QVariantList };
        for (qsizetype i = 0; i < types.size(); ++i)
            QCOMPARE(readList->at(i).typeId(), types[i]);
        QCOMPARE(readList->at(4).toDateTime(), utc(2025, 3, 30, 1, 0, 0));
        QCOMPARE(readList->at(7).toList().at(0).toList().at(0).typeId(), int(QMetaType::LongLong));

        const auto readDict = store.dictionary(QStringLiteral("dict"));
        QVERIFY(readDict);
        QCOMPARE(readDict->keys(), dict.keys());
        QCOMPARE(readDict->value(QStringLiteral("flag")).typeId(), int(QMetaType::Bool));
        QCOMPARE(readDict->value(QStringLiteral("dotted.key")).typeId(), int(QMetaType::Double));
        QCOMPARE(readDict->value(QStringLiteral("nested")).toMap().value(QStringLiteral("n")),
            QVariant(qlonglong(-4)));
        QCOMPARE(readDict->value(QStringLiteral("names")).toList(),
            (QVariantList { QStringLiteral("a"), QStringLiteral("b") }));
        QVERIFY(!store.list(QStringLiteral("dict")));
        QVERIFY(!store.dictionary(QStringLiteral("list")));
    }

    void keepsKeysWhole()
    {
        const QString cursor = QStringLiteral("ntfy.cursor.https://x");
        {
            Defaults store(path());
            store.set(cursor, QStringLiteral("abc"));
            store.set(QStringLiteral("ntfy.cursor"), 5);
            store.set(QStringLiteral("ntfy"), true);
        }
        Defaults store(path());
        QCOMPARE(store.string(cursor), std::optional<QString>(QStringLiteral("abc")));
        QCOMPARE(store.integer(QStringLiteral("ntfy.cursor")), std::optional<qint64>(5));
        QCOMPARE(store.boolean(QStringLiteral("ntfy")), std::optional<bool>(true));
        QVERIFY(contents(path()).contains("\"ntfy.cursor.https://x\": {"));
    }

    void signalsRealChangesOnly()
    {
        Defaults store(path());
        QSignalSpy spy(&store, &Defaults::changed);
        const QString key = QStringLiteral("k");
        auto count = [&] {
            const qsizetype n = spy.size();
            for (const auto& arguments : std::as_const(spy))
                if (arguments.at(0).toString() != key)
                    return qsizetype(-1);
            spy.clear();
            return n;
        };

        store.set(key, 1);
        QCOMPARE(count(), 1);
        store.set(key, 1);
        store.set(key, qlonglong(1));
        QCOMPARE(count(), 0);
        store.set(key, true); // same number, another type
        QCOMPARE(count(), 1);
        store.set(key, 1.0);
        QCOMPARE(count(), 1);
        store.set(key, 1);
        QCOMPARE(count(), 1);
        store.set(key, QVariantList { 1, QStringLiteral("a") });
        store.set(key, QVariantList { 1, QStringLiteral("a") });
        QCOMPARE(count(), 1);
        store.set(key, QVariantList { true, QStringLiteral("a") });
        QCOMPARE(count(), 1);
        store.set(key, QVariantMap { { QStringLiteral("a"), 1 } });
        store.set(key, QVariantMap { { QStringLiteral("a"), 1 } });
        QCOMPARE(count(), 1);
        store.set(key, utc(2026, 1, 1, 0, 0, 0, 400));
        store.set(key, utc(2026, 1, 1, 0, 0, 0)); // equal once stored to the second
        QCOMPARE(count(), 1);
        store.remove(key);
        QCOMPARE(count(), 1);
        QVERIFY(!store.contains(key));
        store.remove(key);
        QCOMPARE(count(), 0);
        store.set(key, QStringLiteral("x"));
        store.set(key, QVariant()); // an invalid value removes the key
        QCOMPARE(count(), 2);
        QVERIFY(!store.contains(key));
        QVERIFY(!Defaults(path()).contains(key));
    }

    void refusesValuesItCannotStore_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("NaN") << QVariant(std::nan(""));
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("byte array") << QVariant(QByteArray("x"));
        QTest::newRow("url") << QVariant(QUrl(QStringLiteral("https://x")));
        QTest::newRow("unsigned past int64") << QVariant(std::numeric_limits<qulonglong>::max());
        QTest::newRow("invalid date") << QVariant(QDateTime());
        QTest::newRow("year past 9999") << QVariant(utc(10000, 1, 1, 0, 0, 0));
        QTest::newRow("bad value in a list") << QVariant(QVariantList { 1, QByteArray("x") });
        QTest::newRow("NaN in a dictionary") << QVariant(
            QVariantMap { { QStringLiteral("a"), 1 }, { QStringLiteral("b"), std::nan("") } });
    }

    void refusesValuesItCannotStore()
    {
        QFETCH(QVariant, value);
        Defaults store(path());
        store.set(QStringLiteral("kept"), 3);
        QSignalSpy spy(&store, &Defaults::changed);
        const QByteArray before = contents(path());
        QString message;
        try {
            store.set(QStringLiteral("k"), value);
        } catch (const MessageFailure& failure) {
            message = failure.description();
        }
        QVERIFY(message.startsWith(QStringLiteral("Le réglage k ne peut pas être enregistré : ")));
        QVERIFY(!store.contains(QStringLiteral("k")));
        QCOMPARE(spy.size(), 0);
        QCOMPARE(contents(path()), before);
    }

    void damagedFileReadsAsDefaultsAndIsMovedAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{\"a\": {\"int\": 1},\0 garbage", 26);
        QTest::newRow("an array") << QByteArray("[{\"int\": 1}]");
        QTest::newRow("empty") << QByteArray();
    }

    void damagedFileReadsAsDefaultsAndIsMovedAside()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(QDir().mkpath(QFileInfo(path()).path()));
        put(path(), bytes);

        Defaults store(path());
        QVERIFY(!store.contains(QStringLiteral("a")));
        QCOMPARE(contents(path()), bytes); // reading changes nothing

        QTest::ignoreMessage(QtWarningMsg, asideWarning);
        store.set(QStringLiteral("b"), 2);
        QCOMPARE(TestFiles::setAside(path()).size(), 1);
        QCOMPARE(contents(TestFiles::setAside(path()).first()), bytes);
        QCOMPARE(Defaults(path()).integer(QStringLiteral("b")), std::optional<qint64>(2));

        store.set(QStringLiteral("c"), 3); // moved aside once only
        QCOMPARE(TestFiles::setAside(path()).size(), 1);

        // Damaged again: a second copy beside the first, which stays as it was.
        put(path(), "second damage");
        QTest::ignoreMessage(QtWarningMsg, asideWarning);
        store.set(QStringLiteral("d"), 4);
        const QStringList copies = TestFiles::setAside(path());
        QCOMPARE(copies.size(), 2);
        QCOMPARE(contents(copies.at(0)), bytes);
        QCOMPARE(contents(copies.at(1)), QByteArray("second damage"));
        QCOMPARE(Defaults(path()).integer(QStringLiteral("d")), std::optional<qint64>(4));
    }

    void folderInPlaceOfTheFileIsMovedAside()
    {
        QVERIFY(QDir().mkpath(path()));
        put(path() + QStringLiteral("/inside"), QByteArray("kept"));
        Defaults store(path());
        QTest::ignoreMessage(QtWarningMsg, asideWarning);
        store.set(QStringLiteral("a"), true);
        QCOMPARE(TestFiles::setAside(path()).size(), 1);
        QCOMPARE(contents(TestFiles::setAside(path()).first() + QStringLiteral("/inside")),
            QByteArray("kept"));
        QCOMPARE(Defaults(path()).boolean(QStringLiteral("a")), std::optional<bool>(true));
    }

    void twoStoresOfOneFileKeepEachOthersKeys()
    {
        // Each program holds its own store of the file: a write carries only its own change.
        Defaults first(path());
        Defaults second(path());
        first.set(QStringLiteral("first"), 1);
        second.set(QStringLiteral("second"), 2.0);
        first.set(QStringLiteral("shared"), QStringLiteral("from first"));
        second.remove(QStringLiteral("shared")); // not in its memory: nothing to write
        first.remove(QStringLiteral("first"));
        const Defaults after(path());
        QVERIFY(!after.contains(QStringLiteral("first")));
        QCOMPARE(after.number(QStringLiteral("second")), std::optional<double>(2.0));
        QCOMPARE(after.string(QStringLiteral("shared")),
            std::optional<QString>(QStringLiteral("from first")));
        QVERIFY(TestFiles::setAside(path()).isEmpty());
    }

    void unreadableEntriesDropOnlyTheirKey()
    {
        QVERIFY(QDir().mkpath(QFileInfo(path()).path()));
        put(path(),
            QByteArray("{\"good\": {\"int\": 1},"
                       " \"colour\": {\"color\": \"red\"},"
                       " \"fraction\": {\"int\": 3.5},"
                       " \"bare\": 5,"
                       " \"two tags\": {\"int\": 1, \"bool\": true},"
                       " \"bool as int\": {\"bool\": 1},"
                       " \"bad date\": {\"date\": \"2026-01-01 10:00:00\"},"
                       " \"bad item\": {\"list\": [{\"int\": 1}, {\"nope\": 2}]},"
                       " \"bad member\": {\"dict\": {\"a\": {\"string\": 4}}},"
                       " \"good list\": {\"list\": [{\"int\": 1}]}}"));
        Defaults store(path());
        QCOMPARE(store.integer(QStringLiteral("good")), std::optional<qint64>(1));
        QCOMPARE(store.list(QStringLiteral("good list")),
            std::optional<QVariantList>(QVariantList { qlonglong(1) }));
        for (const char* key : { "colour", "fraction", "bare", "two tags", "bool as int",
                 "bad date", "bad item", "bad member" })
            QVERIFY2(!store.contains(QString::fromLatin1(key)), key);

        // The entries this version cannot read stay in the file until their key is written.
        store.set(QStringLiteral("new"), 1);
        store.set(QStringLiteral("bare"), QStringLiteral("now a string"));
        store.remove(QStringLiteral("fraction"));
        const QByteArray written = contents(path());
        QVERIFY(written.contains("\"color\": \"red\""));
        QVERIFY(!written.contains("3.5"));
        QVERIFY(TestFiles::setAside(path()).isEmpty());
        Defaults again(path());
        QCOMPARE(again.integer(QStringLiteral("new")), std::optional<qint64>(1));
        QCOMPARE(again.string(QStringLiteral("bare")),
            std::optional<QString>(QStringLiteral("now a string")));
        QVERIFY(!again.contains(QStringLiteral("colour")));
    }

    void failedWriteKeepsTheValueInMemory()
    {
        // A file where the folder should be: the write fails.
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("config"))));
        put(m_dir.filePath(QStringLiteral("config/Tavio")), QByteArray("x"));
        Defaults store(path());
        QSignalSpy spy(&store, &Defaults::changed);
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^Tavio: defaults.json n'a pas pu être écrit")));
        store.set(QStringLiteral("k"), 1);
        QVERIFY(store.lastWriteError().has_value());
        QVERIFY(!store.lastWriteError()->isEmpty());
        QCOMPARE(store.integer(QStringLiteral("k")), std::optional<qint64>(1));
        QCOMPARE(spy.size(), 1);
        // Once the folder can be made, the next write succeeds, carries the key that failed
        // and clears the error.
        QVERIFY(QFile::remove(m_dir.filePath(QStringLiteral("config/Tavio"))));
        store.set(QStringLiteral("j"), 2);
        QVERIFY(!store.lastWriteError().has_value());
        QCOMPARE(Defaults(path()).integer(QStringLiteral("k")), std::optional<qint64>(1));
        QCOMPARE(Defaults(path()).integer(QStringLiteral("j")), std::optional<qint64>(2));
    }

    void reloadSignalsWhatDiffers()
    {
        Defaults store(path());
        store.set(QStringLiteral("same"), 1);
        store.set(QStringLiteral("changes"), 1);
        store.set(QStringLiteral("goes"), 1);
        {
            Defaults other(path());
            other.set(QStringLiteral("changes"), true);
            other.remove(QStringLiteral("goes"));
            other.set(QStringLiteral("comes"), 1);
        }
        QSignalSpy spy(&store, &Defaults::changed);
        store.reload();
        QStringList keys;
        for (const auto& arguments : std::as_const(spy))
            keys << arguments.at(0).toString();
        keys.sort();
        QCOMPARE(keys,
            (QStringList {
                QStringLiteral("changes"), QStringLiteral("comes"), QStringLiteral("goes") }));
        QCOMPARE(store.boolean(QStringLiteral("changes")), std::optional<bool>(true));
    }

    void defaultPathFollowsXdgConfigHome()
    {
        const QString home = m_dir.filePath(QStringLiteral("home"));
        const ScopedEnv homeEnv("HOME", QFile::encodeName(home));
        {
            const ScopedEnv xdg(
                "XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("xdg"))));
            QCOMPARE(
                Defaults::defaultPath(), m_dir.filePath(QStringLiteral("xdg/Tavio/defaults.json")));
        }
        {
            const ScopedEnv xdg("XDG_CONFIG_HOME", QByteArray());
            QCOMPARE(
                Defaults::defaultPath(), home + QStringLiteral("/.config/Tavio/defaults.json"));
        }
        {
            const ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
            QCOMPARE(
                Defaults::defaultPath(), home + QStringLiteral("/.config/Tavio/defaults.json"));
        }
    }
};

TAVIO_TEST(DefaultsTest)
#include "DefaultsTest.moc"
