#pragma once

#include "Family/FamilyAnswer.h"
#include "Family/OdrinTasks.h"
#include "Family/OrbelineHome.h"
#include "Notifications/TavioNotification.h"
#include "Summaries/Morning.h"

#include <QDateTime>
#include <QLatin1String>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// Short questions about the day answered from what the application already holds, without a
// model. Pure: no input or output, no clock of its own.

template<typename E> std::optional<E> fromString(const QString& raw);

// Where an answer comes from.
enum class LocalSource { tasks, late, agenda, ruddo, nyra, servers };

QString toString(LocalSource source);
template<> std::optional<LocalSource> fromString<LocalSource>(const QString& raw);
QList<LocalSource> allLocalSources();
// The caption shown under the answer: "Odrin · tâches du jour"…
QString label(LocalSource source);

// What an answer says when it lacks the facts.
inline constexpr QLatin1String dontKnow { "Je ne sais pas" };

// A question recognised by its words.
struct LocalQuestion {
    enum class NyraPart { messages, tickets, calls };

    LocalSource source;
    bool tomorrow = false; // agenda only: the question says "demain"
    QSet<NyraPart> parts; // nyra only: what was asked for; none means all

    bool operator==(const LocalQuestion& other) const = default;
};

size_t qHash(LocalQuestion::NyraPart part, size_t seed = 0);

// The facts of one source, gathered by the caller; the others keep their initial values.
struct LocalFacts {
    std::optional<OdrinTasks> tasks = std::nullopt; // absent: the export could not be read
    // Events of the asked day; absent when neither a calendar nor the hub is available.
    std::optional<QList<DayEvent>> agenda = std::nullopt;
    std::optional<qint64> runsOK = std::nullopt; // absent: the agent runner did not answer
    qint64 runsFailed = 0;
    std::optional<qint64> unread = std::nullopt; // absent: the hub could not be asked
    std::optional<QStringList> lateTickets = std::nullopt; // absent: the hub could not be asked
    QList<Morning::Call> calls; // today's missed calls
    // Current server problems; absent when the monitoring does not reach this computer.
    std::optional<QList<TavioNotification>> servers = std::nullopt;
};

struct LocalAnswer {
    FamilyAnswer answer;
    LocalSource source;
    bool known = true; // false for the answers that begin "Je ne sais pas : "

    bool operator==(const LocalAnswer& other) const = default;
};

// The question a text asks, or nothing: a command (it opens with a verb such as "ouvre"), or a
// question no local source can answer, goes to a model.
std::optional<LocalQuestion> localQuestion(const QString& text);

// The answer from the facts; the day and the times are those of `zone`. Never fails.
LocalAnswer localAnswer(const LocalQuestion& question, const LocalFacts& facts,
    const QDateTime& now, const QTimeZone& zone);
