// A remote answer of 4,000 stream lines, shaped like a recorded one (events of text pieces),
// replayed through the chat's remote request from a loopback server: the time per line covers
// reading the reply, rebuilding the message and showing the text as it grows (target under
// 0.2 ms a line on one core: run it under taskset -c N).
#include "Actions/Turn.h"
#include "Tavio/Chat/Ask.h"
#include "support/ClaudeStream.h"
#include "support/HttpServer.h"
#include "support/MemorySecretStore.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int streamLines = 4000;

QList<QByteArray> recordedLines()
{
    const QStringList words { u"Voici "_s, u"ta journée : "_s, u"trois rendez-vous, "_s,
        u"dont le point "_s, u"équipe à 9 h 30"_s, u", puis "_s, u"la revue "_s,
        u"du devis Ternavia. "_s };
    // A blank line first, as some proxies send; then 1,328 text events of three lines each.
    QList<QByteArray> lines { QByteArray() };
    lines += ClaudeStream::messageStart();
    lines += ClaudeStream::blockStart(0, { { u"type"_s, u"text"_s }, { u"text"_s, QString() } });
    for (int i = 0; lines.size() + 9 < streamLines; ++i)
        lines += ClaudeStream::textDelta(0, words.at(i % words.size()));
    lines += ClaudeStream::blockStop(0);
    lines += ClaudeStream::stop(u"end_turn"_s);
    lines += ClaudeStream::messageStop();
    if (lines.size() != streamLines)
        qFatal("the stream has %d lines", int(lines.size()));
    return lines;
}

// The reply as one body, which the network hands over in large chunks; or with each line in a
// chunk of its own, as a slow stream arrives.
HttpServer::Reply recordedReply(bool chunkPerLine)
{
    const QList<QByteArray> lines = recordedLines();
    if (chunkPerLine)
        return HttpServer::Reply::lines(200, lines, 0);
    QByteArray stream;
    for (const QByteArray& line : lines)
        stream += line + '\n';
    return HttpServer::Reply::fixed(200, stream, "text/event-stream");
}

QCoro::Task<QString> noAction(QString, QMap<QString, QString>)
{
    co_return QString();
}

void BM_StreamClaude(benchmark::State& state)
{
    int argc = 1;
    char name[] = "bench";
    char* argv[] = { name, nullptr };
    QCoreApplication application(argc, argv);
    HttpServer server;
    server.always("POST", u"/v1/messages"_s, recordedReply(state.range(0) == 1));
    MemorySecretStore secrets;
    secrets.put(u"tavio"_s, u"anthropic"_s, "sk-bench");
    const QList<Turn> conversation { Turn(Turn::Role::user, u"Ma journée ?"_s) };

    qsizetype shownLength = 0;
    for (auto _ : state) {
        bool finished = false;
        QCoro::Task<> asking = Ask::streamClaude(
            conversation, std::nullopt, noAction,
            [&](const QString& text) { shownLength = text.size(); },
            Ask::Remote { secrets, server.baseUrl() });
        asking.then([&] { finished = true; }, [&](const std::exception&) { finished = true; });
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (shownLength == 0)
        state.SkipWithError("no text was shown");
    state.SetItemsProcessed(state.iterations() * streamLines);
    // Wall time per line (target under 0.2 ms).
    state.counters["time_per_line"] = benchmark::Counter(double(state.iterations()) * streamLines,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Argument 0: one body; 1: a chunk per line (the scripted server's sending is counted too).
BENCHMARK(BM_StreamClaude)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
