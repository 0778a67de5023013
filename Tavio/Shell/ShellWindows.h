#pragma once

class LauncherPresenter;
class OnboardingOpener;
class SettingsOpener;

// The windows the shell opens, each from its own folder; one not built yet is absent, and the
// key, row or tap that would open it beeps.
struct ShellWindows {
    LauncherPresenter* launcher = nullptr;
    SettingsOpener* settings = nullptr;
    OnboardingOpener* onboarding = nullptr;
};
