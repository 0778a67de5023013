// Whether a task is ticked in a 10,000-line Markdown note (accented French text, Windows line
// endings, the task absent so that every line is read), target under 10 ms on one core.
#include "Family/OdrinSeen.h"

#include <QString>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int lineCount = 10000;

const QString& note()
{
    static const QString text = [] {
        const QString forms[] = { u"- [x] Relancer le devis n°%1 pour l’équipe"_s,
            u"  * [ ] Préparer la réunion %1 avec Chloé"_s, u"## Semaine %1"_s,
            u"Une ligne de notes ordinaire, numéro %1, sans case."_s,
            u"\t+ [X] Payer la facture %1 ✓"_s };
        QString out;
        for (int i = 0; i < lineCount; ++i)
            out += forms[i % 5].arg(i) + u"\r\n"_s;
        return out;
    }();
    return text;
}

void BM_isTickedTenThousandLines(benchmark::State& state)
{
    const QString& text = note();
    for (auto _ : state) {
        benchmark::DoNotOptimize(isTicked(u"Rappeler le garage"_s, text));
    }
    state.SetLabel("10000 lines, task absent");
}
BENCHMARK(BM_isTickedTenThousandLines)->Unit(benchmark::kMillisecond);

void BM_isTickedFoundLast(benchmark::State& state)
{
    const QString text = note() + u"- [x] Rappeler le garage avant midi\r\n"_s;
    for (auto _ : state) {
        benchmark::DoNotOptimize(isTicked(u"Rappeler le garage"_s, text));
    }
    state.SetLabel("10001 lines, task on the last");
}
BENCHMARK(BM_isTickedFoundLast)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
