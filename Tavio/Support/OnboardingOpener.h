#pragma once

// Opens the first-run window, or brings it forward, centred, and activates the application.
// The onboarding's controller implements it; until it exists the shell holds none and beeps.
class OnboardingOpener {
public:
    virtual ~OnboardingOpener() = default;
    virtual void show() = 0;
};
