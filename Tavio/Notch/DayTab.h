#pragma once

#include "Tavio/Notch/NowList.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class Assistant;
class Clock;
class DayModel;
class Defaults;
class ElidedLabel;
class HubClient;
class MacCodes;
class OnboardingOpener;
class Pasteboard;
class Pins;
class Pill;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class SettingsOpener;
class UsageRecorder;
class Workspace;
class RunnerClient;

// What the day tab's children stand on beside the assistant, the defaults, the clock and the
// summary models. A child whose service is absent is left out; an absent window beeps.
struct DayTabServices {
    // The morning and money cards open through it.
    Workspace* workspace = nullptr;
    // The money card reads the follow-up's contact through it.
    HubClient* hub = nullptr;
    MacCodes* codes = nullptr;
    // Where the runner's project list comes from; absent, the list is empty.
    RunnerClient* runner = nullptr;
    SettingsOpener* settings = nullptr;
    // The first-run window, where the hub is connected again.
    OnboardingOpener* onboarding = nullptr;
    // The system beep; none: QApplication::beep().
    std::function<void()> beep = {};
    // Where the money card looks for a quote's PDF; empty: the user's downloads folder.
    QString downloads = {};
    // The day section's list, with the workspace, the hub and the money model.
    DayModel* day = nullptr;
    // The pinned links' row, with the workspace; "{clipboard}" reads the pasteboard.
    Pins* pins = nullptr;
    Pasteboard* pasteboard = nullptr;
    // Counts the pinned links opened; absent: nothing is counted.
    UsageRecorder* usage = nullptr;
};

// The "Ma journée" tab: one column from the first week's welcome card down to the work timer
// and the hint about reading window titles. Its children show or hide themselves; the timer
// block is the running session's row, or the idle row with today's sessions, the last session
// and the blocks waiting for the hub. Each time the idle row comes into view it reloads the
// runner's projects.
class DayTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 14;

    DayTab(Assistant& assistant, Defaults& defaults, Clock& clock, NowList::Models models,
        DayTabServices services, QWidget* parent = nullptr);
    ~DayTab() override;

    // The running row's first line: the session's label then its state ("EN PAUSE" while
    // held, else the front application), in upper case.
    static QString sessionLine(const std::optional<QString>& name,
        const std::optional<QString>& project, bool held, const QString& app);
    // The running row's second line: the window title without the application's name, else
    // the application's name.
    static QString windowLine(const std::optional<QString>& title, const QString& app);

    // How many project loads have started, for the tests.
    int projectLoads() const { return m_loadsStarted; }

private:
    void rebuildTimer();
    void refreshRunning();
    void refreshIdle();
    void refreshProjects();
    void refreshHint();
    QWidget* runningRow();
    QWidget* idleRow();
    void rowShown();
    void rowHidden();
    QCoro::Task<> loadProjects(quint64 ticket);
    void beep() const;

    Assistant& m_assistant;
    Defaults& m_defaults;
    Clock& m_clock;
    NowList::Models m_models;
    DayTabServices m_services;
    QVBoxLayout* m_column;
    QWidget* m_timer;
    QVBoxLayout* m_timerStack;
    QWidget* m_hint;
    // Running or idle, as the timer block was last built.
    std::optional<bool> m_running;
    // The running row's parts.
    QPointer<QLabel> m_sessionLine;
    QPointer<ElidedLabel> m_windowLine;
    QPointer<QLabel> m_clockLabel;
    QPointer<Pill> m_hold;
    // The idle group's parts.
    QPointer<QLineEdit> m_name;
    QPointer<QToolButton> m_projects;
    QPointer<QWidget> m_today;
    QPointer<QWidget> m_last;
    // Each load carries a ticket; hiding the row or a newer load voids the older ones.
    quint64 m_ticket = 0;
    int m_loadsStarted = 0;
};
