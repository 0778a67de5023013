// Totals and work blocks over a year of timer sessions (about 20,000, six segments each). One
// iteration is the whole year on one core; the target is under 50 ms.
#include "Time/Category.h"
#include "Time/Session.h"
#include "Time/ThemeStore.h"
#include "Time/WorkBlock.h"

#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

constexpr int sessionCount = 20000;

const QList<Session>& year()
{
    static const QList<Session> sessions = [] {
        using namespace Qt::StringLiterals;
        const QStringList apps { u"Xcode"_s, u"Google Chrome"_s, u"Mail"_s, u"Aperçu"_s,
            u"Cursor"_s, u"Slack"_s, u"Figma"_s, u"Terminal"_s, u"Pages"_s, u"Calculator"_s };
        const QStringList titles { u"main.swift — Tavio"_s, u"Boîte de réception - Gmail"_s,
            u"Devis Ternavia"_s, u"nginx.conf — vun-observe"_s, u"Le Monde"_s, u"Réunion équipe"_s,
            u"Pull requests · GitHub"_s, u"Rapport - Pages"_s };
        QList<Session> list;
        list.reserve(sessionCount);
        // UTC as the session file and the tracker give it.
        QDateTime at(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
        for (int i = 0; i < sessionCount; ++i) {
            Session session(at, u"Session %1"_s.arg(i));
            QDateTime cursor = at;
            for (int s = 0; s < 6; ++s) {
                const int length = 30 + (i * 7 + s * 13) % 600;
                const int gap = (i + s) % 4 == 0 ? 150 : 10;
                Segment segment { apps[(i + s) % apps.size()], titles[(i * 3 + s) % titles.size()],
                    s % 3 == 0 ? std::optional<QString>(u"devis-%1.pdf"_s.arg(i % 50))
                               : std::nullopt,
                    cursor, cursor.addSecs(length) };
                session.segments.append(segment);
                cursor = segment.end.addSecs(gap);
            }
            session.end = cursor;
            list.append(session);
            at = at.addSecs(26 * 60); // about 55 sessions a day
        }
        return list;
    }();
    return sessions;
}

void BM_totals(benchmark::State& state)
{
    const QList<Session>& sessions = year();
    const QList<ThemeRule> rules = ThemeStore::defaultThemes();
    for (auto _ : state) {
        qsizetype blocks = 0;
        for (const Session& session : sessions) {
            blocks += session.byCategory(60).size();
            blocks += session.byTheme(rules, 60).size();
            blocks += session.byItem(60).size();
            blocks += session.blocks(60).size();
        }
        benchmark::DoNotOptimize(blocks);
    }
    state.SetItemsProcessed(state.iterations() * sessionCount);
}
BENCHMARK(BM_totals)->Unit(benchmark::kMillisecond);

// Each kind of totals alone: 0 category, 1 theme, 2 item, 3 application.
void BM_kind(benchmark::State& state)
{
    const QList<Session>& sessions = year();
    const QList<ThemeRule> rules = ThemeStore::defaultThemes();
    for (auto _ : state) {
        qsizetype blocks = 0;
        for (const Session& session : sessions) {
            switch (state.range(0)) {
            case 0:
                blocks += session.byCategory(60).size();
                break;
            case 1:
                blocks += session.byTheme(rules, 60).size();
                break;
            case 2:
                blocks += session.byItem(60).size();
                break;
            default:
                blocks += session.blocks(60).size();
                break;
            }
        }
        benchmark::DoNotOptimize(blocks);
    }
}
BENCHMARK(BM_kind)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_workBlocks(benchmark::State& state)
{
    const QList<Session>& sessions = year();
    const QList<ThemeRule> rules = ThemeStore::defaultThemes();
    for (auto _ : state) {
        qsizetype blocks = 0;
        for (const Session& session : sessions)
            blocks += session.workBlocks(rules, 60).size();
        benchmark::DoNotOptimize(blocks);
    }
    state.SetItemsProcessed(state.iterations() * sessionCount);
}
BENCHMARK(BM_workBlocks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
