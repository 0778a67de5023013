/*
 * Turns a settings section into the widget that edits it. The panes lean on two sources: the
 * window's own model, which is there in any case, and the backends in m_context, which are tested
 * before they are dereferenced. A section whose test fails leaves the switch and ends in the blank
 * widget at the bottom, so the result is never null. Each call builds a new widget without a
 * parent, which the caller has to place or delete.
 */
#include "Tavio/Settings/SettingsView.h"

#include "Base/Defaults.h"
#include "Tavio/Settings/ConnectorPane.h"
#include "Tavio/Settings/FamilyAppsPane.h"
#include "Tavio/Settings/GeneralPane.h"
#include "Tavio/Settings/HubPane.h"
#include "Tavio/Settings/LauncherPane.h"
#include "Tavio/Settings/NotificationsPane.h"
#include "Tavio/Settings/PrivacyPane.h"
#include "Tavio/Settings/RemindersPane.h"
#include "Tavio/Settings/ScriptsPane.h"
#include "Tavio/Settings/SettingsModel.h"
#include "Tavio/Settings/TimerPane.h"
#include "Tavio/Settings/ToolsPane.h"
#include "Tavio/Settings/VoicePane.h"

#include <QVBoxLayout>

QWidget* SettingsView::pane(SettingsSection section)
{
    switch (section) {
    case SettingsSection::connector:
        // services is called to get the struct, so it is tested as a callable first. Its defaults
        // member is a reference, which stays good after the returned struct is gone.
        if (m_context.connector && m_context.services)
            return new ConnectorPane(*m_context.connector, m_context.services().defaults);
        break;
    case SettingsSection::notifications:
        return new NotificationsPane(m_model, m_model.assistant(), m_context);
    case SettingsSection::reminders:
        if (m_context.services)
            return new RemindersPane(m_model.assistant(), m_context.services().clock);
        break;
    case SettingsSection::apps:
        if (m_context.workspace)
            return new FamilyAppsPane(*m_context.workspace, m_context.feedBase);
        break;
    case SettingsSection::tools:
        if (m_context.tools && m_context.workspace && m_context.pasteboard && m_context.session)
            return new ToolsPane(
                *m_context.tools, *m_context.pasteboard, *m_context.workspace, *m_context.session);
        break;
    case SettingsSection::scripts:
        if (m_context.services)
            return new ScriptsPane(m_context.services().defaults, m_context);
        break;
    case SettingsSection::timer:
        if (m_context.services) {
            // One call serves both arguments. The local struct dies on return, but the pane
            // receives the objects its references name.
            const SettingsModel::Services given = m_context.services();
            return new TimerPane(m_model, given.defaults, given.clock);
        }
        break;
    case SettingsSection::general:
        // These defaults come from the model's services, so the section needs no test of
        // m_context.
        return new GeneralPane(m_model, m_model.services().defaults, m_context.onboarding);
    case SettingsSection::hub:
        return new HubPane(m_model, m_model.assistant());
    case SettingsSection::launcher:
        if (m_context.workspace && m_context.clipboard && m_context.windowKeys)
            return new LauncherPane(
                m_model, *m_context.clipboard, *m_context.windowKeys, m_context);
        break;
    case SettingsSection::privacy:
        if (m_context.workspace)
            return new PrivacyPane(
                m_model, m_model.assistant(), *m_context.workspace, m_context.usage);
        break;
    case SettingsSection::voice:
        if (m_context.services) {
            const SettingsModel::Services services = m_context.services();
            // The address is that of the workspace the reference names, not of a field in the
            // local struct, so it outlives this block.
            return new VoicePane(m_context.voice, m_context.audio, m_context.recognizer,
                &services.workspace, services.defaults);
        }
        break;
    }
    // A section whose services the shell did not hand down stays empty.
    auto* empty = new QWidget;
    new QVBoxLayout(empty);
    return empty;
}
