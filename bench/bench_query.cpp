// Folding and query parsing over a corpus of 10,000 French launcher lines. One iteration is the
// whole corpus on one core; the target is under 20 ms per corpus for each.
#include "Base/Fold.h"
#include "Launch/Query.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int corpusLines = 10000;

// Words as people type them: accents, capitals, typographic apostrophes, kind words and date
// phrases among plain words.
const QStringList& words()
{
    static const QStringList list {
        QStringLiteral("rapport"),
        QStringLiteral("Réunion"),
        QStringLiteral("équipe"),
        QStringLiteral("facture"),
        QStringLiteral("Impôts"),
        QStringLiteral("l’été"),
        QStringLiteral("d’Ruddo"),
        QStringLiteral("aujourd’hui"),
        QStringLiteral("Aujourd'hui"),
        QStringLiteral("cette semaine"),
        QStringLiteral("ce mois-ci"),
        QStringLiteral("ce mois"),
        QStringLiteral("cette année"),
        QStringLiteral("CETTE ANNÉE"),
        QStringLiteral("hier"),
        QStringLiteral("fichier"),
        QStringLiteral("PDF"),
        QStringLiteral("Photos"),
        QStringLiteral("vidéos"),
        QStringLiteral("tableur"),
        QStringLiteral("dossier"),
        QStringLiteral("docx"),
        QStringLiteral("Orbeline"),
        QStringLiteral("Noël"),
        QStringLiteral("cœur"),
        QStringLiteral("Œuvre"),
        QStringLiteral("présentation"),
        QStringLiteral("budget"),
        QStringLiteral("2025"),
        QStringLiteral("contrat"),
        QStringLiteral("Très"),
        QStringLiteral("à"),
        QStringLiteral("où"),
        QStringLiteral("déjà"),
        QStringLiteral("Ça"),
        QStringLiteral("garçon"),
        QStringLiteral("naïve"),
        QStringLiteral("Ève"),
        QStringLiteral("hôtel"),
        QStringLiteral("crème"),
        QStringLiteral("brûlée"),
        QStringLiteral("planning"),
        QStringLiteral("notes"),
        QStringLiteral("Tilo"),
        QStringLiteral("demain"),
        QStringLiteral("rendez-vous"),
        QStringLiteral("tâches"),
        QStringLiteral("this week"),
        QStringLiteral("yesterday"),
        QStringLiteral("Écran"),
        QStringLiteral("projet"),
        QStringLiteral("Marché"),
        QStringLiteral("comptes"),
        QStringLiteral("santé"),
        QStringLiteral("école"),
        QStringLiteral("images"),
        QStringLiteral("csv"),
        QStringLiteral("export"),
        QStringLiteral("Qu’est-ce"),
        QStringLiteral("numéro"),
    };
    return list;
}

// The same corpus on every run: a fixed linear congruential sequence, no library distribution.
const QStringList& corpus()
{
    static const QStringList lines = [] {
        std::uint64_t seed = 0x5DEECE66DULL;
        const auto next = [&seed](std::uint64_t bound) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return (seed >> 33) % bound;
        };
        const QStringList& pool = words();
        QStringList out;
        out.reserve(corpusLines);
        for (int i = 0; i < corpusLines; ++i) {
            const int count = 3 + int(next(10)); // 3 to 12 words
            QString line;
            for (int w = 0; w < count; ++w) {
                if (w > 0)
                    line += QLatin1Char(' ');
                line += pool.at(qsizetype(next(std::uint64_t(pool.size()))));
            }
            out.append(line);
        }
        return out;
    }();
    return lines;
}

void foldCorpus(benchmark::State& state)
{
    const QStringList& lines = corpus();
    for ([[maybe_unused]] auto _ : state) {
        for (const QString& line : lines) {
            QString folded = fold(line);
            benchmark::DoNotOptimize(folded);
        }
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
    state.SetLabel("per corpus of 10000 lines");
}

void parseQueryCorpus(benchmark::State& state)
{
    const QStringList& lines = corpus();
    for ([[maybe_unused]] auto _ : state) {
        for (const QString& line : lines) {
            ParsedQuery parsed = parseQuery(line);
            benchmark::DoNotOptimize(parsed);
        }
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
    state.SetLabel("per corpus of 10000 lines");
}

} // namespace

BENCHMARK(foldCorpus)->Unit(benchmark::kMillisecond);
BENCHMARK(parseQueryCorpus)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
