#pragma once

#include "Tavio/Settings/SettingsRows.h"
#include "Time/Session.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class Assistant;
class Clock;
class QPushButton;
class RunnerClient;

// "Cette semaine": this calendar week's timer sessions, newest first, whose name and runner
// project can be corrected or which can be deleted, as long as the runner has not received
// them. Every change goes through the assistant; the list is read again from the stored
// sessions after each one, and whenever the assistant's sessions of today come or go.
class TimingsSection : public FormSection {
    Q_OBJECT
public:
    // runner: where the runner's projects are asked for when none are known; absent, never.
    TimingsSection(
        Assistant& assistant, Clock& clock, RunnerClient* runner, QWidget* parent = nullptr);

    // The system beep when empty.
    std::function<void()> beep;

    const QList<Session>& list() const { return m_list; }
    // The start of the session being edited.
    const std::optional<QDateTime>& editing() const { return m_editing; }

    // Opens the edit line of a session, in place of any other edit, which is not stored.
    void start(const Session& session);
    // Stores the typed name and the chosen project in the session; a beep when refused.
    void save(const Session& session);
    // Reads the stored sessions again and keeps those of this week.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    QWidget* displayLine(const Session& session);
    QWidget* editLine(const Session& session);
    void remove(const Session& session);
    void ring() const;
    void followToday();
    QCoro::Task<> loadProjects(quint64 ticket);

    Assistant& m_assistant;
    Clock& m_clock;
    RunnerClient* m_runner;
    QList<Session> m_list;
    std::optional<QDateTime> m_editing;
    QString m_name;
    QString m_projectID;
    QList<QDateTime> m_todayStarts;
    // A load of the projects whose ticket is no longer current was started by an earlier
    // showing: its answer is dropped.
    quint64 m_ticket = 0;
};
