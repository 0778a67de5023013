#pragma once

#include "../Assistant/AssistantRig.h"

#include "Tavio/Launch/ClipboardHistory.h"
#include "Tavio/Launcher/LauncherPresenter.h"
#include "Tavio/Shell/MenuModel.h"
#include "Tavio/Shell/ShellWindows.h"
#include "Tavio/Support/OnboardingOpener.h"
#include "Tavio/Support/SettingsOpener.h"
#include "support/FakePasteboard.h"

#include <memory>

// Records what the menu asked of the launcher.
class FakeLauncher final : public LauncherPresenter {
public:
    bool isVisible() const override { return visible; }
    void reset(LauncherMode mode) override
    {
        calls.append(mode == LauncherMode::search   ? QStringLiteral("reset search")
                : mode == LauncherMode::newReminder ? QStringLiteral("reset newReminder")
                                                    : QStringLiteral("reset clipboard"));
    }
    void present() override { calls.append(QStringLiteral("present")); }
    void hide() override { calls.append(QStringLiteral("hide")); }
    void toggleClipboard() override { calls.append(QStringLiteral("toggleClipboard")); }
    void voice(const QString&) override { }
    bool visible = false;
    QStringList calls;
};

class FakeSettings final : public SettingsOpener {
public:
    void show(SettingsSection section) override { shown.append(section); }
    QList<SettingsSection> shown;
};

class FakeOnboarding final : public OnboardingOpener {
public:
    void show() override { ++shown; }
    int shown = 0;
};

// An assistant and a clipboard history over doubles, the shell's windows absent until a test
// gives them, and the beeps and quit requests counted.
struct MenuRig {
    AssistantRig rig;
    FakePasteboard pasteboard;
    std::unique_ptr<ClipboardHistory> clipboard;
    FakeLauncher launcher;
    FakeSettings settings;
    FakeOnboarding onboarding;
    ShellWindows windows;
    int beeps = 0;
    int quits = 0;
    Assistant& assistant;

    MenuRig()
        : assistant(rig.make())
    {
        clipboard = std::make_unique<ClipboardHistory>(
            pasteboard, rig.workspace, rig.defaults, rig.clock, ClipStore::standard());
    }

    void giveWindows() { windows = ShellWindows { &launcher, &settings, &onboarding }; }

    // Over the rig's workspace, or the one given.
    MenuModel::Services services(Workspace* workspace = nullptr)
    {
        return MenuModel::Services {
            .assistant = assistant,
            .clipboard = *clipboard,
            .clock = rig.clock,
            .workspace = workspace ? *workspace : rig.workspace,
            .windows = windows,
            .quit = [this] { ++quits; },
            .beep = [this] { ++beeps; },
        };
    }
};

// The titles of rows, "—" for a separator.
inline QStringList titles(const QList<MenuRow>& rows)
{
    QStringList list;
    for (const MenuRow& row : rows)
        list.append(row.separator ? QStringLiteral("—") : row.title);
    return list;
}

// The row of that title, searched in submenus too; null when none.
inline const MenuRow* findRow(const QList<MenuRow>& rows, const QString& title)
{
    for (const MenuRow& row : rows) {
        if (!row.separator && row.title == title)
            return &row;
        if (const MenuRow* inside = findRow(row.children, title))
            return inside;
    }
    return nullptr;
}
