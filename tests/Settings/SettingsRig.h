#pragma once

#include "Assistant/AssistantRig.h"
#include "Base/InternalNotifications.h"
#include "Notifications/SourcesConfig.h"
#include "Tavio/Hub/PairingWindow.h"
#include "Tavio/Settings/SettingsController.h"
#include "Tavio/Settings/SettingsModel.h"
#include "Tavio/Settings/ShortcutStatus.h"

#include <QSignalSpy>

#include <memory>

// A settings model and window over an assistant of doubles, in a temporary home. Files are
// written before model() or open(); time moves with advance().
struct SettingsRig {
    AssistantRig base;
    PairingWindow pairingWindow { base.clock };
    ShortcutStatus shortcuts;
    bool installed = true;
    QStringList picked;

    SettingsRig() { base.make(); }

    QString sourcesPath() const { return SourcesConfig::url(); }
    QString program() const { return base.env.path(QStringLiteral("bin/tavio")); }
    SettingsModel::Services services()
    {
        return { base.secrets, base.workspace, base.defaults, base.clock, base.notifications,
            pairingWindow, shortcuts, [this] { return installed; }, program(),
            [this](QWidget*) { return picked; } };
    }
    std::unique_ptr<SettingsModel> model(SettingsSection section = SettingsSection::notifications)
    {
        return std::make_unique<SettingsModel>(*base.assistant, section, services());
    }
    SettingsContext context()
    {
        SettingsContext given;
        given.assistant = base.assistant.get();
        given.sounds = &base.sounds;
        given.focus = &base.focus;
        given.workspace = &base.workspace;
        given.services = [this] { return services(); };
        return given;
    }
    // Moves the clock and runs the model's delays that came due.
    void advance(SettingsModel& model, qint64 ms)
    {
        base.clock.advance(ms);
        model.scheduler().runDue();
    }
};
