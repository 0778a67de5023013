// The hub's documents list of 5,000 rows (JSON:API, mixed quotes, proposals and invoices, French
// names) read into rows, then through the follow-up selection; target under 50 ms on one core.
#include "Family/FamilyAnswer.h"
#include "Family/MoneyAnswers.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

constexpr int rowCount = 5000;

const QByteArray& documents()
{
    static const QByteArray body = [] {
        const char* types[] = { "quote", "proposal", "invoice", "quote" };
        const char* statuses[] = { "sent", "viewed", "signed", "draft", "expired" };
        QByteArray out = "{\"data\":[";
        for (int i = 0; i < rowCount; ++i) {
            if (i > 0)
                out += ',';
            const QByteArray n = QByteArray::number(i);
            const QByteArray day = QByteArray::number(1 + i % 28).rightJustified(2, '0');
            const QByteArray month = QByteArray::number(1 + i % 6).rightJustified(2, '0');
            out += "{\"type\":\"documents\",\"id\":\"" + n + "\",\"attributes\":{\"doc_type\":\""
                + types[i % 4] + "\",\"sent_at\":\"2024-" + month + "-" + day
                + " 09:30:00\",\"status\":\"" + statuses[i % 5] + "\",\"document_number\":\"D-2024/"
                + n + "\",\"recipient_company\":\"Société Crème & Fils " + n
                + "\",\"total_ht\":" + QByteArray::number(100.5 + i)
                + ",\"recipient_email\":\"compta" + n + "@exemple.fr\",\"company_id\":" + n
                + (i % 7 == 0 ? ",\"signed_at\":\"2024-06-01 10:00:00\"" : "") + "}}";
        }
        return out + "]}";
    }();
    return body;
}

void BM_apiRowsDocuments(benchmark::State& state)
{
    const QByteArray& body = documents();
    for (auto _ : state)
        benchmark::DoNotOptimize(apiRows(body));
    state.SetLabel("5000 rows");
}
BENCHMARK(BM_apiRowsDocuments)->Unit(benchmark::kMillisecond);

void BM_quotesWithoutAnswer(benchmark::State& state)
{
    const QByteArray& body = documents();
    const QDateTime now(QDate(2024, 7, 1), QTime(12, 0), QTimeZone::utc());
    qsizetype listed = 0;
    for (auto _ : state) {
        const QList<FamilyButton> buttons = quotesWithoutAnswer(body, 7, now);
        listed = buttons.size();
        benchmark::DoNotOptimize(buttons);
    }
    state.SetLabel("5000 rows, " + std::to_string(listed) + " follow-ups");
}
BENCHMARK(BM_quotesWithoutAnswer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
