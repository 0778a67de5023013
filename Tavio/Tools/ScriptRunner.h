#pragma once

#include "Tavio/Tools/OutputBuffer.h"
#include "Tools/ScriptCommand.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <thread>

class Clock;
class Defaults;
class Informer;
class Pasteboard;
class QProcess;
class ScriptRunner;

// One script run in progress, observed by the notch and the output window.
class ScriptRunnerRun : public QObject {
    Q_OBJECT
public:
    ~ScriptRunnerRun() override;

    QString id() const { return m_id; }
    const ScriptCommand& script() const { return m_script; }
    QDateTime started() const { return m_started; }
    // The captured output so far, decoded as UTF-8; always the whole buffer.
    QString output() const { return m_output; }
    // The termination status once finished: the exit status, or the number of the signal.
    std::optional<int> exitCode() const { return m_exitCode; }
    bool finished() const { return m_finished; }
    // Whether the user asked to stop it.
    bool stopped() const { return m_stopped; }
    QProcess* process() const { return m_process; }
    OutputBuffer& buffer() const { return *m_buffer; }

Q_SIGNALS:
    // The output, the exit code or the finished flag changed.
    void changed();

private:
    friend class ScriptRunner;
    ScriptRunnerRun(const ScriptCommand& script, const QDateTime& started);
    void setOutput(const QString& output);
    // Starts reading the merged pipe on its own thread.
    void startReading(int readFd);
    // Stops the reader and closes the pipe; output written later is lost.
    void stopReading();

    QString m_id;
    ScriptCommand m_script;
    QDateTime m_started;
    QString m_output;
    std::optional<int> m_exitCode;
    bool m_finished = false;
    bool m_stopped = false;
    QProcess* m_process = nullptr;
    qint64 m_pid = 0;
    std::shared_ptr<OutputBuffer> m_buffer;
    std::thread m_reader;
    int m_readFd = -1;
    int m_wakeFds[2] = { -1, -1 };
};

// Starts script commands as child processes in their own process group, captures their merged
// output, logs each finished run and tells the outcome through the assistant.
class ScriptRunner : public QObject {
    Q_OBJECT
public:
    using Run = ScriptRunnerRun;
    using RunPtr = std::shared_ptr<Run>;
    using OutputBuffer = ::OutputBuffer;

    // The output window's "Copier" goes to the pasteboard.
    explicit ScriptRunner(Pasteboard& pasteboard, Clock& clock, QObject* parent = nullptr);
    ~ScriptRunner() override;

    // Weak: a null or destroyed assistant means no outcome is reported.
    void setAssistant(Informer* assistant);
    Informer* assistant() const;

    // Runs launched and not finished, in start order.
    const QList<RunPtr>& running() const { return m_running; }
    // The open output windows by run id.
    QHash<QString, QPointer<QWidget>> windows() const { return m_windows; }

    // Starts the command with the filled values, each one process argument. A launch failure
    // is told to the user, not to the caller.
    void run(const ScriptCommand& script, const QStringList& arguments);
    // SIGTERM to the run's process group, SIGKILL 3 s later if it has not finished.
    void stop(Run* run);
    // SIGTERM to every run still going, at quit.
    void stopAll();

    // Whether the launcher asks before running: the stored choice, else looksRisky.
    static bool asks(const ScriptCommand& command, const Defaults& defaults);
    static void setAsks(const ScriptCommand& command, bool ask, Defaults& defaults);

    // The shell that starts scripts: the account's login shell when it is a POSIX one.
    static QString shell();

Q_SIGNALS:
    void runningChanged();
    // A run was finished, logged and reported.
    void runFinished(ScriptRunnerRun* run);
    // A run could not be launched; its error in the system's words.
    void launchFailed(const QString& title, const QString& error);

private:
    void onStarted(const RunPtr& run);
    void onLaunchFailed(const RunPtr& run);
    void finish(const RunPtr& run, int code);
    void showWindow(const RunPtr& run);

    Pasteboard& m_pasteboard;
    Clock& m_clock;
    QPointer<Informer> m_assistant;
    QList<RunPtr> m_running;
    QHash<QString, QPointer<QWidget>> m_windows;
    // Runs between their start call and their started or failed report.
    QList<RunPtr> m_launching;
};
