#include "Tavio/Settings/SettingsView.h"

#include "Base/Defaults.h"
#include "Tavio/Connector/ConnectorPane.h"
#include "Tavio/Settings/FamilyAppsPane.h"
#include "Tavio/Settings/GeneralPane.h"
#include "Tavio/Settings/HubPane.h"
#include "Tavio/Settings/NotificationsPane.h"
#include "Tavio/Settings/PrivacyPane.h"
#include "Tavio/Settings/RemindersPane.h"
#include "Tavio/Settings/SettingsModel.h"
#include "Tavio/Tools/ToolsPane.h"

#include <QVBoxLayout>

QWidget* SettingsView::pane(SettingsSection section)
{
    switch (section) {
    case SettingsSection::connector:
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
        if (m_context.workspace && m_context.pasteboard && m_context.session)
            return new ToolsPane(ToolsModel::shared(), *m_context.pasteboard, *m_context.workspace,
                *m_context.session);
        break;
    case SettingsSection::general:
        return new GeneralPane(m_model,
            m_context.services ? m_context.services().defaults : Defaults::shared(),
            m_context.onboarding);
    case SettingsSection::hub:
        return new HubPane(m_model, m_model.assistant());
    case SettingsSection::timer:
    case SettingsSection::launcher:
    case SettingsSection::scripts:
    case SettingsSection::voice:
        break;
    case SettingsSection::privacy:
        if (m_context.workspace)
            return new PrivacyPane(
                m_model, m_model.assistant(), *m_context.workspace, m_context.usage);
        break;
    }
    // The sections whose pane is not part of this window yet stay empty.
    auto* empty = new QWidget;
    new QVBoxLayout(empty);
    return empty;
}
