// The speech engine's page rendering a sentence of 20 words, once loaded (target under 300 ms).
#include "Platform/SpeechEngineHostWeb.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString sentence = u"Bonjour, ta réunion avec l'équipe commence dans dix minutes, et il te "
                         "reste deux tâches à finir avant ce soir."_s;

// Runs the task to its end in the event loop; nothing when it threw.
std::optional<QVariant> finish(QCoro::Task<QVariant> task)
{
    std::optional<QVariant> result;
    bool done = false;
    task.then(
        [&](const QVariant& value) {
            result = value;
            done = true;
        },
        [&](const std::exception&) { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return result;
}

void BM_SpeakTwentyWords(benchmark::State& state)
{
    const QString folder = QStringLiteral(TAVIO_SARMENTA_DIR);
    if (!QFile::exists(folder + u"/espeak-ng.wasm"_s)) {
        state.SkipWithError("espeak-ng is not installed (npm ci in Resources/Sarmenta)");
        return;
    }
    SpeechEngineHostWeb::prepare();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_voice";
    char* argv[] = { name, nullptr };
    QGuiApplication application(argc, argv);
    SpeechEngineHostWeb host;
    if (!finish(host.load(folder))) {
        state.SkipWithError("the engine's page did not load");
        return;
    }
    qsizetype length = 0;
    for (auto _ : state) {
        const std::optional<QVariant> reply = finish(host.speak(sentence, 1.0));
        if (!reply) {
            state.SkipWithError("the engine did not speak");
            break;
        }
        length = reply->toString().size();
    }
    // Seconds of speech per rendering: Base64 of 4-byte samples at 22,050 Hz.
    state.counters["speech_seconds"] = double(length) * 3 / 4 / 4 / 22050;
}
BENCHMARK(BM_SpeakTwentyWords)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
