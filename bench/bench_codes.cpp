// Time-based login codes: one iteration computes 10,000 codes, as a codes list redrawn every
// second would over many accounts. The target is under 20 ms per 10,000 codes.
#include "Codes/OTPAccount.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int codesPerIteration = 10000;

void totpCodes(benchmark::State& state)
{
    const auto algorithm = OTPAccount::Algorithm(state.range(0));
    const OTPAccount account { QUuid::createUuid(), QStringLiteral("Acme"), QStringLiteral("alice"),
        QByteArray("12345678901234567890"), OTPAccount::Kind::totp, algorithm, 6, 30, 0 };
    const qint64 start = 1'700'000'000'000;
    for ([[maybe_unused]] auto _ : state) {
        // A new step every code, so that nothing can be reused between calls.
        for (int i = 0; i < codesPerIteration; ++i) {
            QString code
                = account.code(QDateTime::fromMSecsSinceEpoch(start + i * 30'000LL, Qt::UTC));
            benchmark::DoNotOptimize(code);
        }
    }
    state.SetItemsProcessed(state.iterations() * codesPerIteration);
    state.SetLabel(toString(algorithm).toStdString() + ", per 10000 codes");
}

} // namespace

BENCHMARK(totpCodes)
    ->Arg(int(OTPAccount::Algorithm::sha1))
    ->Arg(int(OTPAccount::Algorithm::sha256))
    ->Arg(int(OTPAccount::Algorithm::sha512))
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
