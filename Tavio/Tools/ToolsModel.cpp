#include "Tavio/Tools/ToolsModel.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Notifications/TavioNotification.h"
#include "Platform/SessionEnvironment.h"
#include "Tavio/Support/NotificationIntake.h"
#include "Tavio/Tools/Machine.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

// One worker for the session's environment, so that two saves reach it in their order.
QThreadPool& sessionQueue()
{
    static QThreadPool* const pool = [] {
        auto* queue = new QThreadPool;
        queue->setMaxThreadCount(1);
        return queue;
    }();
    return *pool;
}

} // namespace

ToolsModel::ToolsModel(Defaults& defaults, Clock& clock, CheckInputs inputs, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_inputs(std::move(inputs))
{
}

QString ToolsModel::home() const
{
    return m_inputs.home.isEmpty() ? Machine::home() : m_inputs.home;
}

QCoro::Task<ModelsReport> ToolsModel::refresh()
{
    const QPointer<ToolsModel> self(this);
    const QString settings
        = m_inputs.settingsPath.isEmpty() ? ToolsEnv::url() : m_inputs.settingsPath;
    const QString folder = home();
    const ModelsProbe probe = m_inputs.probe.value_or(ModelsProbe::system());
    // The check walks folders that may be large or on a slow disk: never on the GUI thread.
    QFuture<ModelsReport> checked = QtConcurrent::run(
        [settings, folder, probe] { return checkModels(ToolsEnv::load(settings), folder, probe); });
    ModelsReport report = co_await checked;
    // The watcher of the future resumes this on the GUI thread.
    if (self && m_report != report) {
        m_report = report;
        Q_EMIT reportChanged();
    }
    co_return report;
}

void ToolsModel::check(NotificationIntake& assistant)
{
    if (!Machine::hasAgents())
        return;
    const QDateTime now = m_clock.now();
    const Calendar calendar = Calendar::current();
    const std::optional<QDateTime> last = m_defaults.date(lastCheckKey);
    if (last && calendar.local(*last).date() == calendar.local(now).date())
        return;
    // Written first: a check that finds nothing, or never ends, still counts for the day.
    m_defaults.set(lastCheckKey, now);
    // Runs on by itself; the task ends with the notification.
    tellProblems(assistant);
}

QCoro::Task<> ToolsModel::tellProblems(NotificationIntake& assistant)
{
    const QPointer<ToolsModel> self(this);
    // An assistant that is a QObject is followed, so that one gone meanwhile hears nothing.
    const QPointer<QObject> receiver = dynamic_cast<QObject*>(&assistant);
    const bool followed = !receiver.isNull();
    const QString folder = home();
    QCoro::Task<ModelsReport> refreshed = refresh();
    const ModelsReport report = co_await refreshed;
    if (!self || (followed && !receiver))
        co_return;
    const QStringList problems = report.problems(folder);
    if (problems.isEmpty())
        co_return;
    const QDateTime now = m_clock.now();
    assistant.receive(TavioNotification {
        .id = u"tavio:outils-"_s + QString::number(now.toSecsSinceEpoch()),
        .source = u"Tavio"_s,
        .title = u"Modèles locaux"_s,
        .body = problems.join(u'\n'),
        .level = Level::glance,
        .date = now,
    });
}

ProgramRun ToolsModel::run(const QString& path, const QStringList& arguments, int timeoutMs)
{
    return ProgramRun::run(path, arguments, timeoutMs);
}

void ToolsModel::apply(const ToolsEnv& env, SessionEnvironment& session)
{
    const auto values = env.values();
    if (values.isEmpty())
        return;
    // A name defined twice ends with its last value: only that one is compared and set.
    QList<QPair<QString, QString>> last;
    QHash<QString, qsizetype> position;
    for (const auto& [name, value] : values) {
        const auto found = position.constFind(name);
        if (found == position.cend()) {
            position.insert(name, last.size());
            last.append({ name, value });
        } else {
            last[*found].second = value;
        }
    }
    const QMap<QString, QString> current = session.read().value_or(QMap<QString, QString> {});
    bool changed = false;
    for (const auto& [name, value] : std::as_const(last)) {
        if (current.value(name) != value)
            changed = true;
    }
    session.set(last);
    if (changed && session.hasUnit(modelServerUnit))
        session.restart(modelServerUnit);
}

QFuture<void> ToolsModel::applyInBackground(ToolsEnv env, SessionEnvironment& session)
{
    return QtConcurrent::run(
        &sessionQueue(), [env = std::move(env), &session] { apply(env, session); });
}

std::optional<ToolsModel::Located> ToolsModel::locate(const DevTool& tool)
{
    return locate(tool, Machine::home(), ruddoPath());
}

std::optional<ToolsModel::Located> ToolsModel::locate(
    const DevTool& tool, const QString& home, const QStringList& folders, int timeoutMs)
{
    for (const QString& folder : folders) {
        QString dir = folder;
        if (dir == u"~" || dir.startsWith(u"~/"))
            dir = home + dir.mid(1);
        const QString candidate = dir + u'/' + tool.binary;
        const QFileInfo info(candidate);
        if (!info.isFile() || !info.isExecutable())
            continue;
        const ProgramRun version = run(candidate, { u"--version"_s }, timeoutMs);
        return Located { candidate, parseVersion(version.out) };
    }
    return std::nullopt;
}
