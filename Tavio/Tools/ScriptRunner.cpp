#include "Tavio/Tools/ScriptRunner.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Base/Uuid.h"
#include "Tavio/Support/Informer.h"
#include "Tavio/Tools/ScriptOutputWindow.h"
#include "Tools/ScriptRun.h"
#include "Tools/ScriptRunLog.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcScripts, "fr.vun.tavio.scripts")

namespace {

constexpr int killDelayMs = 3000;
constexpr int drainDelayMs = 300;
constexpr int updateDelayMs = 100;
constexpr qsizetype logKeep = 50;
constexpr int tailLines = 200;
const QString confirmKey = u"scripts.confirm"_s;

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void signalGroup(qint64 pid, int signal)
{
    // A group that no longer exists gives ESRCH, which is nothing to report.
    if (pid > 0)
        ::kill(-pid_t(pid), signal);
}

} // namespace

ScriptRunnerRun::ScriptRunnerRun(const ScriptCommand& script, const QDateTime& started)
    : m_id(Uuid::make())
    , m_script(script)
    , m_started(started)
    , m_buffer(std::make_shared<OutputBuffer>())
{
}

ScriptRunnerRun::~ScriptRunnerRun()
{
    stopReading();
}

void ScriptRunnerRun::setOutput(const QString& output)
{
    if (output == m_output)
        return;
    m_output = output;
    Q_EMIT changed();
}

void ScriptRunnerRun::startReading(int readFd)
{
    m_readFd = readFd;
    if (::pipe2(m_wakeFds, O_CLOEXEC) != 0) {
        m_wakeFds[0] = m_wakeFds[1] = -1;
        qCWarning(lcScripts) << "Tavio: no wake pipe for a script reader:" << ::strerror(errno);
    }
    const int wakeFd = m_wakeFds[0];
    std::shared_ptr<OutputBuffer> buffer = m_buffer;
    ScriptRunnerRun* self = this; // outlives the thread: stopReading joins it
    m_reader = std::thread([self, buffer, readFd, wakeFd] {
        QByteArray chunk(65536, Qt::Uninitialized);
        pollfd fds[2] = { { readFd, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
        for (;;) {
            const int ready = ::poll(fds, wakeFd >= 0 ? 2 : 1, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0 || (wakeFd >= 0 && fds[1].revents != 0))
                return;
            const ssize_t n = ::read(readFd, chunk.data(), size_t(chunk.size()));
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                return; // end of the output
            if (buffer->append(QByteArray(chunk.constData(), n))) {
                QMetaObject::invokeMethod(
                    self,
                    [self] {
                        QTimer::singleShot(updateDelayMs, self,
                            [self] { self->setOutput(self->m_buffer->takeText()); });
                    },
                    Qt::QueuedConnection);
            }
        }
    });
}

void ScriptRunnerRun::stopReading()
{
    if (m_reader.joinable()) {
        if (m_wakeFds[1] >= 0) {
            const char wake = 1;
            while (::write(m_wakeFds[1], &wake, 1) < 0 && errno == EINTR) { }
        }
        m_reader.join();
    }
    closeFd(m_readFd);
    closeFd(m_wakeFds[0]);
    closeFd(m_wakeFds[1]);
}

ScriptRunner::ScriptRunner(Pasteboard& pasteboard, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_pasteboard(pasteboard)
    , m_clock(clock)
{
}

ScriptRunner::~ScriptRunner()
{
    for (const QPointer<QWidget>& window : std::as_const(m_windows))
        delete window.data();
    for (const RunPtr& run : std::as_const(m_running)) {
        signalGroup(run->m_pid, SIGKILL);
        run->m_process->waitForFinished(2000);
        run->stopReading();
    }
}

void ScriptRunner::setAssistant(Informer* assistant)
{
    m_assistant = assistant;
}

Informer* ScriptRunner::assistant() const
{
    return m_assistant.data();
}

QString ScriptRunner::shell()
{
    // "$@" and exec are POSIX: any of these shells runs the command text the same way.
    static const QStringList posix { u"sh"_s, u"dash"_s, u"bash"_s, u"ksh"_s, u"zsh"_s };
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_shell) {
        const QByteArray path(account->pw_shell);
        if (!path.isEmpty() && ::access(path.constData(), X_OK) == 0
            && posix.contains(QFileInfo(QFile::decodeName(path)).fileName()))
            return QFile::decodeName(path);
    }
    return u"/bin/bash"_s;
}

void ScriptRunner::run(const ScriptCommand& script, const QStringList& arguments)
{
    const RunPtr run(new Run(script, m_clock.now()), [](Run* r) { r->deleteLater(); });

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        const QString error = QString::fromLocal8Bit(::strerror(errno));
        if (m_assistant)
            m_assistant->inform(
                u"✗ "_s + script.title, u"Impossible de lancer le script : "_s + error, true);
        Q_EMIT launchFailed(script.title, error);
        return;
    }
    const int readFd = pipeFds[0];
    const int writeFd = pipeFds[1];

    run->m_readFd = readFd;
    auto* process = new QProcess(run.get());
    run->m_process = process;
    const bool mayExecute = ::access(QFile::encodeName(script.path).constData(), X_OK) == 0;
    // The values follow the path as separate arguments: the shell only expands "$@".
    QStringList processArguments { u"-l"_s, u"-c"_s,
        mayExecute ? u"exec \"$@\""_s : u"exec /bin/bash \"$@\""_s, u"tavio"_s, script.path };
    processArguments += arguments;
    process->setProgram(shell());
    process->setArguments(processArguments);
    process->setWorkingDirectory(script.folder());
    process->setStandardInputFile(QProcess::nullDevice());
    // Qt leaves descriptors 1 and 2 alone; the child points both at our pipe, which we read
    // ourselves so that output keeps coming after Qt reaps the process.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setChildProcessModifier([writeFd] {
        ::setpgid(0, 0);
        ::dup2(writeFd, STDOUT_FILENO);
        ::dup2(writeFd, STDERR_FILENO);
    });

    m_launching.append(run);
    // The process belongs to the run: its connections hold the run weakly.
    const std::weak_ptr<Run> weak = run;
    connect(process, &QProcess::started, this, [this, weak] {
        if (const RunPtr started = weak.lock())
            onStarted(started);
    });
    connect(process, &QProcess::errorOccurred, this, [this, weak](QProcess::ProcessError error) {
        const RunPtr failed = weak.lock();
        if (failed && error == QProcess::FailedToStart)
            onLaunchFailed(failed);
    });
    connect(process, &QProcess::finished, this, [this, weak](int exitCode, QProcess::ExitStatus) {
        const RunPtr ended = weak.lock();
        if (!ended)
            return;
        // Qt gives the signal's number as the code of a process a signal ended.
        QTimer::singleShot(drainDelayMs, this, [this, ended, exitCode] {
            ended->stopReading();
            finish(ended, exitCode);
        });
    });
    process->start();
    ::close(writeFd);
}

