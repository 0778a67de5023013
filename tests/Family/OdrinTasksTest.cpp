/*
 * Checks how a JSON task export is read and how reminders are drawn from it. The reading tests
 * send fixture bytes or single items through load(), parse(), dueAt() and url(), and expect either
 * exact values or none. The reminder tests build an export in memory and call take() and
 * postpone() at chosen instants. Those calls change the reminder state, so their order within a
 * test is part of what is tested. Clock times are passed in as arguments, mostly on 14 March 2025
 * at +01:00, so results do not hang on the machine's clock.
 */
#include "Family/OdrinTasks.h"
#include "Family/OdrinReminders.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

QByteArray fixture()
{
    return TestFiles::contents(QStringLiteral(FAMILY_FIXTURES "/tasks-today.json"));
}

// A fixed offset of one hour needs no zone database and has no summer time. The dates used fall in
// mid-March, when Paris has this same offset.
QTimeZone paris()
{
    return QTimeZone(3600);
}

// Takes a wall time at +01:00 but returns it in UTC: at(9, 20) is 08:20 UTC. The code under test
// must therefore apply the zone it is given to find the local day.
QDateTime at(int h, int m, int s = 0, int day = 14)
{
    return QDateTime(QDate(2025, 3, day), QTime(h, m, s), QTimeZone(3600)).toUTC();
}

// Text and due time are the sole variables, so two items made with the same pair are equal in
// every field and serve as duplicates.
OdrinTasks::Item task(const QString& text, std::optional<QString> dueAt)
{
    return { text, u"aujourd’hui"_s, false, u"Perso"_s, u"Notes"_s, u"odrin://x"_s, dueAt };
}

// Sets the date and the tasks and leaves the other fields at their defaults. The date has to match
// the local day given to take(), or no reminder comes out.
OdrinTasks exportOf(QList<OdrinTasks::Item> items, const QString& date = u"2025-03-14"_s)
{
    OdrinTasks tasks;
    tasks.date = date;
    tasks.tasks = std::move(items);
    return tasks;
}

// Keeps order and repeats, so a task reminded twice would show up as two entries in the
// comparison.
QStringList texts(const QList<OdrinTasks::Item>& items)
{
    QStringList out;
    for (const auto& item : items)
        out.append(item.text);
    return out;
}

} // namespace

