/*
 * Draws the black notch shape and keeps its size, content and status slot in step with the
 * assistant. Signals arrive at relayout(), glanceChanged() or refreshEar(); the first two lead to
 * shapeRect(), whose result is applied by placeContent(), either directly or step by step from
 * m_shapeAnimation. m_targetRect is where the shape is heading and m_shownRect where it is now; an
 * invalid m_shownRect means not placed yet and turns motion off. Pointer events drive the
 * assistant's hover state, which a dialog opened from the notch can hold until it hides.
 */
#include "Tavio/Notch/NotchView.h"

#include "Base/Clock.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Notch/AvatarView.h"
#include "Tavio/Notch/GlanceView.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Tools/ScriptRunner.h"
#include "Time/TimeReport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A small circling arc: the scripts' progress spinner, turning while it is shown.
class Spinner final : public QToolButton {
public:
    // A tool button, so that a click opens the menu set on it. The turn loops without end, one
    // round a second, but runs only between the show and hide events, so a hidden spinner asks for
    // no repaints.
    explicit Spinner(QWidget* parent)
        : QToolButton(parent)
        , m_turn(new QVariantAnimation(this))
    {
        setFixedSize(side, side);
        setAutoRaise(true);
        setFocusPolicy(Qt::NoFocus);
        setPopupMode(QToolButton::InstantPopup);
        // No arrow: the spinner alone is the button.
        setStyleSheet(u"QToolButton { border: none; background: transparent; }"
                      u"QToolButton::menu-indicator { image: none; width: 0; }"_s);
        m_turn->setStartValue(0.0);
        m_turn->setEndValue(360.0);
        m_turn->setDuration(1000);
        m_turn->setLoopCount(-1);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    static constexpr int side = 12;

protected:
    void showEvent(QShowEvent* event) override
    {
        QToolButton::showEvent(event);
        m_turn->start();
    }
    void hideEvent(QHideEvent* event) override
    {
        QToolButton::hideEvent(event);
        m_turn->stop();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is 2 wide and reaches 1 pixel outside the ring, so an inset of 1.5 keeps the
        // stroke inside the 12 pixel square.
        const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QPen faint(NotchColors::white(0.85 * 0.25), 2);
        painter.setPen(faint);
        painter.drawEllipse(ring);
        QPen arc(NotchColors::white(0.85), 2, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(arc);
        // Qt counts arcs in sixteenths of a degree, counterclockwise; the minus sign makes it turn
        // clockwise. A quarter turn, 90, gives a start of -1440, and the arc spans 100 degrees.
        const int start = int(-m_turn->currentValue().toDouble() * 16);
        painter.drawArc(ring, start, 100 * 16);
    }

private:
    QVariantAnimation* m_turn;
};

// The unread dot.
class Dot final : public QWidget {
public:
    explicit Dot(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(6, 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(NotchColors::amber);
        painter.drawEllipse(QRectF(rect()));
    }
};

QLabel* digits(int pixelSize, const QColor& color, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::DemiBold);
    // Figures of one width, so that a ticking number does not shake.
    font.setStyleHint(QFont::SansSerif);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Installs the layout on the widget, so a caller may ignore the result and reach it later through
// layout(), as glanceChanged() does with the glance slot.
QVBoxLayout* column(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

// The assistant and the scripts are not owned here and must outlive the view, whose timers also
// run on the assistant's scheduler.
NotchView::NotchView(
    Assistant& assistant, ScriptRunner& scripts, NotchGeometry geo, QWidget* parent)
    : QWidget(parent)
    , m_assistant(assistant)
    , m_scripts(scripts)
    , m_geo(std::move(geo))
    , m_countdownTick(assistant.scheduler())
    , m_release(assistant.scheduler())
    , m_shapeAnimation(new QVariantAnimation(this))
{
    setObjectName(u"notch"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);

    m_content = new QWidget(this);
    m_content->setObjectName(u"notchContent"_s);
    QVBoxLayout* contents = column(m_content);

    // The top strip: the status slot, room, then the face, exactly as tall as the bar.
    auto* strip = new QWidget(m_content);
    strip->setObjectName(u"notchStrip"_s);
    strip->setFixedHeight(qRound(m_geo.barHeight));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    buildEar(strip);
    row->addWidget(m_leftEar);
    // The slot and the face area have the same fixed width, so when the shape is collapsed the
    // room left between them is exactly the notch's width.
    row->addStretch(1);

    m_faceArea = new QWidget(strip);
    m_faceArea->setObjectName(u"faceArea"_s);
    m_faceArea->setFixedSize(int(sideWidth), qRound(m_geo.barHeight));
    m_faceArea->setToolTip(faceHelp());
    m_faceArea->installEventFilter(this);
    auto* faceBox = new QHBoxLayout(m_faceArea);
    faceBox->setContentsMargins(0, 0, 0, 0);
    // Leaves 8 pixels of the bar free: a bar of 24 scales the face to a height of 16. The floor of
    // 0.16 keeps the scale positive on a very low bar.
    const double scale = std::max((m_geo.barHeight - 8) / AvatarView::faceHeight, 0.16);
    m_face = new AvatarView(assistant.mood(), scale, assistant.mouthOpen(), m_faceArea);
    m_face->setObjectName(u"face"_s);
    // Its blinks wait on the assistant's clock, as everything else here does.
    m_face->setLife(assistant.scheduler(), {});
    // The whole frame is the face's hit area.
    m_face->setAttribute(Qt::WA_TransparentForMouseEvents);
    faceBox->addWidget(m_face, 0, Qt::AlignCenter);
    row->addWidget(m_faceArea);
    contents->addWidget(strip);

    m_expandedSlot = new QWidget(m_content);
    m_expandedSlot->setObjectName(u"expandedSlot"_s);
    column(m_expandedSlot);
    contents->addWidget(m_expandedSlot);
    m_glanceSlot = new QWidget(m_content);
    m_glanceSlot->setObjectName(u"glanceSlot"_s);
    m_glanceSlot->setFixedHeight(int(glanceHeight));
    column(m_glanceSlot);
    contents->addWidget(m_glanceSlot);
    contents->addStretch(1);

    // The fades use the same duration and curve, so content and shape arrive together.
    m_shapeAnimation->setDuration(changeMs);
    m_shapeAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_shapeAnimation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { placeContent(value.toRectF()); });

    connect(
        &assistant, &Assistant::moodChanged, this, [this] { m_face->setMood(m_assistant.mood()); });
    connect(&assistant, &Assistant::mouthOpenChanged, this,
        [this] { m_face->setMouthOpen(m_assistant.mouthOpen()); });
    connect(&assistant, &Assistant::expandedChanged, this, &NotchView::relayout);
    connect(&assistant.notices(), &Notices::glanceChanged, this, &NotchView::glanceChanged);
    connect(&assistant, &Assistant::notchHeightChanged, this, &NotchView::relayout);
    // The status slot follows the scripts, the focus period, the work timer and the inbox.
    connect(&scripts, &ScriptRunner::runningChanged, this, &NotchView::refreshEar);
    connect(&assistant.availability(), &Availability::concentrationChanged, this,
        &NotchView::refreshEar);
    connect(&assistant.timer(), &WorkTimer::elapsedChanged, this, &NotchView::refreshEar);
    connect(&assistant.timer(), &WorkTimer::lastChanged, this, &NotchView::refreshEar);
    connect(&assistant, &Assistant::moodChanged, this, &NotchView::refreshEar);
    connect(&assistant.notices(), &Notices::inboxChanged, this, &NotchView::refreshEar);
    // The signals tell only of changes, so the present state is read once here. This has to come
    // last: glanceChanged() goes on to relayout(), which needs both slots and the animation.
    glanceChanged();
    refreshEar();
}

NotchView::~NotchView() = default;

QString NotchView::faceHelp()
{
    return u"Ouvrir le lanceur (Alt+Espace)"_s;
}

void NotchView::buildEar(QWidget* strip)
{
    m_leftEar = new QWidget(strip);
    m_leftEar->setObjectName(u"leftEar"_s);
    m_leftEar->setFixedWidth(int(sideWidth));
    auto* ear = new QHBoxLayout(m_leftEar);
    ear->setContentsMargins(0, 0, 0, 0);
    ear->setSpacing(0);
    ear->setAlignment(Qt::AlignCenter);

    m_spinner = new Spinner(m_leftEar);
    m_spinner->setObjectName(u"scriptSpinner"_s);
    m_scriptMenu = new QMenu(m_spinner);
    m_scriptMenu->setObjectName(u"scriptMenu"_s);
    m_spinner->setMenu(m_scriptMenu);
    // Filled at each opening, so the entries match the scripts running at that moment and nothing
    // has to update the menu in between.
    connect(m_scriptMenu, &QMenu::aboutToShow, this, &NotchView::fillScriptMenu);
    ear->addWidget(m_spinner);

    m_countdown = digits(11, NotchColors::amber, u"focusCountdown"_s, m_leftEar);
    m_countdown->setAccessibleName(u"Concentration en cours"_s);
    ear->addWidget(m_countdown);

    m_clock = digits(12, NotchColors::violet, u"timerClock"_s, m_leftEar);
    ear->addWidget(m_clock);

    m_unread = new QWidget(m_leftEar);
    m_unread->setObjectName(u"unreadBadge"_s);
    auto* badge = new QHBoxLayout(m_unread);
    badge->setContentsMargins(0, 0, 0, 0);
    badge->setSpacing(4);
    badge->addWidget(new Dot(m_unread), 0, Qt::AlignVCenter);
    m_unreadCount = digits(11, NotchColors::white(0.85), u"unreadCount"_s, m_unread);
    badge->addWidget(m_unreadCount);
    ear->addWidget(m_unread);
}

// Picks the one thing the slot shows, by rank: running scripts, then a focus period, then the work
// timer, then unread notifications. With a script running and three unread, only the spinner
// appears; the count comes back once the script ends and nothing else ranks above it.
void NotchView::refreshEar()
{
    const QDateTime now = m_assistant.scheduler().clock().now();
    const QList<ScriptRunner::RunPtr>& running = m_scripts.running();
    const int unread = m_assistant.notices().inbox().unreadCount(m_assistant.scheduler().clock());
    Ear ear = Ear::empty;
    if (!running.isEmpty())
        ear = Ear::scripts;
    else if (m_assistant.availability().concentration().until)
        ear = Ear::focus;
    else if (m_assistant.timer().tracker().session())
        ear = Ear::timer;
    else if (unread >= 1)
        ear = Ear::unread;
    m_ear = ear;

    m_spinner->setVisible(ear == Ear::scripts);
    m_countdown->setVisible(ear == Ear::focus);
    m_clock->setVisible(ear == Ear::timer);
    m_unread->setVisible(ear == Ear::unread);

    if (ear == Ear::scripts) {
        // One spinner stands for all running scripts, so their titles are joined: two of them read
        // as "A, B".
        QStringList titles;
        for (const ScriptRunner::RunPtr& run : running)
            titles.append(run->script().title);
        m_spinner->setToolTip(titles.join(u", "_s));
        m_spinner->setAccessibleName(u"Script en cours : "_s + titles.join(u", "_s));
    }
    // The tick calls this method again, which starts the next one, so the countdown keeps itself
    // going until another state takes the slot.
    if (ear == Ear::focus) {
        // An end that gives no countdown leaves the text empty, the slot still taken.
        m_countdown->setText(
            m_assistant.availability().concentration().countdown(now).value_or(QString()));
        // Redrawn each second, only while a focus period is shown.
        m_countdownTick.start(countdownMs, [this] { refreshEar(); });
    } else {
        // Stops the chain when the focus period ends or a script takes over the slot.
        m_countdownTick.cancel();
    }
    if (ear == Ear::timer)
        m_clock->setText(clock(m_assistant.timer().elapsed()));
    if (ear == Ear::unread) {
        m_unreadCount->setText(QString::number(unread));
        m_unread->setAccessibleName(u"%1 notifications non lues"_s.arg(unread));
    }
}

void NotchView::fillScriptMenu()
{
    m_scriptMenu->clear();
    for (const ScriptRunner::RunPtr& run : m_scripts.running()) {
        // A single & in a menu text marks a shortcut letter and is not shown; doubling it lets a
        // title such as "A & B" appear as written.
        QAction* stop = m_scriptMenu->addAction(
            u"Arrêter « %1 »"_s.arg(run->script().title).replace(u'&', u"&&"_s));
        // The run may end before the choice: then there is nothing to stop.
        connect(stop, &QAction::triggered, this, [this, weak = std::weak_ptr(run)] {
            // The action holds a weak pointer so that an old menu entry does not keep a finished
            // run alive.
            if (const ScriptRunner::RunPtr alive = weak.lock())
                m_scripts.stop(alive.get());
        });
    }
}

// Expanded wins over glance, and glance over the bare bar. The asked content height is clamped
// between the least and the most, with the bar added on top. The glance's own least width is
// rounded up, 301.2 to 302, so that its content is not cut by a fraction of a pixel.
QSizeF NotchView::shapeSize(
    const NotchGeometry& geo, bool expanded, bool glance, double notchHeight, double glanceLeast)
{
    const double width = geo.notchWidth + 2 * sideWidth;
    if (expanded)
        return QSizeF(std::max(width, expandedWidth),
            geo.barHeight + std::clamp(notchHeight, leastContentHeight, mostContentHeight));
    if (glance)
        return QSizeF(
            std::max({ width, glanceWidth, std::ceil(glanceLeast) }), geo.barHeight + glanceHeight);
    return QSizeF(width, geo.barHeight);
}

double NotchView::lowerRadius(bool expanded)
{
    return expanded ? expandedRadius : collapsedRadius;
}

// Gives 0 without a glance, which leaves the other widths to decide in shapeSize().
double NotchView::glanceLeast(Assistant& assistant)
{
    const std::optional<TavioNotification>& glance = assistant.notices().glance();
    return glance ? GlanceView::leastWidth(assistant, *glance) : 0;
}

// The place the shape should have now, whatever is on screen during an animation. A glance counts
// only while collapsed. The left edge is rounded to a whole pixel: a shape 521 wide in a panel of
// 600 starts at 40, not 39.5.
QRectF NotchView::shapeRect() const
{
    const bool expanded = m_assistant.expanded();
    const bool glance = !expanded && m_assistant.notices().glance().has_value();
    const QSizeF size = shapeSize(
        m_geo, expanded, glance, m_assistant.notchHeight(), glance ? glanceLeast(m_assistant) : 0);
    // Hanging from the top edge, centred, whatever room the panel gives.
    return QRectF(std::round((width() - size.width()) / 2), 0, size.width(), size.height());
}

QPainterPath NotchView::shape() const
{
    // Square at the top, where it meets the screen's edge; rounded below.
    const QRectF r = m_shownRect.isValid() ? m_shownRect : shapeRect();
    // Half the height at most, so that the corner circles never reach above the top edge while the
    // shape is low.
    const double radius = std::min(lowerRadius(m_assistant.expanded()), r.height() / 2);
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - radius);
    // Qt measures angles counterclockwise from three o'clock: this corner runs from 0 down to six
    // o'clock, and the left one from 270 on to nine o'clock. The closing line then climbs the left
    // side.
    path.arcTo(
        QRectF(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
    path.lineTo(r.left() + radius, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), 270, -90);
    path.closeSubpath();
    return path;
}

// False while hidden and before the first placement, including the moment in resizeEvent() when
// the rectangles are cleared. Callers then change things at once.
bool NotchView::animates() const
{
    return isVisible() && m_shownRect.isValid();
}

// A signal carrying the glance already shown keeps its view, so it neither flickers nor fades
// again. Otherwise the old view is handed to fadeOut() and forgotten here, as it deletes itself.
// The layout is refreshed in both cases.
void NotchView::glanceChanged()
{
    const std::optional<TavioNotification>& glance = m_assistant.notices().glance();
    const bool same = glance && m_glanceView && m_glanceView->item() == *glance;
    if (!same) {
        if (m_glanceView)
            fadeOut(m_glanceView);
        m_glanceView = nullptr;
        if (glance) {
            m_glanceView = new GlanceView(m_assistant, *glance, m_glanceSlot);
            m_glanceSlot->layout()->addWidget(m_glanceView);
            if (animates() && !m_assistant.expanded())
                fadeIn(m_glanceView);
        }
    }
    relayout();
}

void NotchView::fadeIn(QWidget* widget)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    // No start value is set, so the animation begins at the opacity the effect has now, the 0
    // given above.
    auto* fade = new QPropertyAnimation(effect, "opacity", widget);
    fade->setDuration(changeMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setEndValue(1.0);
    // Drawn plainly once in.
    connect(fade, &QPropertyAnimation::finished, widget,
        [widget] { widget->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Takes over the widget's lifetime: it is deleted at once without motion, else when its fade ends.
// Callers must drop their pointer afterwards.
void NotchView::fadeOut(QWidget* widget)
{
    if (!animates()) {
        widget->hide();
        widget->deleteLater();
        return;
    }
    // Out of the layout, where it stands, above what comes in.
    const QRect where(widget->mapTo(m_content, QPoint(0, 0)), widget->size());
    // The position was taken first because it is relative to the old parent. A change of parent
    // also hides the widget, hence the show() below.
    widget->setParent(m_content);
    widget->setGeometry(where);
    // The leaving view still covers the new one, so clicks must pass through it.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->show();
    auto* effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", widget);
    fade->setDuration(changeMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, widget, &QObject::deleteLater);
    fade->start();
}

// Brings slot visibility and shape in line with the assistant. It may be called as often as
// wanted: with an unchanged target it returns early and leaves a running animation alone.
void NotchView::relayout()
{
    const bool expanded = m_assistant.expanded();
    const bool glance = !expanded && m_assistant.notices().glance().has_value();
    // m_expandedShown holds the state of the previous call, so the fade plays on opening only and
    // not at each change of the content's height.
    if (expanded && !m_expandedShown && animates())
        fadeIn(m_expandedSlot);
    m_expandedShown = expanded;
    // Read before the slot's visibility changes below. Asking relative to this view ignores
    // whether the panel itself is hidden.
    const bool glanceWasShown = m_glanceSlot->isVisibleTo(this);
    m_expandedSlot->setVisible(expanded);
    m_glanceSlot->setVisible(glance);
    if (glance && !glanceWasShown && m_glanceView && animates())
        fadeIn(m_glanceView);

    const QRectF target = shapeRect();
    if (target == m_targetRect && m_shownRect.isValid())
        return;
    m_targetRect = target;
    if (!animates() || !m_shownRect.isValid() || m_shownRect.top() != target.top()
        || m_shownRect.size() == target.size()) {
        // Hidden, first placed, or only moved by a resize of the panel: no motion to show.
        m_shapeAnimation->stop();
        placeContent(target);
        return;
    }
    m_shapeAnimation->stop();
    // Starts from what is on screen, not from the old target: an opening interrupted at a height
    // of 150 closes again from 150, without a jump.
    m_shapeAnimation->setStartValue(m_shownRect);
    m_shapeAnimation->setEndValue(target);
    m_shapeAnimation->start();
}

// The single place where m_shownRect gets a valid value, for direct placement and for each
// animation step. Repaint and shapeChanged() follow only a real change, while the content's
// geometry is set in any case, rounded to whole pixels.
void NotchView::placeContent(const QRectF& rect)
{
    m_content->setGeometry(rect.toRect());
    if (rect == m_shownRect)
        return;
    m_shownRect = rect;
    update();
    Q_EMIT shapeChanged();
}

void NotchView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The panel's size changed: the shape stays centred, at once.
    m_shapeAnimation->stop();
    // Clearing both rectangles gets past relayout()'s early return and makes animates() false, so
    // the new place is taken without motion.
    m_targetRect = QRectF();
    m_shownRect = QRectF();
    relayout();
}

void NotchView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape(), Qt::black);
}

void NotchView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Coming back in time drops the delayed close that eventFilter() starts once a dialog has
    // hidden.
    m_release.cancel();
    m_assistant.hover(true);
}

// Normally tells the assistant that the pointer left. While expanded, with a visible dialog as the
// active window, the notch is held open instead, and the end of hovering is reported from
// eventFilter() after the dialog hides.
void NotchView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Left for a dialog the notch opened (the codes' password prompt): it stays open.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeWindow());
        dialog && dialog->isVisible() && m_assistant.expanded()) {
        holdFor(dialog);
        return;
    }
    m_assistant.hover(false);
}

// Watches one dialog at a time: the filter is taken off the former one first. A hover change still
// waiting and an earlier release are cancelled, since either could close the notch under the
// dialog.
void NotchView::holdFor(QWidget* dialog)
{
    m_assistant.cancelHover();
    m_release.cancel();
    if (m_holder)
        m_holder->removeEventFilter(this);
    m_holder = dialog;
    dialog->installEventFilter(this);
}

void NotchView::setMenu(std::function<void(QMenu&)> fill)
{
    m_fillMenu = std::move(fill);
}

// Gives null until setMenu() has supplied a function. The same QMenu is filled again at each call
// and is not cleared here, so the function has to clear it or entries pile up.
QMenu* NotchView::menu()
{
    if (!m_fillMenu)
        return nullptr;
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->setObjectName(u"notchMenu"_s);
        m_menu->setToolTipsVisible(true);
    }
    m_fillMenu(*m_menu);
    return m_menu;
}

