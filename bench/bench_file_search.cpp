// The file search's walk of a home folder with 100,000 entries (files in nested folders, a
// hidden and a build folder among them), for a word and for a kind with a date; target under
// 300 ms on one core.
#include "Platform/HomeWalk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

constexpr int folders = 1000;
constexpr int filesPerFolder = 99; // with the folders: 100,000 entries

const QString& home()
{
    static QTemporaryDir dir;
    static const bool built = [] {
        const QStringList words { u"Facture"_s, u"réunion"_s, u"Budget"_s, u"devis"_s,
            u"Présentation"_s, u"notes"_s, u"Photo"_s, u"rapport"_s, u"contrat"_s };
        const QStringList suffixes { u".pdf"_s, u".docx"_s, u".png"_s, u".md"_s, u".txt"_s,
            u".xlsx"_s, u".jpg"_s };
        for (int f = 0; f < folders; ++f) {
            // Ten levels of nesting, and some folders the walk never enters.
            QString folder = dir.path() + u"/Projets/p%1/s%2"_s.arg(f % 100).arg(f / 100);
            if (f % 50 == 0)
                folder += u"/node_modules"_s;
            else if (f % 50 == 1)
                folder += u"/.cache"_s;
            QDir().mkpath(folder);
            for (int i = 0; i < filesPerFolder; ++i) {
                QFile file(folder
                    + u"/%1 %2-%3%4"_s.arg(words[(f + i) % words.size()])
                          .arg(f)
                          .arg(i)
                          .arg(suffixes[i % suffixes.size()]));
                file.open(QIODevice::WriteOnly);
            }
        }
        return true;
    }();
    Q_UNUSED(built);
    static const QString path = dir.path();
    return path;
}

void walk(benchmark::State& state, const QString& text)
{
    const QString& root = home();
    const ParsedQuery query = parseQuery(text);
    const std::atomic_bool cancelled = false;
    std::optional<qint64> since;
    if (query.date)
        since = QDateTime::currentDateTimeUtc().addDays(-1).toMSecsSinceEpoch();
    for ([[maybe_unused]] auto _ : state) {
        auto hits = HomeWalk::walk(root, query, since, {}, cancelled);
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel("100,000 entries, target under 300 ms");
}

void walkForAWord(benchmark::State& state)
{
    walk(state, u"reunion"_s);
}

void walkForAKindAndDate(benchmark::State& state)
{
    walk(state, u"pdf aujourd'hui"_s);
}

} // namespace

BENCHMARK(walkForAWord)->Unit(benchmark::kMillisecond);
BENCHMARK(walkForAKindAndDate)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
