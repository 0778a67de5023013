/*
 * Pins down the plain functions behind the day-end summary: which tickets, releases and events
 * belong to a day, how a duration reads, and what text goes in the daily note. The functions that
 * depend on the day take their moment and time zone as arguments, and a result is compared whole,
 * so order and spacing count as much as content. A slot ending in _data supplies rows, and the
 * slot with the same name without that ending fetches the columns by name and makes the call. The
 * slots share no state, so one can be run alone.
 */
#include "Summaries/DayEndFacts.h"
#include "Summaries/DayEndMarkdown.h"
#include "Summaries/HoursText.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "SummaryTestData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace SummaryTestData;

namespace {

// Puts each row under "attributes" of an entry in "data", the nesting that ticketsClosed() reads.
// All entries carry the same id "t", so tickets differ by their attributes alone.
QByteArray ticketsReply(const QList<QJsonObject>& rows)
{
    QJsonArray data;
    for (const QJsonObject& row : rows)
        data.append(QJsonObject { { u"id"_s, u"t"_s }, { u"attributes"_s, row } });
    return QJsonDocument(QJsonObject { { u"data"_s, data } }).toJson();
}

// SUMMARIES_FIXTURES has to be a string literal, because "/" is joined to it at compile time. The
// bytes are decoded as UTF-8, which the accented expected texts need.
QString fixture(const QString& name)
{
    return QString::fromUtf8(TestFiles::contents(QStringLiteral(SUMMARIES_FIXTURES "/") + name));
}

// An event without a title shows as "?", so it keeps its place in the list and the size still
// matches the number of events.
QStringList titles(const QList<DayEvent>& events)
{
    QStringList list;
    for (const DayEvent& event : events)
        list.append(event.title.value_or(u"?"_s));
    return list;
}

} // namespace

class DayEndFactsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The base row counts as closed on 4 March 2025, and each case changes one or two fields of
    // it. The expected list holds either one line or nothing.
    void ticketsClosed_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QStringList>("closed");

        const QJsonObject base { { u"ticket_number"_s, u"1042"_s },
            { u"subject"_s, u"Imprimante en panne"_s }, { u"status"_s, u"resolved"_s },
            { u"resolved_at"_s, u"2025-03-04 10:00:00"_s } };
        const QStringList line { u"1042 · Imprimante en panne"_s };
        // Works on a copy, so cases cannot affect each other. An Undefined value removes the key,
        // which lets a case tell a missing field from one holding an empty text.
        const auto with = [&base](std::initializer_list<QPair<QString, QJsonValue>> changes) {
            QJsonObject row = base;
            for (const auto& [key, value] : changes) {
                if (value.isUndefined())
                    row.remove(key);
                else
                    row.insert(key, value);
            }
            return row;
        };
        const QJsonValue none(QJsonValue::Undefined);

        QTest::newRow("resolved today") << base << line;
        QTest::newRow("closed") << with({ { u"status"_s, u"closed"_s } }) << line;
        // When ticket_status is a text it alone decides, whatever status says, in both directions.
        QTest::newRow("ticket_status wins, resolved")
            << with({ { u"ticket_status"_s, u"resolved"_s }, { u"status"_s, u"open"_s } }) << line;
        QTest::newRow("ticket_status wins, open")
            << with({ { u"ticket_status"_s, u"open"_s }, { u"status"_s, u"closed"_s } })
            << QStringList();
        // An empty text is still a text: the ticket is left out although status says "resolved".
        QTest::newRow("empty ticket_status still wins")
            << with({ { u"ticket_status"_s, u""_s } }) << QStringList();
        // A number is not a text, so the choice falls back to status, here "resolved".
        QTest::newRow("ticket_status not a text") << with({ { u"ticket_status"_s, 5 } }) << line;
        // The comparison is case-sensitive: "closed" counts and "Closed" does not.
        QTest::newRow("Closed with a capital")
            << with({ { u"status"_s, u"Closed"_s } }) << QStringList();
        QTest::newRow("no status") << with({ { u"status"_s, none } }) << QStringList();
        // closed_date is read only when resolved_at gives no usable date. It may be a bare date
        // or, as in the next case, a date with a "T" and a time.
        QTest::newRow("empty resolved_at, closed today")
            << with({ { u"resolved_at"_s, u""_s }, { u"closed_date"_s, u"2025-03-04"_s } }) << line;
        QTest::newRow("zero resolved_at, closed today")
            << with({ { u"resolved_at"_s, u"0000-00-00 00:00:00"_s },
                   { u"closed_date"_s, u"2025-03-04T08:00:00"_s } })
            << line;
        // A usable resolved_at settles the day, so closed_date is not consulted even though it
        // would bring the ticket in.
        QTest::newRow("resolved yesterday, closed today") << with(
            { { u"resolved_at"_s, u"2025-03-03 22:00:00"_s },
                { u"closed_date"_s, u"2025-03-04"_s } }) << QStringList();
        QTest::newRow("no date") << with({ { u"resolved_at"_s, none } }) << QStringList();
        QTest::newRow("23:30 stays on its day")
            << with({ { u"resolved_at"_s, u"2025-03-04 23:30:00"_s } }) << line;
        // The day is half open: 00:00:00 on the 5th already belongs to the 5th.
        QTest::newRow("just after midnight")
            << with({ { u"resolved_at"_s, u"2025-03-05 00:00:00"_s } }) << QStringList();
        QTest::newRow("no number")
            << with({ { u"ticket_number"_s, none } }) << QStringList { u"Imprimante en panne"_s };
        // Only a text number is printed. A JSON number is treated as missing, and the " · "
        // separator goes with it.
        QTest::newRow("number as JSON number")
            << with({ { u"ticket_number"_s, 1042 } }) << QStringList { u"Imprimante en panne"_s };
        QTest::newRow("no subject")
            << with({ { u"subject"_s, none } }) << QStringList { u"1042 · Sans objet"_s };
        QTest::newRow("empty subject, empty number")
            << with({ { u"subject"_s, u""_s }, { u"ticket_number"_s, u""_s } })
            << QStringList { u"Sans objet"_s };
    }

    // The leading :: is needed because the slot has the same name as the free function and would
    // hide it. The first zone is the one the hub's texts are read in, the second the one whose day
    // is asked for.
    void ticketsClosed()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QStringList, closed);
        QCOMPARE(::ticketsClosed(ticketsReply({ row }), inParis(2025, 3, 4, 18), paris(), paris()),
            closed);
    }

    void ticketsClosedZonesAndOrder()
    {
        const auto row = [](const QString& number, const QString& at) {
            return QJsonObject { { u"ticket_number"_s, number }, { u"subject"_s, u"s"_s },
                { u"status"_s, u"closed"_s }, { u"resolved_at"_s, at } };
        };
        // The later ticket comes first in the reply and stays first in the result: lines keep the
        // reply's order and are not sorted by time.
        const QByteArray reply = ticketsReply(
            { row(u"2"_s, u"2025-03-04 12:00:00"_s), row(u"1"_s, u"2025-03-04 00:30:00"_s) });
        QCOMPARE(::ticketsClosed(reply, inParis(2025, 3, 4, 18), paris(), paris()),
            (QStringList { u"2 · s"_s, u"1 · s"_s }));
        // 00:30 in Paris is still the 3rd in UTC.
        QCOMPARE(::ticketsClosed(reply, utc(2025, 3, 4, 18), paris(), QTimeZone::utc()),
            QStringList { u"2 · s"_s });
        // Hub texts read in UTC: 00:30 UTC is on the 4th in UTC.
        QCOMPARE(::ticketsClosed(reply, utc(2025, 3, 4, 18), QTimeZone::utc(), QTimeZone::utc()),
            (QStringList { u"2 · s"_s, u"1 · s"_s }));
        // A "data" that is not an array and a body that is not JSON both give an empty list, not
        // an error.
        QVERIFY(::ticketsClosed("{\"data\": 3}", inParis(2025, 3, 4), paris(), paris()).isEmpty());
        QVERIFY(::ticketsClosed("nope", inParis(2025, 3, 4), paris(), paris()).isEmpty());
    }

    // The inbox runs roughly from newest to oldest, but the result runs from oldest to newest and
    // names a title once, at its earliest time. Here v3 at 09:00 comes before v2 at 16:00, and v3
    // at 17:00 adds nothing. Missing tags count as not a release.
    void releasesToday()
    {
        const QStringList release { u"ev:release.published"_s };
        const QList<TavioNotification> inbox {
            notification(u"v3"_s, inParis(2025, 3, 4, 17), release),
            notification(u"v2"_s, inParis(2025, 3, 4, 16), release),
            notification(u"v3"_s, inParis(2025, 3, 4, 9), release),
            notification(u"after midnight"_s, utc(2025, 3, 3, 23, 30), release), // 00:30 in Paris
            notification(u"yesterday"_s, inParis(2025, 3, 3, 23, 59), release),
            notification(u"tomorrow"_s, inParis(2025, 3, 5), release),
            notification(
                u"not a release"_s, inParis(2025, 3, 4, 12), QStringList { u"ev:call.missed"_s }),
            notification(u"no tags"_s, inParis(2025, 3, 4, 12), std::nullopt),
        };
        QCOMPARE(::releasesToday(inbox, inParis(2025, 3, 4, 18), paris()),
            (QStringList { u"after midnight"_s, u"v3"_s, u"v2"_s }));
    }

    // An event belongs to tomorrow by its start alone. All-day events come first, then the others
    // by start time, so 23:30 moves from first in the input to last.
    void tomorrowEvents()
    {
        const QList<DayEvent> events {
            { u"late on the 30th"_s, inParis(2025, 3, 30, 23, 30), std::nullopt, false },
            { u"31st midnight"_s, inParis(2025, 3, 31), std::nullopt, false },
            { u"tonight"_s, inParis(2025, 3, 29, 20), inParis(2025, 3, 29, 22), false },
            { u"30th midnight"_s, inParis(2025, 3, 30), std::nullopt, false },
            { u"all day"_s, inParis(2025, 3, 30), inParis(2025, 3, 31), true },
        };
        const QStringList expected { u"all day"_s, u"30th midnight"_s, u"late on the 30th"_s };
        // The clocks go forward in the night after the 29th.
        QCOMPARE(titles(::tomorrowEvents(events, inParis(2025, 3, 29, 14), paris())), expected);
        // Adding 24 hours instead of one calendar day would fail here: the 30th lasts 23 hours in
        // Paris, so 23:30 on the 29th plus 24 hours is 00:30 on the 31st.
        QCOMPARE(titles(::tomorrowEvents(events, inParis(2025, 3, 29, 23, 30), paris())), expected);
        // Now that tomorrow is the 31st, only "31st midnight" is left. The all-day event that ends
        // at that same midnight does not count.
        QCOMPARE(titles(::tomorrowEvents(events, utc(2025, 3, 29, 23, 30), paris())).size(),
            1); // already the 30th
    }

    // Seconds are rounded to the nearest minute before being split into hours, with halves going
    // away from zero. So 3570 s is 59.5 minutes, rounds to 60 and reads "1 h 00", never "60 min".
    void hoursText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");

        QTest::newRow("0") << 0.0 << u"0 min"_s;
        QTest::newRow("29.5 s") << 29.5 << u"0 min"_s;
        QTest::newRow("30 s") << 30.0 << u"1 min"_s;
        QTest::newRow("59 s") << 59.0 << u"1 min"_s;
        QTest::newRow("1800 s") << 1800.0 << u"30 min"_s;
        QTest::newRow("3569 s") << 3569.0 << u"59 min"_s;
        QTest::newRow("3570 s") << 3570.0 << u"1 h 00"_s;
        QTest::newRow("3599 s") << 3599.0 << u"1 h 00"_s;
        QTest::newRow("5400 s") << 5400.0 << u"1 h 30"_s;
        QTest::newRow("36000 s") << 36000.0 << u"10 h 00"_s;
        QTest::newRow("100 hours") << 360000.0 << u"100 h 00"_s;
        // 1e12 s rounds to 16666666667 minutes, which is 277777777 hours and 47 minutes, so the
        // minute count needs more than 32 bits.
        QTest::newRow("beyond 32 bits") << 1e12 << u"277777777 h 47"_s;
        QTest::newRow("-29.5 s") << -29.5 << u"0 min"_s;
        // Negative durations round away from zero too, and stay in minutes whatever their size:
        // two hours read "-120 min".
        QTest::newRow("-30 s") << -30.0 << u"-1 min"_s;
        QTest::newRow("-90 s") << -90.0 << u"-2 min"_s;
        QTest::newRow("-2 hours") << -7200.0 << u"-120 min"_s;
        // Values that are not finite, or whose minutes do not fit an integer, read "0 min".
        // Converting such a double to an integer would be undefined behaviour.
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << u"0 min"_s;
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity() << u"0 min"_s;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << u"0 min"_s;
        QTest::newRow("too many minutes") << 1e30 << u"0 min"_s;
        QTest::newRow("too many negative minutes") << -1e30 << u"0 min"_s;
    }

    void hoursText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(::hoursText(seconds), text);
    }

    // Fills every kind of section at once and compares the whole text with a fixture file, so a
    // change in wording, order or blank lines has to be made there as well.
    void markdownFull()
    {
        DayEnd summary(inParis(2025, 3, 4, 18));
        summary.projects
            = { { u"Site vitrine"_s, 12600 }, { u"Compta"_s, 7200 }, { u"Perso"_s, 61 } };
        summary.week = { { u"Site vitrine"_s, 50000 }, { u"Compta"_s, 25900 } };
        summary.runsOK = 3;
        summary.runsFailed = 1;
        summary.releases = { u"Tavio 2.1"_s };
        summary.ticketsClosed = { u"1042 · Imprimante en panne"_s, u"Sans objet"_s };
        summary.odrinDone = { u"Appeler le comptable"_s };
        // Covers events with and without a title, all day and timed, with and without an end. The
        // one given as 08:30 UTC is 09:30 in the Paris zone passed below.
        summary.tomorrow = { { std::nullopt, inParis(2025, 3, 5), inParis(2025, 3, 6), true },
            { u"Salon"_s, inParis(2025, 3, 5), inParis(2025, 3, 6), true },
            { u"Point équipe"_s, utc(2025, 3, 5, 8, 30), std::nullopt, false },
            { std::nullopt, inParis(2025, 3, 5, 14), inParis(2025, 3, 5, 15), false } };
        summary.notes = { u"Orbeline ne répond pas."_s };
        QCOMPARE(dayEndMarkdown(summary, paris()), fixture(u"day-end-full.md"_s));
    }

    // Each case leaves out most sections. The sentence for an empty day appears only when nothing
    // else does: a week total alone is enough to replace it.
    void markdownSections_data()
    {
        QTest::addColumn<qint64>("ok");
        QTest::addColumn<qint64>("failed");
        QTest::addColumn<double>("week");
        QTest::addColumn<QString>("block");

        const QString title = u"## Fin de journée\n\n"_s;
        QTest::newRow("nothing") << qint64(0) << qint64(0) << 0.0
                                 << title + u"Rien de noté aujourd’hui.\n"_s;
        QTest::newRow("week only")
            << qint64(0) << qint64(0) << 7200.0 << title + u"Cette semaine : 2 h 00\n"_s;
        QTest::newRow("3 ok, 1 failed")
            << qint64(3) << qint64(1) << 0.0
            << title + u"**Fait**\n- Ruddo : 3 lancements réussis, 1 en échec\n"_s;
        // French uses the singular for zero, hence "0 lancement réussi". The failed count is
        // printed only when it is above zero.
        QTest::newRow("0 ok, 2 failed")
            << qint64(0) << qint64(2) << 0.0
            << title + u"**Fait**\n- Ruddo : 0 lancement réussi, 2 en échec\n"_s;
        QTest::newRow("1 ok") << qint64(1) << qint64(0) << 0.0
                              << title + u"**Fait**\n- Ruddo : 1 lancement réussi\n"_s;
        QTest::newRow("2 ok") << qint64(2) << qint64(0) << 0.0
                              << title + u"**Fait**\n- Ruddo : 2 lancements réussis\n"_s;
    }

    void markdownSections()
    {
        QFETCH(qint64, ok);
        QFETCH(qint64, failed);
        QFETCH(double, week);
        QFETCH(QString, block);
        DayEnd summary(inParis(2025, 3, 4, 18));
        summary.runsOK = ok;
        summary.runsFailed = failed;
        // A zero leaves the week list empty, so "nothing" means no entry at all and not a project
        // with no time.
        if (week > 0)
            summary.week = { { u"Compta"_s, week } };
        // Set for every case yet absent from every expected block: notes about sources that did
        // not answer stay out of the Markdown.
        summary.notes = { u"Ruddo ne répond pas."_s };
        QCOMPARE(dayEndMarkdown(summary, paris()), block);
    }

    // Breaks are added until the text ends with two, giving one blank line before the block. "abc"
    // gets two, "abc\n" one and "abc\n\n" none. Extra breaks already there are kept, and an empty
    // text gets none in front.
    void appendingToNote_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("hasNote");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("result");

        const QString fresh = u"# Mardi 4 mars 2025\n"_s;
        QTest::newRow("no final break") << u"abc"_s << true << fresh << u"abc\n\nBLOCK\n"_s;
        QTest::newRow("one final break") << u"abc\n"_s << true << fresh << u"abc\n\nBLOCK\n"_s;
        QTest::newRow("two final breaks") << u"abc\n\n"_s << true << fresh << u"abc\n\nBLOCK\n"_s;
        QTest::newRow("three final breaks")
            << u"abc\n\n\n"_s << true << fresh << u"abc\n\n\nBLOCK\n"_s;
        // A note that exists but is empty is used as it is; the fresh text is only for a note that
        // does not exist.
        QTest::newRow("empty note wins over fresh") << QString() << true << fresh << u"BLOCK\n"_s;
        QTest::newRow("no note, fresh text")
            << QString() << false << fresh << u"# Mardi 4 mars 2025\n\nBLOCK\n"_s;
        QTest::newRow("no note, empty fresh") << QString() << false << QString() << u"BLOCK\n"_s;
        // Nothing looks for an earlier block, so appending twice gives two.
        QTest::newRow("earlier block kept")
            << u"x\n\nBLOCK\n"_s << true << fresh << u"x\n\nBLOCK\n\nBLOCK\n"_s;
    }

    // hasNote carries the difference between no note (std::nullopt) and an existing empty one,
    // which the text column alone cannot express.
    void appendingToNote()
    {
        QFETCH(QString, note);
        QFETCH(bool, hasNote);
        QFETCH(QString, fresh);
        QFETCH(QString, result);
        QCOMPARE(
            ::appendingToNote(hasNote ? std::optional(note) : std::nullopt, fresh, u"BLOCK\n"_s),
            result);
    }

    // The name, title and date all follow the day in the given zone: 23:30 UTC on the 4th is named
    // for the 5th in Paris and for the 4th in UTC.
    void dailyNote()
    {
        QCOMPARE(
            OdrinDailyNote::fileName(inParis(2025, 3, 4, 23, 59), paris()), u"2025-03-04.md"_s);
        QCOMPARE(OdrinDailyNote::fileName(utc(2025, 3, 4, 23, 30), paris()), u"2025-03-05.md"_s);
        QCOMPARE(OdrinDailyNote::fileName(utc(2025, 3, 4, 23, 30), QTimeZone::utc()),
            u"2025-03-04.md"_s);

        const QDateTime day = inParis(2025, 3, 4, 18);
        // Without a template the built-in one is used. The space after "- [ ]" is part of it.
        QCOMPARE(OdrinDailyNote::fresh(day, std::nullopt, paris()),
            u"# Mardi 4 mars 2025\n\n## Idées\n\n## À faire\n- [ ] \n\n## Notes\n"_s);
        // Every occurrence of a placeholder is replaced, but only in its exact spelling: "{{ date
        // }}" with spaces is left alone below.
        QCOMPARE(OdrinDailyNote::fresh(day, u"{{date}} / {{date}}\n{{title}}"_s, paris()),
            u"2025-03-04 / 2025-03-04\nMardi 4 mars 2025"_s);
        QCOMPARE(OdrinDailyNote::fresh(day, u"Rien à remplacer {{ date }}"_s, paris()),
            u"Rien à remplacer {{ date }}"_s);
        // An empty template is still a template: the result is empty, not the built-in text.
        QCOMPARE(OdrinDailyNote::fresh(day, QString(), paris()), QString());
        QCOMPARE(OdrinDailyNote::fresh(inParis(2025, 6, 1, 0, 30), u"{{title}}"_s, paris()),
            u"Dimanche 1 juin 2025"_s);
        // The title's day is the zone's: 23:30 UTC is already Wednesday in Paris.
        QCOMPARE(OdrinDailyNote::fresh(utc(2025, 3, 4, 23, 30), u"{{title}} {{date}}"_s, paris()),
            u"Mercredi 5 mars 2025 2025-03-05"_s);
    }
};

// The .moc include that follows is needed because a Q_OBJECT class is declared in this .cpp. QTest
// finds the slots through the meta-object it holds.
TAVIO_TEST(DayEndFactsTest)
#include "DayEndFactsTest.moc"
