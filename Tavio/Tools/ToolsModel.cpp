#include "Tavio/Tools/ToolsModel.h"

#include "Platform/SessionEnvironment.h"
#include "Tavio/Tools/Machine.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPair>

using namespace Qt::StringLiterals;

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
