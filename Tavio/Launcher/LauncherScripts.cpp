// Script commands in the launcher: the row, the argument form in the search field, the
// confirmation, and the hand-over to the script runner.

#include "Tavio/Launcher/LauncherForms.h"

#include "Base/Text.h"
#include "Tavio/Launcher/LauncherState.h"
#include "Tavio/Tools/ScriptRunner.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QPointer>

using namespace Qt::StringLiterals;

LauncherItem LauncherForms::scriptItem(const ScriptCommand& script)
{
    LauncherItem item = LauncherItem::make(LauncherItem::Kind::script, script.title,
        script.packageName ? u"Script · "_s + *script.packageName : u"Script"_s, u"terminal"_s);
    if (script.icon) {
        const QString& value = *script.icon;
        if (value.contains(u'.')) {
            const QString path
                = value.startsWith(u'/') ? value : QDir(script.folder()).filePath(value);
            if (const QImage image(path); !image.isNull())
                item.icon = QIcon(QPixmap::fromImage(image));
        }
        if (item.icon.isNull() && Text::length(value) < 3)
            item.emoji = value;
    }
    item.run = [model = QPointer(this), script] {
        if (!model)
            return;
        model->setPendingScript(script);
        model->m_state.setQuery(QString());
        if (script.arguments.isEmpty())
            model->launchScript({}, false);
        else
            model->m_state.setMode(LauncherMode::argument);
    };
    return item;
}

void LauncherForms::fillScript(const ScriptCommand& script)
{
    const ScriptCommand::Filled filled = script.fill(m_state.query());
    if (const auto* values = std::get_if<QStringList>(&filled)) {
        launchScript(*values, false);
        return;
    }
    // The form stays as it is, so that the text can be corrected.
    m_state.setFlash(std::get<ScriptCommand::FillError>(filled).text());
}

void LauncherForms::launchScript(const QStringList& arguments, bool confirmed)
{
    if (!m_pendingScript)
        return;
    if (!confirmed && ScriptRunner::asks(*m_pendingScript, m_services.defaults)) {
        m_pendingScriptArgs = arguments;
        m_state.setMode(LauncherMode::confirmScript);
        return;
    }
    const ScriptCommand script = *m_pendingScript;
    m_services.scripts.run(script, arguments);
    setPendingScript(std::nullopt);
    m_state.close();
}

void LauncherForms::confirmScript()
{
    if (!m_pendingScript)
        return;
    const ScriptCommand script = *m_pendingScript;
    const QStringList arguments = m_pendingScriptArgs;
    m_services.scripts.run(script, arguments);
    setPendingScript(std::nullopt);
    m_state.close();
}
