/*
 * Connects the toast cards to the assistant in both directions. Signals of its notices refresh the
 * stack view, and what the user does on a card goes back through the callbacks that actions()
 * builds. The list of cards belongs to the notices: this widget passes it on at each change.
 */
#include "Tavio/Notch/LiveToasts.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Notch/ToastStackView.h"

using namespace Qt::StringLiterals;

// The callbacks hold references, so the assistant and the defaults must outlive the returned value
// and whatever view keeps it.
ToastActions LiveToasts::actions(Assistant& assistant, Defaults& defaults)
{
    ToastActions actions;
    actions.open = [&assistant](const TavioNotification& item) { assistant.notices().open(item); };
    actions.perform
        = [&assistant](const NotificationAction& action, const TavioNotification& item) {
              // Approve and reject answer with the same payload; only the last argument tells them
              // apart.
              switch (action.kind) {
              case NotificationAction::Kind::approve:
                  assistant.approvals().answerApproval(item, action.payload, true);
                  break;
              case NotificationAction::Kind::reject:
                  assistant.approvals().answerApproval(item, action.payload, false);
                  break;
              case NotificationAction::Kind::open:
                  assistant.notices().open(item);
                  break;
              }
          };
    actions.dismiss = [&assistant](const QString& id) { assistant.notices().dismissToast(id); };
    actions.hover = [&assistant, &defaults](bool inside) {
        assistant.notices().setToastHovering(inside);
        if (inside) {
            assistant.notices().cancelToastExpiry();
            return;
        }
        // Each timed card gets its full time again, from the moment the pointer left.
        ToastStack cards = assistant.notices().toasts();
        // The stack is changed as a copy and stored before expiry is armed again, so that arming
        // finds the new times. The duration is read at this moment, so a changed setting counts
        // from the next leave.
        cards.resume(ToastSettings::from(defaults).seconds, assistant.scheduler().clock().now());
        assistant.notices().setToasts(std::move(cards));
        assistant.notices().armToasts();
    };
    actions.showFolded = [&assistant] { assistant.notices().showFoldedToasts(); };
    actions.canOpen = [&assistant](const TavioNotification& item) {
        return assistant.notices().target(item).has_value();
    };
    return actions;
}

LiveToasts::LiveToasts(Assistant& assistant, Defaults& defaults, bool reduceMotion,
    std::function<void(double)> onHeight, QWidget* parent)
    : QWidget(parent)
    , m_assistant(assistant)
    , m_defaults(defaults)
    , m_stack(new ToastStackView(assistant.notices().toasts(), ToastSettings::from(defaults).left,
          actions(assistant, defaults), reduceMotion, this))
{
    setObjectName(u"liveToasts"_s);
    m_stack->setSources(assistant.notices().sourceConfig());
    m_stack->setStack(assistant.notices().toasts());
    m_stack->onHeight = std::move(onHeight);
    // Called once by hand so that the panel learns the height of the cards already there; onHeight
    // must therefore hold a function.
    m_stack->onHeight(m_stack->naturalHeight());
    connect(&assistant.notices(), &Notices::toastsChanged, this, [this] {
        m_stack->setSources(m_assistant.notices().sourceConfig());
        m_stack->setStack(m_assistant.notices().toasts());
    });
    // Only the side is followed live.
    connect(&defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == u"toast.left"_s)
            m_stack->setLeft(ToastSettings::from(m_defaults).left);
    });
}

LiveToasts::~LiveToasts() = default;

// In a panel 120 high with cards needing 180, the stack still gets 180 and hangs over the edge
// instead of being squeezed.
void LiveToasts::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The cards hang from the top; the panel may be taller for a moment, while it shrinks.
    m_stack->setGeometry(0, 0, width(), std::max(height(), m_stack->naturalHeight()));
}
