#pragma once

// The settings window's sections, in their order.
enum class SettingsSection {
    general,
    notifications,
    reminders,
    hub,
    apps,
    connector,
    tools,
    timer,
    launcher,
    scripts,
    voice,
    privacy,
};

// Opens the settings window on a section, or brings it forward there, and activates the
// application. The settings window's controller implements it; until it exists the shell holds
// none and beeps instead.
class SettingsOpener {
public:
    virtual ~SettingsOpener() = default;
    virtual void show(SettingsSection section) = 0;
};
