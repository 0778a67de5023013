/*
 * Keeps one model and one window, and builds a view for each showing of the hidden window. The
 * view's actions go to the model, whose finish callback leads back here. finish() then drops the
 * view, while the model and its pairing state stay.
 */
#include "Tavio/Onboarding/OnboardingController.h"

#include "Base/Defaults.h"
#include "Tavio/Onboarding/OnboardingView.h"
#include "Tavio/Onboarding/OnboardingWindow.h"
#include "Tavio/Support/Pill.h"

OnboardingController::OnboardingController(OnboardingServices services, QObject* parent)
    : QObject(parent)
    , m_defaults(services.defaults)
    , m_window(std::make_unique<OnboardingWindow>(services.display))
{
    // The initializers above have already read what they need from services, which this move
    // leaves spent.
    m_model = std::make_unique<OnboardingModel>(std::move(services));
    QPointer<OnboardingController> self(this);
    m_model->finish = [self] {
        if (self)
            self->finish();
    };
}

OnboardingController::~OnboardingController() = default;

OnboardingView* OnboardingController::view() const
{
    return qobject_cast<OnboardingView*>(m_window->content());
}

void OnboardingController::show()
{
    if (!m_window->isVisible()) {
        // The view reads the model while it is built, so the reset comes first.
        m_model->reset();
        auto* view = new OnboardingView(*m_model);
        m_window->setContent(view);
        m_window->centre();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (OnboardingView* shown = view())
        shown->mainButton()->setFocus(Qt::ActiveWindowFocusReason);
}

void OnboardingController::finish()
{
    m_defaults.set(OnboardingModel::doneKey, true);
    m_window->hide();
    m_window->dropContent();
}
