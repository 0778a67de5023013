#pragma once

#include "Base/Calendar.h"
#include "Family/OrbelineHome.h"
#include "Notifications/TavioNotification.h"
#include "Summaries/Morning.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <QCoroTask>

#include <optional>

class Assistant;
class CalendarSource;
class Clock;
class Defaults;
class HubClient;
class RunnerClient;

// The morning summary's model: once a day in the morning window it marks the day, gathers the
// night's and the day's facts, publishes them for the card and hands them to the assistant.
class MorningModel : public QObject {
    Q_OBJECT

public:
    // What the build reads.
    struct Services {
        Clock& clock;
        Defaults& defaults;
        HubClient& hub;
        CalendarSource& calendar;
        RunnerClient& runner;
        Calendar zone = Calendar::current();
    };

    static inline const QString runnerNote
        = QStringLiteral("Ruddo ne répond pas : pas de lancements de la nuit.");
    static inline const QString hubNote = QStringLiteral(
        "Orbeline ne répond pas : pas de messages ni de tickets. Réessaie avec « Voir maintenant » "
        "dans Réglages.");

    explicit MorningModel(Services services, QObject* parent = nullptr);

    const std::optional<Morning>& summary() const { return m_summary; }
    // The card's close button.
    void close();
    // Publishes a summary as a build would; for the card's tests.
    void publish(std::optional<Morning> summary);
    bool loading() const { return m_loading; }

    // At launch, wake and unlock: starts at most one build a day, marked before it runs.
    void check(Assistant& assistant);
    // Builds and publishes; with the glance, hands the result to the assistant, even empty.
    QCoro::Task<> show(Assistant& assistant, bool glance);

    // The calendar's events that overlap the local day holding `day` (some may belong to the
    // days around it), in the calendar's order, without the canceled ones and those marked
    // free. Waits first for the access, whose first answer may still be on its way; nothing
    // short of full access, where each caller falls back on its own.
    static QCoro::Task<std::optional<QList<DayEvent>>> calendarEvents(
        CalendarSource& calendar, QDateTime day);

Q_SIGNALS:
    void summaryChanged();
    void loadingChanged();

private:
    QCoro::Task<Morning> build(QList<TavioNotification> inbox, bool servers);
    void setLoading(bool loading);

    Services m_services;
    std::optional<Morning> m_summary;
    bool m_loading = false;
};
