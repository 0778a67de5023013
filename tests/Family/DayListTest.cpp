#include "Family/DayList.h"
#include "support/TestMain.h"

#include <QTest>

#include <cstdlib>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

QTimeZone paris()
{
    return QTimeZone("Europe/Paris");
}

// In UTC, so that a reading in the wrong zone shows.
QDateTime at(int day, int h, int m = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(h, m, s, ms), paris()).toUTC();
}

QDateTime midnight(int day)
{
    return at(day, 0);
}

OdrinTasks::Item task(
    const QString& text, bool overdue, std::optional<QString> dueAt = std::nullopt)
{
    return { text, u"x"_s, overdue, u"Perso"_s, u"Projets/Maison"_s, u"odrin://t"_s, dueAt };
}

Reminder reminder(const char* id, const QString& text, const QDateTime& due, bool done = false)
{
    return Reminder { QUuid::fromString(QLatin1String(id)), text, due, due.addDays(-1), done,
        std::nullopt };
}

QString seconds(const QDateTime& instant, const QString& fraction = u".0"_s)
{
    return QString::number(instant.toSecsSinceEpoch()) + fraction;
}

struct Inputs {
    QList<OrbelineTask> tasks;
    QList<DayEvent> events;
    QList<Reminder> reminders;
    OdrinTasks odrin;
};

// A busy Friday 14 March 2025 seen at 10:00 in Paris.
Inputs friday()
{
    Inputs in;
    in.odrin.date = u"2025-03-14"_s;
    in.odrin.tasks = { task(u"A"_s, true), task(u"B"_s, false, u"2025-03-14T11:00:00+01:00"_s),
        task(u"C"_s, false), task(u"B"_s, false, u"2025-03-14T11:00:00+01:00"_s) };
    in.tasks = { { 1, u"Hier"_s, std::nullopt, midnight(13) },
        { 2, u"Devis"_s, u"Site"_s, midnight(14) }, { 3, u"Demain"_s, std::nullopt, midnight(15) },
        { 4, u"Sans date"_s }, { 1, u"Hier encore"_s, std::nullopt, midnight(13) } };
    in.events = {
        { u"Point"_s, at(14, 11), at(14, 12) }, // 0
        { u"Fini"_s, at(14, 9), at(14, 9, 59) }, // 1: over a minute ago
        { u"En cours"_s, at(14, 9), at(14, 10, 30) }, // 2
        { u"Salon"_s, midnight(14), std::nullopt, true }, // 3
        { u"Hier"_s, midnight(13), std::nullopt, true }, // 4: over
        { u"Congrès"_s, midnight(13), midnight(16), true }, // 5: three days
        { std::nullopt, at(14, 13), at(14, 14) }, // 6
        { u"Demain"_s, midnight(15), midnight(15).addSecs(3600) }, // 7
        { u"Tout de suite"_s, at(14, 10, 0, 30, 500) }, // 8: no end, not begun
        { u"Juste fini"_s, at(14, 9, 30), at(14, 10) }, // 9: ends now
    };
    in.reminders = { reminder("{0b5a1f0e-0000-4000-8000-00000000000a}", u"Appeler"_s, at(14, 9)),
        reminder("{0b5a1f0e-0000-4000-8000-00000000000b}", u"Midi"_s, at(14, 11)),
        reminder("{0b5a1f0e-0000-4000-8000-00000000000c}", u"Fait"_s, at(14, 9), true),
        reminder("{0b5a1f0e-0000-4000-8000-00000000000d}", u"Demain"_s, midnight(15)),
        reminder("{0b5a1f0e-0000-4000-8000-00000000000e}", u"Hier"_s, at(13, 18)) };
    return in;
}

QList<DayItem> build(const Inputs& in, const QDateTime& now)
{
    return dayItems(in.tasks, in.events, in.reminders, in.odrin, now, paris());
}

QStringList ids(const QList<DayItem>& items)
{
    QStringList out;
    for (const DayItem& item : items)
        out.append(item.id);
    return out;
}

} // namespace

class DayListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyDay()
    {
        const auto items = dayItems({}, {}, {}, std::nullopt, at(14, 10), paris());
        QVERIFY(items.isEmpty());
        QCOMPARE(daySummary(items, paris()),
            u"Rien de prévu aujourd'hui : ni tâche, ni rendez-vous, ni rappel."_s);
    }

    void orderOverAllKinds()
    {
        const auto items = build(friday(), at(14, 10));
        QCOMPARE(ids(items),
            (QStringList { u"odrin-Perso\nProjets/Maison\nA"_s, u"task-1"_s, // untimed late
                u"odrin-Perso\nProjets/Maison\nC"_s, u"task-2"_s,
                u"event-3-"_s + seconds(midnight(14)), u"event-5-"_s + seconds(midnight(13)),
                u"reminder-0B5A1F0E-0000-4000-8000-00000000000E"_s, // yesterday 18:00, timed
                u"event-2-"_s + seconds(at(14, 9)),
                u"reminder-0B5A1F0E-0000-4000-8000-00000000000A"_s,
                u"event-8-"_s + seconds(at(14, 10, 0, 30), u".5"_s),
                u"odrin-Perso\nProjets/Maison\nB"_s, u"event-0-"_s + seconds(at(14, 11)),
                u"reminder-0B5A1F0E-0000-4000-8000-00000000000B"_s,
                u"event-6-"_s + seconds(at(14, 13)) }));

        QVERIFY(items.at(1)
            == (DayItem {
                u"task-1"_s, DayItem::Kind::task, std::nullopt, u"Hier"_s, std::nullopt, true }));
        QVERIFY(items.at(3)
            == (DayItem {
                u"task-2"_s, DayItem::Kind::task, std::nullopt, u"Devis"_s, u"Site"_s, false }));
        const DayItem& salon = items.at(4);
        QVERIFY(salon.kind == DayItem::Kind::event && !salon.time && salon.title == u"Salon"
            && !salon.late);
        QCOMPARE(items.at(7).time, at(14, 9));
        QVERIFY(!items.at(7).late);
        const DayItem& called = items.at(8);
        QVERIFY(
            called.kind == DayItem::Kind::reminder && called.late && called.title == u"Appeler");
        QCOMPARE(called.time, at(14, 9));
        QVERIFY(!items.at(12).late); // due at 11:00, not yet
        QCOMPARE(items.last().title, u"Occupé"_s);
    }

    void sameResultsUnderAnotherMachineZone()
    {
        const QByteArray saved = qgetenv("TZ");
        const Inputs in = friday();
        // 00:30 in Paris is still the 13th in UTC: the calendar's zone decides.
        const QDateTime lateNight = at(14, 0, 30);
        QList<QList<DayItem>> results;
        for (const char* tz : { "UTC", "Pacific/Kiritimati", "America/Los_Angeles" }) {
            qputenv("TZ", tz);
            tzset();
            results.append(build(in, lateNight));
        }
        if (saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
        tzset();
        QVERIFY(results.at(0) == results.at(1) && results.at(1) == results.at(2));
        QVERIFY(ids(results.at(0)).contains(u"odrin-Perso\nProjets/Maison\nA"_s));
        QVERIFY(ids(results.at(0)).contains(u"event-3-"_s + seconds(midnight(14))));
    }

    void summaryLines()
    {
        Inputs in;
        in.odrin.date = u"2025-03-14"_s;
        in.odrin.tasks = { task(u"A"_s, true), task(u""_s, false) };
        in.tasks = { { 2, u"Devis"_s, u"Site"_s, midnight(14) } };
        in.events = { { u"Salon"_s, midnight(14), std::nullopt, true } };
        in.reminders
            = { reminder("{0b5a1f0e-0000-4000-8000-00000000000a}", u"Appeler"_s, at(14, 9, 15)) };
        QCOMPARE(daySummary(build(in, at(14, 8)), paris()),
            u"Aujourd'hui :\n"
            "- en retard · A — Maison (tâche Odrin)\n"
            "- à faire — Maison (tâche Odrin)\n"
            "- à faire · Devis — Site (tâche Orbeline)\n"
            "- journée · Salon (agenda)\n"
            "- 09:15 · Appeler (rappel)"_s);
    }

    void ticketTexts_data()
    {
        QTest::addColumn<qint64>("total"); // -1: absent
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no access")
            << qint64(-1) << 2 << u"Ce compte Orbeline ne voit pas les tickets."_s;
        QTest::newRow("zero with tickets") << qint64(0) << 2 << u"Aucun ticket ouvert."_s;
        QTest::newRow("one") << qint64(1) << 1
                             << u"1 ticket ouvert :\n- #12 · Panne · Acme · priorité Urgent"_s;
        QTest::newRow("more than listed")
            << qint64(30) << 3
            << u"30 tickets ouverts (les 3 plus urgents) :\n- #12 · Panne · Acme · priorité Urgent\n- Sans objet\n- #14 · Écran · priorité high"_s;
        QTest::newRow("none listed")
            << qint64(3) << 0 << u"3 tickets ouverts (les 0 plus urgents) :\n"_s;
        QTest::newRow("all listed")
            << qint64(2) << 2
            << u"2 tickets ouverts :\n- #12 · Panne · Acme · priorité Urgent\n- Sans objet"_s;
    }

    void ticketTexts()
    {
        QFETCH(qint64, total);
        QFETCH(int, listed);
        QFETCH(QString, expected);
        const QList<OrbelineTicket> all { { 12, u"12"_s, u"Panne"_s, u"Urgent"_s, u"Acme"_s },
            { 13, std::nullopt, u"Sans objet"_s, u"normal"_s },
            { 14, u"14"_s, u"Écran"_s, u"high"_s } };
        OrbelineHome home;
        home.tickets = all.mid(0, listed);
        if (total >= 0)
            home.ticketTotal = total;
        QCOMPARE(ticketsSummary(home), expected);
    }

    void kindRawValues()
    {
        for (DayItem::Kind kind : { DayItem::Kind::task, DayItem::Kind::event,
                 DayItem::Kind::reminder, DayItem::Kind::odrin })
            QVERIFY(fromString<DayItem::Kind>(toString(kind)) == kind);
        QCOMPARE(toString(DayItem::Kind::odrin), u"odrin"_s);
        QVERIFY(!fromString<DayItem::Kind>(u"Task"_s));
    }
};

TAVIO_TEST(DayListTest)
#include "DayListTest.moc"
