#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

class Clock;
class Defaults;
class ProjectCostsSection;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Row;
class SettingsModel;
class StatusText;
class TimingsSection;
class RunnerClient;

// The "Minuteur" section: the pause after inactivity, whether window titles can be read, the
// timer themes (edited through the settings model), this week's timers and, when the runner's
// key file exists, this month's cost per project.
class TimerPane : public QWidget {
    Q_OBJECT
public:
    static inline const QString idleKey = QStringLiteral("timer.idleMinutes");
    static constexpr int standardIdleMinutes = 5;
    static constexpr int minimumIdleMinutes = 1;
    static constexpr int maximumIdleMinutes = 120;

    // The runner's projects and costs come from the assistant's terminal clock; without one,
    // neither is shown.
    TimerPane(SettingsModel& model, Defaults& defaults, Clock& clock, QWidget* parent = nullptr);

    TimingsSection* timings() const { return m_timings; }
    // Absent without the runner's key file.
    ProjectCostsSection* costs() const { return m_costs; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* general();
    QWidget* themes();
    qint64 idleMinutes() const;
    void step(int by);
    void refreshIdle();
    void refreshTrust();
    void refreshThemes();
    void placeCosts();

    SettingsModel& m_model;
    Defaults& m_defaults;
    RunnerClient* m_runner;
    QVBoxLayout* m_column;
    QLabel* m_idleValue = nullptr;
    QPushButton* m_idleDown = nullptr;
    QPushButton* m_idleUp = nullptr;
    Row* m_titlesRow = nullptr;
    StatusText* m_titlesStatus = nullptr;
    QPushButton* m_titlesAllow = nullptr;
    QVBoxLayout* m_themeRows = nullptr;
    QLabel* m_themesUnreadable = nullptr;
    QPushButton* m_addTheme = nullptr;
    // The rows on screen, and whether the file was unreadable when they were made.
    QList<QUuid> m_themeIDs;
    bool m_themesShownUnreadable = false;
    bool m_themesBuilt = false;
    TimingsSection* m_timings;
    ProjectCostsSection* m_costs = nullptr;
};
