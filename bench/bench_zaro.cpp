// The terminal clock's query on a state database of 200 tabs (two panes each), the active tab
// near the end. One iteration opens the file read-only, runs the query and closes it; the
// target is under 2 ms on one core.
#include "Time/Zaro.h"

#include "../tests/support/ZaroDatabase.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void frontFolder(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zaro.sqlite"));
    if (!ZaroDatabase::write(path, ZaroDatabase::manyTabs(200, 187))) {
        state.SkipWithError("the fixture database could not be written");
        return;
    }
    for (auto _ : state) {
        const std::optional<QString> folder = Zaro::frontFolder(path);
        if (!folder || !folder->endsWith(QStringLiteral("tab-187"))) {
            state.SkipWithError("wrong folder");
            return;
        }
        benchmark::DoNotOptimize(folder);
    }
}

} // namespace

BENCHMARK(frontFolder)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