void ScriptRunner::onStarted(const RunPtr& run)
{
    if (!m_launching.removeOne(run))
        return;
    run->m_pid = run->m_process->processId();
    run->startReading(run->m_readFd);
    m_running.append(run);
    Q_EMIT runningChanged();
    if (run->m_script.mode == ScriptCommand::Mode::fullOutput)
        showWindow(run);
}

void ScriptRunner::onLaunchFailed(const RunPtr& run)
{
    if (!m_launching.removeOne(run))
        return;
    closeFd(run->m_readFd);
    const QString error = run->m_process->errorString();
    qCInfo(lcScripts) << "Tavio: script failed to launch:" << run->m_script.path << error;
    if (m_assistant)
        m_assistant->inform(
            u"✗ "_s + run->m_script.title, u"Impossible de lancer le script : "_s + error, true);
    Q_EMIT launchFailed(run->m_script.title, error);
}

void ScriptRunner::finish(const RunPtr& run, int code)
{
    if (run->m_finished)
        return;
    run->m_output = run->m_buffer->text();
    run->m_exitCode = code;
    run->m_finished = true;
    Q_EMIT run->changed();
    if (m_running.removeOne(run))
        Q_EMIT runningChanged();

    const ScriptRun entry = ScriptRun::make(run->m_script.title, run->m_script.path, run->m_started,
        m_clock.now(), run->m_stopped ? std::nullopt : std::optional<qint32>(code),
        ScriptRun::lastLines(run->m_output, tailLines));
    try {
        ScriptRunLog::standard().append(entry, logKeep);
    } catch (const Failure& failure) {
        qCWarning(lcScripts) << "Tavio: script run log not written:" << failure.description();
    }

    const bool windowOpen = !m_windows.value(run->m_id).isNull();
    if (!(run->m_script.mode == ScriptCommand::Mode::fullOutput && windowOpen) && m_assistant) {
        QString symbol;
        QString body;
        if (run->m_stopped) {
            symbol = u"■"_s;
            body = u"Arrêté."_s;
        } else if (code != 0) {
            symbol = u"✗"_s;
            body = entry.lastLine();
            if (body.isEmpty())
                body = u"Code de sortie %1."_s.arg(code);
        } else {
            symbol = u"✓"_s;
            body = entry.lastLine();
        }
        m_assistant->inform(symbol + u' ' + run->m_script.title, body, true);
    }
    Q_EMIT runFinished(run.get());
}

void ScriptRunner::stop(Run* run)
{
    if (!run || run->m_finished || run->m_process->state() != QProcess::Running)
        return;
    run->m_stopped = true;
    const qint64 pid = run->m_pid;
    signalGroup(pid, SIGTERM);
    QTimer::singleShot(killDelayMs, run, [run, pid] {
        if (!run->m_finished)
            signalGroup(pid, SIGKILL);
    });
}

void ScriptRunner::stopAll()
{
    for (const RunPtr& run : std::as_const(m_running)) {
        if (run->m_process->state() == QProcess::Running)
            signalGroup(run->m_pid, SIGTERM);
    }
}

void ScriptRunner::showWindow(const RunPtr& run)
{
    auto* window = new ScriptOutputWindow(run, *this, m_pasteboard);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(run->m_script.title);
    window->resize(640, 420);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    const QString id = run->m_id;
    m_windows.insert(id, window);
    connect(window, &ScriptOutputWindow::closed, this, [this, id] { m_windows.remove(id); });
    window->show();
    window->raise();
    window->activateWindow();
}

bool ScriptRunner::asks(const ScriptCommand& command, const Defaults& defaults)
{
    if (const auto confirm = defaults.dictionary(confirmKey)) {
        const QVariant entry = confirm->value(command.path);
        if (entry.metaType().id() == QMetaType::Bool)
            return entry.toBool();
    }
    return command.looksRisky();
}

void ScriptRunner::setAsks(const ScriptCommand& command, bool ask, Defaults& defaults)
{
    QVariantMap confirm = defaults.dictionary(confirmKey).value_or(QVariantMap());
    confirm.insert(command.path, ask);
    defaults.set(confirmKey, confirm);
}