void NotchView::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() returns at once, so the menu stays open after this handler ends. Without a menu the
    // base class ignores the event, which then goes on to the parent.
    if (QMenu* shown = menu()) {
        shown->popup(event->globalPos());
        event->accept();
        return;
    }
    QWidget::contextMenuEvent(event);
}

bool NotchView::eventFilter(QObject* watched, QEvent* event)
{
    // The holder is let go before the wait, so a second dialog can be held meanwhile; holdFor()
    // then cancels this release.
    if (watched == m_holder && event->type() == QEvent::Hide) {
        m_holder->removeEventFilter(this);
        m_holder = nullptr;
        // Back to the open notch, which closes as usual once the pointer has had time to
        // come back and has not.
        m_release.start(releaseMs, [this] {
            if (!underMouse())
                m_assistant.hover(false);
        });
    }
    if (watched == m_faceArea && event->type() == QEvent::MouseButtonRelease) {
        // The release goes to the widget that was pressed, even outside it, so the position is
        // checked: pressing the face and dragging away does nothing. A handled tap is consumed,
        // even when no action is set.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton
            && m_faceArea->rect().contains(mouse->position().toPoint())) {
            // A copy: the action may rebuild what holds it.
            const std::function<void()> tap = m_assistant.onFaceTap;
            if (tap)
                tap();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
