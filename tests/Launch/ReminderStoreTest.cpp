#include "Launch/Reminder.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QDateTime at(const QString& iso)
{
    return QDateTime::fromString(iso, Qt::ISODate);
}

Reminder reminder(const QString& text, const QDateTime& due, bool done = false)
{
    return Reminder { QUuid::createUuid(), text, due, at(u"2025-05-01T08:00:00Z"_s), done,
        std::nullopt };
}

QString fixture(const QString& name)
{
    return QStringLiteral(LAUNCH_FIXTURES "/") + name;
}

} // namespace

class ReminderStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip()
    {
        TempEnv env;
        const ReminderStore store = ReminderStore::standard();
        QCOMPARE(store.url, env.support() + u"/Tavio/reminders.json"_s);
        QVERIFY(store.load().isEmpty());

        const QUuid id(u"3f2504e0-4f89-11d3-9a0c-0305e82c3301"_s);
        Reminder snoozed { id, u"Appeler « Léa » / \"Jo\""_s, at(u"2025-06-02T09:00:00Z"_s),
            at(u"2025-06-01T08:00:00Z"_s), false, at(u"2025-06-01T18:00:00Z"_s) };
        const Reminder plain = reminder(u"Pain"_s, at(u"2025-06-03T07:00:00Z"_s));
        const QList<Reminder> written
            = store.update(at(u"2025-06-01T10:00:00Z"_s), [&](QList<Reminder>& list) {
                  list = { snoozed, plain };
              });
        QCOMPARE(written.size(), 2);
        QCOMPARE(store.load(), (QList<Reminder> { snoozed, plain }));

        // Pretty, sorted keys, upper-case id, "Z" dates; no key for an absent snoozedFrom.
        const QByteArray bytes = TestFiles::contents(store.url);
        QVERIFY(bytes.contains("\n"));
        QVERIFY(bytes.contains("\"id\": \"3F2504E0-4F89-11D3-9A0C-0305E82C3301\""));
        const qsizetype first = bytes.indexOf("\"created\"");
        QVERIFY(first < bytes.indexOf("\"done\"")
            && bytes.indexOf("\"done\"") < bytes.indexOf("\"due\"")
            && bytes.indexOf("\"due\"") < bytes.indexOf("\"id\"")
            && bytes.indexOf("\"id\"") < bytes.indexOf("\"snoozedFrom\"")
            && bytes.indexOf("\"snoozedFrom\"") < bytes.indexOf("\"text\""));
        QCOMPARE(bytes.count("snoozedFrom"), 1);
        QCOMPARE(TestFiles::mode(store.url), 0600);
    }

    void wholeSeconds()
    {
        TempEnv env;
        const ReminderStore store = ReminderStore::standard();
        Reminder r = reminder(u"Pain"_s, at(u"2025-06-03T07:00:00.750Z"_s));
        store.update(at(u"2025-06-01T10:00:00Z"_s), [&](QList<Reminder>& list) { list = { r }; });
        QCOMPARE(store.load().first().due, at(u"2025-06-03T07:00:00Z"_s));
    }

    void pruning()
    {
        TempEnv env;
        const ReminderStore store = ReminderStore::standard();
        const QDateTime now = at(u"2025-06-30T12:00:00Z"_s);
        const QDateTime limit = now.addSecs(-ReminderStore::keepDone);
        const Reminder edge = reminder(u"fait il y a 30 jours"_s, limit, true);
        const Reminder older = reminder(u"fait il y a 30 jours et 1 s"_s, limit.addSecs(-1), true);
        const Reminder pending = reminder(u"pas fait, il y a un an"_s, now.addDays(-365));
        store.update(now, [&](QList<Reminder>& list) { list = { older, edge, pending }; });
        QCOMPARE(store.load(), (QList<Reminder> { edge, pending }));

        // Pruned at every update, whatever the change does.
        store.update(now.addSecs(1), [](QList<Reminder>&) {});
        QCOMPARE(store.load(), (QList<Reminder> { pending }));

        const QList<Reminder> none = store.update(now, [](QList<Reminder>& list) { list.clear(); });
        QVERIFY(none.isEmpty());
        QCOMPARE(TestFiles::contents(store.url).trimmed(), QByteArray("[]"));
    }

    void readsWhatOthersWrote()
    {
        TempEnv env;
        const ReminderStore store = ReminderStore::standard();
        QVERIFY(env.writeFile(store.url, "[]"));
        QVERIFY(store.load().isEmpty());
        QVERIFY(env.writeFile(store.url,
            "[{\"id\":\"3f2504e0-4f89-11d3-9a0c-0305e82c3301\",\"text\":\"x\",\"due\":\"2025-06-"
            "02T11:00:00+02:00\","
            "\"created\":\"2025-06-01T08:00:00Z\",\"done\":true,\"snoozedFrom\":null,\"extra\":1}"
            "]"));
        const QList<Reminder> list = store.load();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].due, at(u"2025-06-02T09:00:00Z"_s));
        QVERIFY(!list[0].snoozedFrom);
        QVERIFY(list[0].done);
    }

    // A damaged file stays byte for byte; the change is not called; the French text comes back.
    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");

        const QByteArray good = "{\"id\":\"3F2504E0-4F89-11D3-9A0C-0305E82C3301\",\"text\":\"x\","
                                "\"due\":\"2025-06-02T09:00:00Z\",\"created\":\"2025-06-01T08:00:"
                                "00Z\",\"done\":false";
        QTest::newRow("empty") << QByteArray() << u"le fichier est vide"_s;
        QTest::newRow("not an array")
            << QByteArray("{}") << u"le fichier ne contient pas une liste"_s;
        QTest::newRow("missing due")
            << TestFiles::contents(fixture(u"reminders-missing-due.json"_s))
            << u"rappel 1 : « due » n'est pas une date ISO 8601"_s;
        QTest::newRow("fractional seconds")
            << QByteArray("[" + good + ",\"snoozedFrom\":\"2025-06-01T08:00:00.5Z\"}]")
            << u"rappel 1 : « snoozedFrom » n'est pas une date ISO 8601"_s;
        QTest::newRow("done as a number") << QByteArray("[" + good.left(good.size() - 5) + "1}]")
                                          << u"rappel 1 : « done » n'est pas un booléen"_s;
        QTest::newRow("bad id") << QByteArray("[" + QByteArray(good).replace("3F2504E0-", "")
            + "}]") << u"rappel 1 : « id » n'est pas un UUID"_s;
        QTest::newRow("second entry bad")
            << QByteArray("[" + good + "},[]]") << u"rappel 2 : ce n'est pas un objet"_s;
    }

    void damagedFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);

        TempEnv env;
        const ReminderStore store = ReminderStore::standard();
        QVERIFY(env.writeFile(store.url, bytes));

        try {
            store.load();
            QFAIL("loaded a damaged file");
        } catch (const ReminderStoreFailure& failure) {
            QCOMPARE(failure.reason(), reason);
            QCOMPARE(failure.description(),
                u"reminders.json est illisible : les rappels ne seront pas modifiés."_s);
        }

        bool called = false;
        try {
            store.update(at(u"2025-06-01T10:00:00Z"_s), [&](QList<Reminder>& list) {
                called = true;
                list.clear();
            });
            QFAIL("updated a damaged file");
        } catch (const ReminderStoreFailure& failure) {
            QCOMPARE(failure.description(),
                u"reminders.json est illisible : rien n'a été modifié (%1)."_s.arg(reason));
        }
        QVERIFY(!called);
        QCOMPARE(TestFiles::contents(store.url), bytes);
        QCOMPARE(QDir(env.support() + u"/Tavio"_s).entryList(QDir::Files | QDir::Hidden),
            (QStringList { u"reminders.json"_s, u"reminders.json.lock"_s }));
    }

    void unwritableFolder()
    {
        TempEnv env;
        QVERIFY(env.writeFile(u"blocker"_s, "a file, not a folder"));
        const ReminderStore store { env.path(u"blocker/reminders.json"_s) };
        QVERIFY(store.load().isEmpty());
        try {
            store.update(at(u"2025-06-01T10:00:00Z"_s), [](QList<Reminder>& list) {
                list.append(reminder(u"x"_s, at(u"2025-06-02T10:00:00Z"_s)));
            });
            QFAIL("wrote under a file");
        } catch (const ReminderStoreFailure& failure) {
            QVERIFY(failure.description().startsWith(
                u"reminders.json est illisible : rien n'a été modifié ("_s));
        }
    }
};

TAVIO_TEST(ReminderStoreTest)
#include "ReminderStoreTest.moc"
