// The inbox at its cap: filing 1,000 notifications one by one into a full 500-item inbox with
// ten rules, and encoding and decoding that inbox. Targets on one core: under 2 ms per add,
// under 10 ms per encode or decode.
#include "Notifications/Inbox.h"

#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

QList<NotificationRule> tenRules()
{
    QList<NotificationRule> rules;
    const QStringList words { QStringLiteral("urgent"), QStringLiteral("échec"),
        QStringLiteral("facture payée"), QStringLiteral("nouveau ticket"),
        QStringLiteral("disque plein"), QStringLiteral("déploiement") };
    for (const QString& word : words)
        rules.append({ .match = word, .level = Level::interrupt });
    rules.append({ .match = QStringLiteral("info"),
        .level = Level::dot,
        .source = QStringLiteral("Serveurs") });
    for (const QString& group :
        { QStringLiteral("Orbeline"), QStringLiteral("Ruddo"), QStringLiteral("Serveurs") })
        rules.append({ .match = QString(),
            .level = Level::glance,
            .source = group,
            .quietStart = 22,
            .quietEnd = 7 });
    return rules;
}

TavioNotification make(int n)
{
    static const QStringList sources { QStringLiteral("hub"), QStringLiteral("zulk"),
        QStringLiteral("ops"), QStringLiteral("Google Chat") };
    return { .id = QStringLiteral("ntfy:%1").arg(n),
        .source = sources.at(n % sources.size()),
        .sender = QStringLiteral("Équipe %1").arg(n % 7),
        .title = QStringLiteral("Tâche %1 terminée sur le projet Maison").arg(n),
        .body = QStringLiteral("Le rendu numéro %1 est prêt, avec ses notes et ses fichiers "
                               "joints pour la revue de demain matin.")
                    .arg(n),
        .level = Level::glance,
        .url = QUrl(QStringLiteral("https://orbeline.example/tickets/%1").arg(n)),
        .date = QDateTime::fromSecsSinceEpoch(1'750'000'000 + n, QTimeZone::utc()),
        .tags = QStringList { QStringLiteral("ev:zulk-task.completed"),
            QStringLiteral("run:r_%1").arg(n) },
        .revision = QStringLiteral("1") };
}

Inbox fullInbox(const QList<NotificationRule>& rules)
{
    Inbox inbox;
    for (int n = 0; n < Inbox::limit; ++n)
        inbox.add(make(n), rules, false, 12);
    return inbox;
}

void BM_AddToFullInbox(benchmark::State& state)
{
    const QList<NotificationRule> rules = tenRules();
    QList<TavioNotification> incoming;
    for (int n = 0; n < 1000; ++n)
        incoming.append(make(10'000 + n));
    for (auto _ : state) {
        state.PauseTiming();
        Inbox inbox = fullInbox(rules);
        state.ResumeTiming();
        for (const TavioNotification& n : std::as_const(incoming))
            benchmark::DoNotOptimize(inbox.add(n, rules, false, 12));
    }
    // Seconds per add: one iteration files 1,000.
    state.counters["s_per_add"] = benchmark::Counter(1000.0 * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddToFullInbox)->Unit(benchmark::kMillisecond);

void BM_Encode(benchmark::State& state)
{
    const Inbox inbox = fullInbox(tenRules());
    for (auto _ : state)
        benchmark::DoNotOptimize(inbox.encoded());
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state)
{
    const QByteArray bytes = fullInbox(tenRules()).encoded();
    for (auto _ : state)
        benchmark::DoNotOptimize(Inbox::decode(bytes));
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
