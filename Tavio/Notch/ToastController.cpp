/*
 * Keeps the toast panel's size, place and visibility in step with the card stack and the screens.
 * The view reports its height to resize() and its shape to the panel, while changes of the stack
 * reach changed(), which announces new cards and shows or hides the panel. All of them, and every
 * screen event, set the frame through place(), which works from m_height. Shrinking and hiding
 * wait on two separate delays, so that either can be cancelled alone.
 */
#include "Tavio/Notch/ToastController.h"

#include "Base/Defaults.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Notch/LiveToasts.h"
#include "Tavio/Notch/ToastCard.h"
#include "Tavio/Notch/ToastPanel.h"
#include "Tavio/Notch/ToastStackView.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <cmath>

ToastController::ToastController(Assistant& assistant, XcbDisplay& display, Defaults& defaults,
    bool reduceMotion, QObject* parent)
    : QObject(parent)
    , m_assistant(assistant)
    , m_defaults(defaults)
    , m_panel(std::make_unique<ToastPanel>(display))
    , m_shrink(assistant.scheduler())
    , m_hide(assistant.scheduler())
{
    // The callback can outlive the controller, hence the guarded pointer. It may also run before
    // m_view is assigned, so resize() must not use the view.
    QPointer<ToastController> self(this);
    // The view follows the stack before the controller does, so that a card announced exists.
    m_view = new LiveToasts(assistant, defaults, reduceMotion, [self](double height) {
        if (self)
            self->resize(height);
    });
    m_panel->setContent(m_view);
    ToastStackView& stack = m_view->stackView();
    stack.setShadows(!m_panel->masked());
    connect(&stack, &ToastStackView::shapeChanged, this,
        [this] { m_panel->setShape(m_view->stackView().shape()); });
    connect(&assistant.notices(), &Notices::toastsChanged, this, &ToastController::changed);

    // Null without a graphical application; no screen is then followed.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app) {
        connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            watch(screen);
            place();
        });
        connect(app, &QGuiApplication::screenRemoved, this, &ToastController::place);
        connect(app, &QGuiApplication::primaryScreenChanged, this, &ToastController::place);
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
    }
    // Cards already in the stack are shown as if they had just come.
    if (!assistant.notices().toasts().cards.isEmpty())
        changed();
}

ToastController::~ToastController()
{
    // The view's callbacks reach the assistant: the panel goes first.
    m_panel.reset();
}

// Called once per screen, for those present at the start and those added later. Qt drops the
// connections with the screen.
void ToastController::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &ToastController::place);
    connect(screen, &QScreen::availableGeometryChanged, this, &ToastController::place);
}

QRect ToastController::frame(const QRect& available, bool left, double height)
{
    const int h = height <= 1 ? 1 : int(std::ceil(height));
    // On an available area 1920 wide starting at 0, x is 4 on the left and 1920 - 372 - 4 = 1544
    // on the right. A height of 120.4 gives 121, and 0 gives 1.
    const int x
        = left ? available.x() + margin : available.x() + available.width() - panelWidth - margin;
    return QRect(x, available.y(), panelWidth, h);
}

void ToastController::resize(double height)
{
    if (m_height <= height) {
        // A growth, which also cancels a shrink still waiting: the panel never ends shorter
        // than its cards.
        m_shrink.cancel();
        m_height = height;
        place();
        return;
    }
    // m_height keeps the old value during the wait. At 300, a report of 200 waits; if 320 comes
    // meanwhile, the wait is cancelled and 320 applies at once.
    m_shrink.start(delayMs, [this, height] {
        m_height = height;
        place();
    });
}

void ToastController::changed()
{
    const QList<ToastStack::Card> shown = m_assistant.notices().toasts().shown();
    QSet<QString> ids;
    for (const ToastStack::Card& card : shown) {
        ids.insert(card.id());
        // A known id is not announced again when its content changes, but a card that left the
        // view and returns is.
        if (m_shownIDs.contains(card.id()))
            continue;
        const QString text = ToastCard::spoken(card.item, m_assistant.notices().sourceConfig());
        // No announcement request in this Qt: an alert of the card, whose name says it all.
        if (ToastCard* view = m_view->stackView().card(card.id())) {
            QAccessibleEvent alert(view, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
        Q_EMIT announced(text);
    }
    m_shownIDs = ids;

    // Tests the whole stack, not just the cards in view.
    if (!m_assistant.notices().toasts().cards.isEmpty()) {
        m_hide.cancel();
        place();
        if (!m_panel->isVisible()) {
            m_panel->show();
            m_panel->raise();
        }
        return;
    }
    m_hide.start(delayMs, [this] {
        // Checked again when the delay ends, so a stack filled meanwhile stays visible.
        if (m_assistant.notices().toasts().cards.isEmpty())
            m_panel->hide();
    });
}

void ToastController::place()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().constFirst();
    // With no screen the frame stays as it was until a screen event calls again.
    if (!screen)
        return;
    const bool left = ToastSettings::from(m_defaults).left;
    m_panel->setGeometry(frame(screen->availableGeometry(), left, m_height));
}
