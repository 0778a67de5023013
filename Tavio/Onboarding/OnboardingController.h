#pragma once

#include "Tavio/Onboarding/OnboardingModel.h"
#include "Tavio/Support/OnboardingOpener.h"

#include <QObject>
#include <QPointer>

#include <memory>

class OnboardingView;
class OnboardingWindow;

// The first-run window's owner, one for the process, made at launch: its model hears every
// pairing result from then on, and its window is reused for every showing. "Plus tard",
// Escape and "C'est parti" mark the first run done, hide the window and drop its content.
class OnboardingController final : public QObject, public OnboardingOpener {
    Q_OBJECT
public:
    explicit OnboardingController(OnboardingServices services, QObject* parent = nullptr);
    ~OnboardingController() override;

    // A hidden window starts afresh (its state read again, a new view, centred); a visible one
    // keeps its content. Either way it comes to the front with the keyboard.
    void show() override;

    OnboardingModel& model() { return *m_model; }
    OnboardingWindow& window() { return *m_window; }
    // The shown content; absent while the window is hidden.
    OnboardingView* view() const;

private:
    void finish();

    Defaults& m_defaults;
    std::unique_ptr<OnboardingModel> m_model;
    std::unique_ptr<OnboardingWindow> m_window;
};