// A slot with a _data twin runs once per row of that twin. Each slot builds its own objects, so
// none depends on another having run before it.
class OdrinTasksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsTheExport()
    {
        TempEnv env;
        QCOMPARE(OdrinTasks::fileURL(), env.documents() + u"/Odrin/.tasks-today.json"_s);
        // Must come before writeFile(): a file that is not there gives no value, not an export
        // with empty lists.
        QVERIFY(!OdrinTasks::load(OdrinTasks::fileURL()));
        QVERIFY(env.writeFile(OdrinTasks::fileURL(), fixture()));

        const auto tasks = OdrinTasks::load(OdrinTasks::fileURL());
        QVERIFY(tasks);
        QCOMPARE(tasks->open, 12);
        QCOMPARE(tasks->week, 5);
        QCOMPARE(tasks->tasks.size(), 2);
        QVERIFY(!tasks->done);
        const auto& first = tasks->tasks.first();
        QCOMPARE(first.key(), u"Perso\nProjets/Maison\nAppeler le plombier"_s);
        // QDateTime compares instants, so this holds whatever offset the text in the file carries.
        QCOMPARE(first.dueAt(), QDateTime(QDate(2025, 3, 14), QTime(8, 30), QTimeZone::utc()));
        QVERIFY(first.url());
        QVERIFY(!tasks->tasks.at(1).url());
        QVERIFY(!tasks->tasks.at(1).due_at);
        // 00:30 on the 14th at +01:00 is still the 13th in UTC, yet the export of the 14th is
        // current. A day later at the same hour it no longer is.
        QVERIFY(tasks->isCurrent(at(0, 30), paris()));
        QVERIFY(!tasks->isCurrent(at(0, 30, 0, 15), paris()));

        // Encoding and reading back gives the same export.
        QVERIFY(
            OdrinTasks::parse(QJsonDocument(tasks->toJson().toQt().toObject()).toJson()) == tasks);
    }

    // Each row swaps one piece of the fixture's text. A single field that is missing or of the
    // wrong type makes the whole export unreadable; no default is filled in.
    void strictReading_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("readable");

        QTest::newRow("overdue as text")
            << QByteArray("\"overdue\": true") << QByteArray("\"overdue\": \"true\"") << false;
        // The comma goes with the key, so the rest stays valid JSON and the refusal comes from the
        // missing count, not from a syntax error.
        QTest::newRow("week missing") << QByteArray("\"week\": 5,") << QByteArray() << false;
        QTest::newRow("week fraction")
            << QByteArray("\"week\": 5") << QByteArray("\"week\": 5.5") << false;
        QTest::newRow("count as text")
            << QByteArray("\"open\": 12") << QByteArray("\"open\": \"12\"") << false;
        QTest::newRow("due_at as number")
            << QByteArray("\"due_at\": null") << QByteArray("\"due_at\": 930") << false;
        QTest::newRow("tasks missing")
            << QByteArray("\"tasks\"") << QByteArray("\"list\"") << false;
        // A list that is there but empty stays distinct from an absent one; null, in the next row,
        // reads as absent.
        QTest::newRow("empty done list")
            << QByteArray("\"week\": 5,") << QByteArray("\"week\": 5, \"done\": [],") << true;
        QTest::newRow("null done")
            << QByteArray("\"week\": 5,") << QByteArray("\"week\": 5, \"done\": null,") << true;
        QTest::newRow("bad done entry")
            << QByteArray("\"week\": 5,")
            << QByteArray("\"week\": 5, \"done\": [{\"text\": \"a\"}],") << false;
    }

    void strictReading()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, readable);
        QByteArray bytes = fixture();
        // Without this guard, a change of spacing in the fixture would make replace() do nothing,
        // and the row would test the unchanged text.
        QVERIFY(bytes.contains(from));
        bytes.replace(from, to);
        const auto tasks = OdrinTasks::parse(bytes);
        QCOMPARE(tasks.has_value(), readable);
        // For the readable rows that add "done", "[]" in the new text tells the empty list, which
        // must be present, from null, which must not. The bad entry never gets here because
        // nothing was parsed.
        if (tasks && to.contains("done"))
            QCOMPARE(tasks->done.has_value(), to.contains("[]"));
    }

    // Seconds and an offset or Z are required, and a fraction is refused. Rows that parse must all
    // name 08:30 UTC, because dueAt() compares them with that one instant.
    void dueAt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::newRow("offset") << u"2025-03-14T09:30:00+01:00"_s << true;
        QTest::newRow("utc") << u"2025-03-14T08:30:00Z"_s << true;
        QTest::newRow("fraction") << u"2025-03-14T09:30:00.250Z"_s << false;
        QTest::newRow("space") << u"2025-03-14 09:30"_s << false;
        QTest::newRow("date only") << u"2025-03-14"_s << false;
    }

    void dueAt()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        const auto due = task(u"t"_s, text).dueAt();
        QCOMPARE(due.has_value(), parses);
        if (due)
            QCOMPARE(*due, QDateTime(QDate(2025, 3, 14), QTime(8, 30), QTimeZone::utc()));
    }

    // The scheme decides, in either case of letters. A link of another scheme, or with none, gives
    // no URL.
    void link_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("kept");
        QTest::newRow("odrin") << u"odrin://open?vault=Perso&file=Projets/Maison.md"_s << true;
        QTest::newRow("ODRIN") << u"ODRIN://open?vault=Perso&file=Projets/Maison.md"_s << true;
        QTest::newRow("https") << u"https://odrin.example/"_s << false;
        QTest::newRow("no scheme") << u"open?vault=Perso"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void link()
    {
        QFETCH(QString, link);
        QFETCH(bool, kept);
        OdrinTasks::Item item = task(u"t"_s, std::nullopt);
        item.link = link;
        QCOMPARE(item.url().has_value(), kept);
    }

    // One instant gives two day texts, so the day must come from the zone argument and not from
    // the UTC form held by the QDateTime.
    void dayKeyUsesTheCalendarZone()
    {
        const QDateTime halfPastMidnight = at(0, 30); // 13 March 23:30 UTC
        QCOMPARE(OdrinTasks::day(halfPastMidnight, paris()), u"2025-03-14"_s);
        QCOMPARE(OdrinTasks::day(halfPastMidnight, QTimeZone::utc()), u"2025-03-13"_s);
    }

    // Times of take() as "HH:MM:SS", and whether the 09:30 task was taken at each.
    void reminderTimeline_data()
    {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QList<bool>>("taken");

        // The window opens ten minutes before the due time: 09:30 less 10 is 09:20, to the second.
        // At 09:25 nothing comes because the same state already gave the task at 09:20.
        QTest::newRow("window opens at 09:20") << QStringList { u"09:19:59"_s, u"09:20:00"_s,
            u"09:25:00"_s } << QList<bool> { false, true, false };
        // The window closes one hour after the due time, and 10:30:00 itself still counts; one
        // second later is too late.
        QTest::newRow("late edge included")
            << QStringList { u"10:30:00"_s } << QList<bool> { true };
        QTest::newRow("past the late edge")
            << QStringList { u"10:30:01"_s } << QList<bool> { false };
    }

    // One state lives through all times of a row, so a later "false" can mean already taken. Both
    // lists need the same length, since taken is read at each index of times.
    void reminderTimeline()
    {
        QFETCH(QStringList, times);
        QFETCH(QList<bool>, taken);
        const OdrinTasks tasks = exportOf({ task(u"Plombier"_s, u"2025-03-14T09:30:00+01:00"_s) });
        OdrinReminders state;
        for (qsizetype i = 0; i < times.size(); ++i) {
            const QTime t = QTime::fromString(times.at(i), u"HH:mm:ss"_s);
            const auto got
                = state.take(tasks, false, at(t.hour(), t.minute(), t.second()), paris());
            QCOMPARE(!got.isEmpty(), taken.at(i));
        }
    }

    void postponeConcentrationAndNewDay()
    {
        // The same task twice, one due tomorrow, one without a time and one whose time cannot be
        // read: a take in the window must give a single "Plombier".
        const OdrinTasks tasks = exportOf({ task(u"Plombier"_s, u"2025-03-14T09:30:00+01:00"_s),
            task(u"Plombier"_s, u"2025-03-14T09:30:00+01:00"_s),
            task(u"Demain"_s, u"2025-03-15T09:30:00+01:00"_s), task(u"Sans heure"_s, std::nullopt),
            task(u"Illisible"_s, u"bientôt"_s) });
        OdrinReminders state;
        QCOMPARE(texts(state.take(tasks, true, at(9, 15), paris())), QStringList {});
        QCOMPARE(
            texts(state.take(tasks, false, at(9, 21), paris())), QStringList { u"Plombier"_s });
        // Postponing at 09:21 brings the task back fifteen minutes later: nothing at 09:35, the
        // task at 09:36. That take uses it up, so 09:50 is empty again.
        state.postpone(tasks.tasks.first(), at(9, 21));
        QVERIFY(state.take(tasks, false, at(9, 35), paris()).isEmpty());
        QCOMPARE(
            texts(state.take(tasks, false, at(9, 36), paris())), QStringList { u"Plombier"_s });
        QVERIFY(state.take(tasks, false, at(9, 50), paris()).isEmpty());

        // Round trip through the stored form.
        state.postpone(tasks.tasks.first(), at(9, 50, 30));
        // The postpone just before leaves a pending entry, so the round trip covers more than an
        // empty state. Stored text without "snoozed" is refused.
        const auto stored = OdrinReminders::fromJson(state.toJson());
        QVERIFY(stored && *stored == state);
        QVERIFY(!OdrinReminders::fromJson("{\"date\":\"\",\"shown\":[]}"));

        // The first take of the next day starts over, even while concentrating.
        OdrinReminders next = state;
        // The result is ignored because the reset of the state is what counts. It must happen even
        // with no export to read.
        next.take(std::nullopt, true, at(0, 1, 0, 15), paris());
        QCOMPARE(next.date, u"2025-03-15"_s);
        QVERIFY(next.shown.isEmpty() && next.snoozed.isEmpty());

        // A focus period over the window: taken by the first call after it.
        OdrinReminders focused;
        // A take held back by concentration must not mark the task as shown, or the call at 09:41
        // would find nothing. That call is also still before the 10:30 edge.
        focused.take(tasks, true, at(9, 15), paris());
        focused.take(tasks, true, at(9, 40), paris());
        QCOMPARE(
            texts(focused.take(tasks, false, at(9, 41), paris())), QStringList { u"Plombier"_s });

        // Yesterday's export reminds nothing.
        OdrinReminders stale;
        // Same tasks and an hour inside the window; the export's date alone makes the result
        // empty.
        QVERIFY(stale.take(exportOf(tasks.tasks, u"2025-03-13"_s), false, at(9, 30), paris())
                    .isEmpty());
    }

    // One minute and 40.5 seconds after the start of 2001 in UTC is 60 + 40.5 = 100.5, so
    // milliseconds survive as a fraction.
    void snoozedInstantsAreSecondsSince2001()
    {
        OdrinReminders state;
        state.date = u"2025-03-14"_s;
        state.snoozed.insert(
            u"k"_s, QDateTime(QDate(2001, 1, 1), QTime(0, 1, 40, 500), QTimeZone::utc()));
        const QJsonObject root = QJsonDocument::fromJson(state.toJson()).object();
        QCOMPARE(root.value(u"snoozed"_s).toObject().value(u"k"_s).toDouble(), 100.5);
        QCOMPARE(root.value(u"shown"_s).toArray().size(), 0);
    }
};

TAVIO_TEST(OdrinTasksTest)
#include "OdrinTasksTest.moc"
