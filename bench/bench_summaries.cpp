// Hours per project for one week, out of a year of timer sessions (about 20,000, six segments
// each) and 10,000 agent-runner timings. One iteration is one week's lines on one core; the
// target is under 20 ms.
// The day-end model's minute tick with the notes app's export of 1,000 open tasks, all already
// in the seen list: the export unchanged since the last tick (argument 0), or written again with
// the same tasks (argument 1: read and compared with the list, nothing stored). Target under
// 5 ms on one core (run it under taskset -c N).
#include "Assistant/AssistantRig.h"
#include "Family/OdrinSeen.h"
#include "Family/OdrinTasks.h"
#include "Runner/RunnerClient.h"
#include "Summaries/RuddoTiming.h"
#include "Tavio/Summaries/DayEndModel.h"
#include "support/FakeCalendarSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int sessionCount = 20000;
constexpr int timingCount = 10000;

const QStringList& projectIDs()
{
    static const QStringList ids = [] {
        QStringList list;
        for (int i = 0; i < 12; ++i)
            list.append(u"proj-%1"_s.arg(i));
        return list;
    }();
    return ids;
}

const QHash<QString, QString>& names()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> map;
        // Two ids of twelve stay unknown, so their timings fall back to the folder.
        for (int i = 0; i < 10; ++i)
            map.insert(projectIDs()[i], u"Projet %1"_s.arg(i));
        return map;
    }();
    return table;
}

const QList<Session>& year()
{
    static const QList<Session> sessions = [] {
        QList<Session> list;
        list.reserve(sessionCount);
        QDateTime at(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
        for (int i = 0; i < sessionCount; ++i) {
            const QString id = projectIDs()[i % projectIDs().size()];
            Session session(at, u"Session %1"_s.arg(i),
                i % 5 == 0 ? std::nullopt : std::optional(id),
                i % 7 == 0 ? std::optional(u"Perso"_s) : std::nullopt);
            QDateTime cursor = at;
            for (int s = 0; s < 6; ++s) {
                const int length = 30 + (i * 7 + s * 13) % 600;
                session.segments.append(Segment {
                    u"Éditeur"_s, std::nullopt, std::nullopt, cursor, cursor.addSecs(length) });
                cursor = cursor.addSecs(length + 10);
            }
            session.end = cursor;
            session.sentToRuddo = i % 3 == 0;
            list.append(session);
            at = at.addSecs(26 * 60);
        }
        return list;
    }();
    return sessions;
}

QByteArray timingsReply()
{
    QJsonArray entries;
    QDateTime at(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < timingCount; ++i) {
        QJsonObject entry { { u"started_at"_s, at.toString(Qt::ISODate) },
            { u"kind"_s, i % 4 == 0 ? u"agent"_s : u"human"_s },
            { u"ms"_s, 60'000 + (i * 7919) % 3'600'000 } };
        if (i % 6 != 0)
            entry.insert(u"project_id"_s, projectIDs()[i % projectIDs().size()]);
        entry.insert(u"folder"_s, u"/home/lea/dev/site-%1/"_s.arg(i % 9));
        entries.append(entry);
        at = at.addSecs(52 * 60);
    }
    return QJsonDocument(QJsonObject { { u"timings"_s, entries } }).toJson(QJsonDocument::Compact);
}

const QList<RuddoTiming>& timings()
{
    static const QList<RuddoTiming> list = parseTimings(timingsReply());
    return list;
}

void BM_weekHours(benchmark::State& state)
{
    const QTimeZone paris("Europe/Paris");
    const QDateTime start(QDate(2025, 6, 2), QTime(0, 0), paris);
    const QDateTime end = start.addDays(7);
    const std::optional<QList<RuddoTiming>> runner = timings();
    const QList<Session>& sessions = year();
    for (auto _ : state) {
        const auto lines = projectHours(runner, names(), sessions, start, end);
        benchmark::DoNotOptimize(lines);
    }
    state.counters["sessions"] = double(sessions.size());
    state.counters["timings"] = double(runner->size());
}
BENCHMARK(BM_weekHours)->Unit(benchmark::kMillisecond);

void BM_parseTimings(benchmark::State& state)
{
    const QByteArray reply = timingsReply();
    for (auto _ : state) {
        const auto parsed = parseTimings(reply);
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["timings"] = double(timingCount);
}
BENCHMARK(BM_parseTimings)->Unit(benchmark::kMillisecond);

void BM_dayEndTick(benchmark::State& state)
{
    int argc = 1;
    char name[] = "bench";
    char* argv[] = { name, nullptr };
    QCoreApplication application(argc, argv);
    AssistantRig rig;
    FakeCalendarSource calendar;
    OdrinTasks exported;
    exported.date = OdrinTasks::day(rig.clock.now(), QTimeZone::utc());
    for (int i = 0; i < 1000; ++i)
        exported.tasks.append(
            OdrinTasks::Item { u"Tâche numéro %1 à finir"_s.arg(i), u"aujourd'hui"_s, i % 10 == 0,
                u"Coffre"_s, u"Projets/Note %1"_s.arg(i / 20), u"odrin://open?note=%1"_s.arg(i) });
    if (!rig.env.writeFile(
            OdrinTasks::fileURL(), QJsonDocument(exported.toJson().toQt().toObject()).toJson()))
        qFatal("the export could not be written");
    Assistant& assistant = rig.make();
    RunnerClient runner;
    DayEndModel model(DayEndModel::Services {
        rig.clock, rig.defaults, rig.hub, runner, calendar, rig.workspace, {}, Calendar {} });
    // The first tick fills the seen list; the others find nothing new.
    model.tick(assistant);
    if (OdrinSeen::read(rig.defaults).tasks.size() != 1000)
        qFatal("the seen list was not filled");
    // Argument 1: the notes app wrote its export again since the last tick, unchanged.
    const bool rewritten = state.range(0) == 1;
    QFile file(OdrinTasks::fileURL());
    QDateTime written = QFileInfo(file).lastModified();
    for (auto _ : state) {
        if (rewritten) {
            state.PauseTiming();
            written = written.addSecs(60);
            if (!file.open(QIODevice::ReadWrite)
                || !file.setFileTime(written, QFileDevice::FileModificationTime))
                qFatal("the export's time could not be changed");
            file.close();
            state.ResumeTiming();
        }
        model.tick(assistant);
    }
    state.counters["tasks"] = 1000;
}
BENCHMARK(BM_dayEndTick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
