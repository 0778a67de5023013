// One day's events from a calendar file of 5,000 events over three years, 200 of them
// repeating (weekly, daily, monthly, with excluded dates), in the Paris zone. One iteration
// reads the file, leaves out the far events, lets libical read the rest and expands the
// repeating ones, on one core; the target is under 50 ms.
#include "Base/Defaults.h"
#include "Platform/IcsCalendar.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <QCoroTask>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int eventCount = 5000;
constexpr int repeatingCount = 200;

const char* const parisZone = "BEGIN:VTIMEZONE\r\nTZID:Europe/Paris\r\n"
                              "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
                              "TZNAME:CEST\r\nDTSTART:19700329T020000\r\n"
                              "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
                              "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
                              "TZNAME:CET\r\nDTSTART:19701025T030000\r\n"
                              "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
                              "END:VTIMEZONE\r\n";

QByteArray stamp(const QDateTime& local)
{
    return local.toString(u"yyyyMMdd'T'HHmmss"_s).toLatin1();
}

QByteArray calendarText()
{
    const char* const rules[]
        = { "FREQ=WEEKLY", "FREQ=DAILY;INTERVAL=2", "FREQ=MONTHLY", "FREQ=WEEKLY;BYDAY=MO,WE,FR" };
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tavio bench//FR\r\n";
    text += parisZone;
    quint32 seed = 12345;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (int i = 0; i < eventCount; ++i) {
        const QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(8, 0))
                                    .addDays(next(3 * 365))
                                    .addSecs(1800 * next(20));
        const QDateTime end = start.addSecs(1800 * (1 + next(4)));
        text += "BEGIN:VEVENT\r\nUID:event-" + QByteArray::number(i)
            + "@bench\r\nDTSTAMP:20250101T000000Z\r\n";
        text += "SUMMARY:Rendez-vous " + QByteArray::number(i) + "\r\n";
        text += "DTSTART;TZID=Europe/Paris:" + stamp(start) + "\r\n";
        text += "DTEND;TZID=Europe/Paris:" + stamp(end) + "\r\n";
        if (i < repeatingCount) {
            text += QByteArray("RRULE:") + rules[i % 4] + "\r\n";
            text += "EXDATE;TZID=Europe/Paris:" + stamp(start.addDays(7)) + "\r\n";
        }
        text += "END:VEVENT\r\n";
    }
    text += "END:VCALENDAR\r\n";
    return text;
}

void BM_CalendarDay(benchmark::State& state)
{
    int argc = 1;
    char name[] = "bench_calendar";
    char* argv[] = { name, nullptr };
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"agenda.ics"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(calendarText()) < 0) {
        state.SkipWithError("cannot write the calendar file");
        return;
    }
    file.close();
    Defaults defaults(folder.filePath(u"defaults.json"_s));
    defaults.set(IcsCalendar::sourcesKey(), QStringList { path });
    const QTimeZone paris("Europe/Paris");
    IcsCalendar calendar(defaults, paris);
    const QDateTime start = QDate(2025, 6, 2).startOfDay(paris);
    const QDateTime end = QDate(2025, 6, 3).startOfDay(paris);

    qsizetype found = 0;
    for (auto _ : state) {
        const QList<CalendarSource::Event> events = QCoro::waitFor(calendar.events(start, end));
        found = events.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["events"] = double(found);
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
}
BENCHMARK(BM_CalendarDay)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
