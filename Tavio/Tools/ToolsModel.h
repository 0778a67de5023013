#pragma once

#include "Base/ProgramRun.h"
#include "Tools/ModelsCheck.h"
#include "Tools/ToolsEnv.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class Clock;
class Defaults;
class NotificationIntake;
class SessionEnvironment;

// The application's side of the local tooling: the tools settings applied to the login
// session, the daily check of the local-models folder, and the developer tools found on disk.
// Lives on the GUI thread.
class ToolsModel : public QObject {
    Q_OBJECT
public:
    // The time of the last daily check, a date.
    static inline const QString lastCheckKey = QStringLiteral("tools.lastCheck");
    // The local model server, restarted when a setting changed.
    static inline const QString modelServerUnit = QStringLiteral("ollama.service");

    struct Located {
        QString path;
        std::optional<QString> version;
        bool operator==(const Located& other) const = default;
    };

    // What the models check reads; each empty field takes the user's.
    struct CheckInputs {
        // The tools settings file; ToolsEnv::url() when empty.
        QString settingsPath;
        // The home folder; Machine::home() at each check when empty.
        QString home;
        // The volumes' facts and the items' sizes; the system's when absent.
        std::optional<ModelsProbe> probe;
    };

    explicit ToolsModel(
        Defaults& defaults, Clock& clock, CheckInputs inputs = {}, QObject* parent = nullptr);

    // The last models report; nothing until the first check or refresh.
    const std::optional<ModelsReport>& report() const { return m_report; }

    // Runs the models check now on a worker thread, publishes its report on the GUI thread
    // and gives it. Two refreshes may overlap: the last to finish is kept.
    QCoro::Task<ModelsReport> refresh();
    // The daily check, when coding agents are present: at most once a calendar day (counted
    // from its start, even when it never finishes), it refreshes the report and hands one
    // notification of its problems to the assistant.
    void check(NotificationIntake& assistant);

    // Runs a program and waits for it: its status (-1 when it could not start or was stopped
    // after the time limit) and its output, standard error included. It reads /dev/null. On a
    // worker thread only, as locate().
    static ProgramRun run(const QString& path, const QStringList& arguments,
        int timeoutMs = ProgramRun::defaultTimeoutMs);

    // Sets each name's last value in the session, compared with the session as read first;
    // restarts the model server when a value changed and the user has its unit. Waits on the
    // session's programs: never on the GUI thread.
    static void apply(const ToolsEnv& env, SessionEnvironment& session);
    // The same on a worker, one application after the other in the order asked, so that the
    // session's programs (up to five seconds each) leave the GUI thread. The worker uses the
    // session until the future finishes: whoever started it waits for it before the session
    // can go (its destructor), or the worker would write into a freed object.
    static QFuture<void> applyInBackground(ToolsEnv env, SessionEnvironment& session);

    // The first executable of the tool in the search folders ("~" is the home folder), with
    // the version its "--version" prints. Runs it: on a worker thread only.
    static std::optional<Located> locate(const DevTool& tool);
    static std::optional<Located> locate(const DevTool& tool, const QString& home,
        const QStringList& folders, int timeoutMs = ProgramRun::defaultTimeoutMs);

Q_SIGNALS:
    void reportChanged();

private:
    QCoro::Task<> tellProblems(NotificationIntake& assistant);
    QString home() const;

    Defaults& m_defaults;
    Clock& m_clock;
    CheckInputs m_inputs;
    std::optional<ModelsReport> m_report;
};
