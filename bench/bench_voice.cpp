// The speech engine's page rendering a sentence of 20 words, once loaded (target under 300 ms),
// and the first sentence after a quiet while, which loads the page again: in this process, as
// the application did before, and through the helper process it starts now.
#include "Platform/SpeechEngineHostProcess.h"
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

bool installed(benchmark::State& state)
{
    if (!QFile::exists(QStringLiteral(TAVIO_SARMENTA_DIR) + u"/espeak-ng.wasm"_s)) {
        state.SkipWithError("espeak-ng is not installed (npm ci in Resources/Sarmenta)");
        return false;
    }
    return true;
}

void BM_SpeakTwentyWords(benchmark::State& state)
{
    if (!installed(state))
        return;
    SpeechEngineHostWeb host;
    if (!finish(host.load(QStringLiteral(TAVIO_SARMENTA_DIR)))) {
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

// Load, first sentence, release: what a text after the idle release waits for.
void firstSentence(benchmark::State& state, SpeechEngineHost& host)
{
    for (auto _ : state) {
        if (!finish(host.load(QStringLiteral(TAVIO_SARMENTA_DIR)))
            || !finish(host.speak(sentence, 1.0))) {
            state.SkipWithError("the engine did not speak");
            break;
        }
        host.release();
        // The released page's objects go before the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BM_FirstSentenceInProcess(benchmark::State& state)
{
    if (!installed(state))
        return;
    SpeechEngineHostWeb host;
    firstSentence(state, host);
}
BENCHMARK(BM_FirstSentenceInProcess)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FirstSentenceHelper(benchmark::State& state)
{
    if (!installed(state))
        return;
    SpeechEngineHostProcess host(QStringLiteral(TAVIO_SPEECH_HELPER));
    firstSentence(state, host);
}
BENCHMARK(BM_FirstSentenceHelper)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    SpeechEngineHostWeb::prepare();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
