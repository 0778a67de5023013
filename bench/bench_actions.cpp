// The speech chunker on an 8,000-character Markdown answer arriving in 400 growing pieces, as
// the launcher feeds it while a reply streams in; the slowest single feed is the figure that
// matters (target under 2 ms on one core), since every feed cleans the whole answer again.
// Each piece keeps its best time over the runs, so that another program taking the core for a
// moment does not pass for the chunker's own cost; the figure is the worst of those.
#include "Actions/SpeechChunker.h"

#include <QElapsedTimer>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype answerLength = 8000;
constexpr int pieces = 400;

QString answer()
{
    const QString section
        = u"## Ta journée\n\n"
          "Tu as **trois** rendez-vous aujourd’hui : le point avec Ternavia à 10:30, "
          "la revue du [devis](https://garno.vun.fr/devis/42) et un appel à 16 h. 🙂\n\n"
          "- Relancer `facture-2026-03` (3.5 k€ en retard)\n"
          "- Finir la maquette dans Marjolet…\n"
          "1. Lire les tickets ouverts\n"
          "2. Répondre à Nilo’s café ? Oui !\n\n"
          "| Projet | Heures |\n|:---|---:|\n| Refonte | 4 |\n\n"
          "> Pense à la note d’Odrin.\n\n"
          "```\nlet total = 12\n```\n\n"_s;
    QString text;
    while (text.size() < answerLength)
        text += section;
    text.truncate(answerLength);
    return text;
}

void BM_SpeechChunkerStreamed(benchmark::State& state)
{
    const QString text = answer();
    std::vector<double> bestMs(pieces + 1, std::numeric_limits<double>::max());
    for (auto _ : state) {
        SpeechChunker chunker;
        int chunks = 0;
        for (int i = 1; i <= pieces; ++i) {
            const QString received = text.left(text.size() * i / pieces);
            QElapsedTimer timer;
            timer.start();
            const std::optional<QString> chunk = chunker.feed(received);
            bestMs[i] = std::min(bestMs[i], double(timer.nsecsElapsed()) / 1e6);
            chunks += chunk ? 1 : 0;
        }
        benchmark::DoNotOptimize(chunker.finish(text));
        benchmark::DoNotOptimize(chunks);
    }
    state.counters["slowest_feed_ms"] = *std::max_element(bestMs.begin() + 1, bestMs.end());
}
BENCHMARK(BM_SpeechChunkerStreamed)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
