#pragma once

#include "Family/DayList.h"
#include "Family/FamilyAnswer.h"
#include "Launch/Reminder.h"
#include "Tavio/Summaries/MoneyModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

class CalendarSource;
class Clock;
class Defaults;
class HubClient;

// What the day tab shows: today's merged list (hub tasks, calendar events, the assistant's
// reminders, the notes app's tasks), the notes naming what was left out, what waits for an
// answer and the money follow-ups. It refreshes only when asked. GUI thread only.
class DayModel : public QObject {
    Q_OBJECT
public:
    using Money = MoneyModel::Alerts;
    struct Built {
        QList<DayItem> items;
        QStringList notes;
    };

    static inline const QString hubNote = QStringLiteral("Connecte Orbeline pour voir tes tâches.");
    // Nothing to grant on this desktop: the calendars come from its store, where they are added.
    static inline const QString calendarNote = QStringLiteral(
        "Calendrier non autorisé : agenda de Orbeline à la place (ajoute ton agenda dans GNOME "
        "Agenda ou Evolution).");

    DayModel(HubClient& hub, CalendarSource& calendar, Defaults& defaults, Clock& clock,
        QObject* parent = nullptr);

    const QList<DayItem>& items() const { return m_items; }
    // True from the start of a refresh until the last one running has ended.
    bool loading() const { return m_loading; }
    const QStringList& notes() const { return m_notes; }
    // Absent without the hub or when nothing waits.
    const std::optional<FamilyAnswer>& waiting() const { return m_waiting; }
    const Money& money() const { return m_money; }

    // Starts one refresh and returns at once.
    void open(const QList<Reminder>& reminders);
    // Rebuilds every field, publishing items, then notes and money, then what waits. Only the
    // newest of overlapping refreshes publishes, so an older one never overwrites newer data.
    // Never throws.
    QCoro::Task<> refresh(QList<Reminder> reminders);
    // Today's items and notes, publishing nothing (the launcher answers with them). The notes
    // come in order: the hub's, the calendar's, the notes app's staleness. Never throws.
    QCoro::Task<Built> build(QList<Reminder> reminders);

Q_SIGNALS:
    void itemsChanged();
    void loadingChanged();
    void notesChanged();
    void waitingChanged();
    void moneyChanged();

private:
    struct Services {
        HubClient& hub;
        CalendarSource& calendar;
        Defaults& defaults;
        Clock& clock;
    };

    QCoro::Task<> openTask(QList<Reminder> reminders);
    static QCoro::Task<Built> build(Services services, QList<Reminder> reminders);
    static QCoro::Task<QList<DayEvent>> calendarEvents(CalendarSource& calendar, QDateTime now);
    static QCoro::Task<MoneyModel::Reading> readMoney(Services services);
    void setLoading(bool loading);

    Services m_services;
    QList<DayItem> m_items;
    bool m_loading = false;
    QStringList m_notes;
    std::optional<FamilyAnswer> m_waiting;
    Money m_money;
    // The number of the newest refresh, and how many still run.
    quint64 m_newest = 0;
    int m_running = 0;
};
