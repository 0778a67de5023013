// Scanning three script folders that hold 500 scripts in all, each with a full header and a
// body past the 8,192 bytes read. The launcher scans on the main thread each time it is reset;
// the target is under 20 ms per scan on one core.
#include "Tools/ScriptCommand.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int scripts = 500;

QByteArray scriptText(int n)
{
    QByteArray text = "#!/bin/bash\n\n# Required parameters:\n# @raycast.schemaVersion 1\n";
    text += "# @raycast.title Script numéro " + QByteArray::number(n) + "\n";
    text += "# @raycast.mode " + QByteArray(n % 3 == 0 ? "fullOutput" : "compact") + "\n\n";
    text += "# Optional parameters:\n# @raycast.icon 🤖\n";
    text += "# @raycast.packageName Paquet " + QByteArray::number(n % 7) + "\n";
    text += "# @raycast.argument1 { \"type\": \"text\", \"placeholder\": \"Message\" }\n";
    text += "# @raycast.argument2 { \"type\": \"dropdown\", \"placeholder\": \"Env\", "
            "\"optional\": true,"
            " \"data\": [{\"title\": \"Production\", \"value\": \"prod\"}, {\"title\": "
            "\"Préprod\", \"value\": \"pre\"}] }\n";
    text += "# Documentation:\n# @raycast.description Fait quelque chose d’utile.\n# "
            "@raycast.author Nilo\n\n";
    while (text.size() < 12000)
        text += "echo \"ligne de travail $1 $2\" && sleep 0\n";
    return text;
}

void BM_scan(benchmark::State& state)
{
    QTemporaryDir root;
    QStringList folders;
    for (int f = 0; f < 3; ++f) {
        folders << root.filePath(QStringLiteral("dossier%1").arg(f));
        QDir().mkpath(folders.last());
    }
    for (int n = 0; n < scripts; ++n) {
        QFile file(folders.at(n % 3) + QStringLiteral("/script-%1.sh").arg(n));
        if (!file.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot write the scripts");
        file.write(scriptText(n));
    }
    for (auto _ : state) {
        const auto commands = ScriptCommand::scan(folders);
        if (commands.size() != scripts)
            state.SkipWithError("wrong number of commands");
        benchmark::DoNotOptimize(commands);
    }
    state.SetItemsProcessed(state.iterations() * scripts);
}
BENCHMARK(BM_scan)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
