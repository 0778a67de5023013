/*
 * Lays out, paints and handles the pointer for one notification card. rebuild() turns the
 * notification into elided strings, rectangles and buttons, and paintEvent() only draws from those
 * results, so the two must agree on fonts. Every position is the base set from outside plus the
 * rounded drag offset, and the opacity combines the fade with that same offset. Pointer events
 * move the card through setDrag(), then end in a dismissal, a spring back or an opening through
 * the callbacks in m_actions. Each change of place or fade emits moved().
 */
#include "Tavio/Notch/ToastCard.h"

#include "Notifications/NotificationTargets.h"
#include "Tavio/Notch/ApprovalOrigin.h"
#include "Tavio/Notch/SmallPill.h"
#include "Tavio/Support/Symbols.h"

#include <QAbstractButton>
#include <QHash>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int tileSide = 34;
// The text column starts at 12 + 34 + 12 = 58 and is 340 - 12 - 58 = 270 wide, which leaves the
// same padding on the right.
constexpr int columnLeft = ToastCard::padding + tileSide + 12;
constexpr int columnWidth = ToastCard::cardWidth - ToastCard::padding - columnLeft;
constexpr int closeSide = 16;
constexpr int rowSpacing = 6;
constexpr int lineSpacing = 2;

QColor white(double alpha)
{
    QColor colour(255, 255, 255);
    colour.setAlphaF(float(alpha));
    return colour;
}

QFont sized(const QFont& base, int pixels, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// A symbol drawn in one colour, whatever colours the theme's icon has; made once per symbol,
// size and colour, since cards are redrawn at every frame of their animation.
QPixmap tinted(const QString& symbol, int side, const QColor& colour, qreal ratio)
{
    static QHash<QString, QPixmap> made;
    // The colour's alpha is part of the key, so the close cross at 0.45 and at 0.85 are two
    // entries. Entries are never removed.
    const QString key = u"%1/%2/%3/%4"_s.arg(symbol).arg(side).arg(colour.rgba()).arg(ratio);
    if (const auto found = made.constFind(key); found != made.cend())
        return *found;
    const QIcon icon = Symbols::icon(symbol, colour);
    QPixmap pixmap = icon.pixmap(QSize(side, side), ratio);
    // A null pixmap is returned but not kept, so the next paint tries again.
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    // SourceIn keeps the icon's coverage and replaces its colours with the fill; the fill's own
    // alpha multiplies that coverage. The rectangle is in logical units because the pixmap carries
    // the device pixel ratio.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, side, side), colour);
    painter.end();
    made.insert(key, pixmap);
    return pixmap;
}

// The card's close button: a cross, on a light disc while the card is hovered.
class CloseButton final : public QAbstractButton {
public:
    // The card is both parent and reference, so the button cannot outlive what it reads.
    explicit CloseButton(ToastCard& card)
        : QAbstractButton(&card)
        , m_card(card)
    {
        setObjectName(u"close"_s);
        setToolTip(u"Fermer (lu)"_s);
        setAccessibleName(u"Fermer"_s);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        resize(closeSide, closeSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A child widget paints itself and does not inherit the card's painter opacity, so it has
        // to ask for it at each paint.
        painter.setOpacity(m_card.opacity());
        const bool hovered = m_card.hovering();
        if (hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(white(0.2));
            painter.drawEllipse(QRectF(rect()));
        }
        const int side = 9;
        const QPixmap cross
            = tinted(u"xmark"_s, side, white(hovered ? 0.85 : 0.45), devicePixelRatioF());
        painter.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0), cross);
    }

private:
    ToastCard& m_card;
};

} // namespace

ToastCard::ToastCard(const TavioNotification& item, bool left, const ToastActions& actions,
    const SourcesConfig& sources, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_sources(sources)
    , m_left(left)
    , m_actions(actions)
    , m_spring(new QVariantAnimation(this))
{
    setObjectName(u"card:"_s + item.id);
    // Makes Qt repaint the card when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover);
    // Move events arrive only while a mouse button is held, which is all the drag needs.
    setMouseTracking(false);
    // The drag springs back without overshoot.
    m_spring->setDuration(250);
    m_spring->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_spring, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { setDrag(value.toDouble()); });
    rebuild();
}

ToastCard::~ToastCard() = default;

// The approval must stay the last part, behind the same " · " separator: rebuild() cuts it off the
// end of this text by length when the line is too long.
QString ToastCard::origin(const TavioNotification& notification, const SourcesConfig& sources)
{
    const std::optional<VunApp> app = refApp(notification);
    const QString name = app ? displayName(*app) : toString(inboxGroupOf(notification));
    QStringList parts;
    if (!name.isEmpty())
        parts.append(name);
    if (notification.sender && !notification.sender->isEmpty())
        parts.append(*notification.sender);
    // A pushed message may claim any source: an approval also says where it really came from.
    const QString approval = approvalOrigin(notification, sources);
    if (!approval.isEmpty())
        parts.append(approval);
    return parts.join(u" · "_s);
}

// Serves both as the card's accessible name and as the text the controller announces. A
// notification titled "Plus" with no body gives its source line followed by ". Plus".
QString ToastCard::spoken(const TavioNotification& notification, const SourcesConfig& sources)
{
    QStringList parts;
    for (const QString& part :
        { origin(notification, sources), notification.title, notification.body })
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(u". "_s);
}

QColor ToastCard::accent(const TavioNotification& notification)
{
    return notification.level == Level::interrupt ? QColor(255, 107, 94) : QColor(255, 179, 71);
}

QString ToastCard::groupSymbol(InboxGroup group)
{
    // There is no default label, so a compiler that checks enumerations can point out a group
    // added later; until it has a case it gets the bell.
    switch (group) {
    case InboxGroup::zulk:
        return u"hammer.fill"_s;
    case InboxGroup::orbeline:
        return u"building.2.fill"_s;
    case InboxGroup::vigilo:
        return u"magnifyingglass"_s;
    case InboxGroup::servers:
        return u"server.rack"_s;
    case InboxGroup::chat:
        return u"bubble.left.fill"_s;
    case InboxGroup::odrin:
        return u"note.text"_s;
    case InboxGroup::other:
        break;
    }
    return u"bell.fill"_s;
}

// The search starts at the widget itself, so a card passed directly gives its own opacity. Null
// gives 1.
double ToastCard::opacityOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* card = qobject_cast<const ToastCard*>(w))
            return card->opacity();
    return 1;
}

void ToastCard::setItem(const TavioNotification& item, const SourcesConfig& sources)
{
    // The sources are compared as well as the item, since they alone can change the source line of
    // an approval. The drag, the fade and the base are left as they are.
    if (item == m_item && sources == m_sources)
        return;
    m_item = item;
    m_sources = sources;
    rebuild();
}

// The side decides which way the card may be dragged, so an offset towards the old edge is dropped
// at once, without the spring.
void ToastCard::setLeft(bool left)
{
    if (left == m_left)
        return;
    m_left = left;
    m_spring->stop();
    setDrag(0);
}

double ToastCard::opacity() const
{
    // At a drag of 70 the factor is 1 - 0.35 = 0.65. From 120 on it stays at 0.4, so a card
    // dragged far remains visible until its fade takes it away.
    return m_fade * (1 - std::min(std::abs(m_drag) / 200, 0.6));
}

void ToastCard::setFade(double fade)
{
    fade = std::clamp(fade, 0.0, 1.0);
    // An unchanged value after clamping causes no repaint and no signal.
    if (fade == m_fade)
        return;
    m_fade = fade;
    update();
    Q_EMIT moved();
}

void ToastCard::setBase(const QPoint& base)
{
    m_base = base;
    // The offset is kept during a drag, so the stack can move the card without taking it from
    // under the pointer. setDrag() must use the same sum.
    move(m_base + QPoint(qRound(m_drag), 0));
    Q_EMIT moved();
}

// Presses and clicks are tested against this path, so the empty corners outside the rounding do
// not react.
QPainterPath ToastCard::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    return path;
}

// Runs at construction and whenever the content changes. It measures from top to bottom with y as
// the running edge, stores what paintEvent() draws, and ends by fixing the card's size. The four
// fonts here must match those set in paintEvent(), or the elided text would no longer fit its
// rectangles.
void ToastCard::rebuild()
{
    setAccessibleName(u"Notification. "_s + spoken(m_item, m_sources));
    // Deletion is deferred because a rebuild can be reached from the click handler of one of these
    // buttons, which must still exist when that handler returns.
    for (QAbstractButton* button : std::as_const(m_buttons))
        button->deleteLater();
    m_buttons.clear();
    if (!m_close) {
        m_close = new CloseButton(*this);
        // The close button is made once and survives rebuilds; its handler reads the id at the
        // click, so it follows setItem().
        connect(m_close, &QAbstractButton::clicked, this, [this] { m_actions.dismiss(m_item.id); });
    }

    const QFont originFont = sized(font(), 11, QFont::Medium);
    const QFont timeFont = sized(font(), 10, QFont::Normal);
    const QFont titleFont = sized(font(), 13, QFont::DemiBold);
    const QFont bodyFont = sized(font(), 12, QFont::Normal);
    const QFontMetrics originMetrics(originFont);
    const QFontMetrics timeMetrics(timeFont);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics bodyMetrics(bodyFont);

    m_time = QLocale(QLocale::French, QLocale::France)
                 .toString(m_item.date.toLocalTime().time(), u"HH:mm"_s);
    const int timeWidth = timeMetrics.horizontalAdvance(m_time);
    // The header is as tall as its tallest part, and the text and the cross are centred on the
    // same line.
    const int headerHeight = std::max({ originMetrics.height(), timeMetrics.height(), closeSide });
    int y = padding;
    const int centre = y + headerHeight / 2;
    const int closeX = columnLeft + columnWidth - closeSide;
    // The row is filled from the right: the cross starts at 58 + 270 - 16 = 312. With a time 28
    // wide, the time starts at 278 and the source gets 278 - 6 - 4 - 6 - 58 = 204.
    const int timeX = closeX - rowSpacing - timeWidth;
    // The source, a spacer of at least 4, the time and the close button, 6 apart.
    const int originWidth = std::max(0, timeX - rowSpacing - 4 - rowSpacing - columnLeft);
    // Where an approval came from stays whole; what its message claims gives way first.
    const QString approval = approvalOrigin(m_item, m_sources);
    const QString full = origin(m_item, m_sources);
    m_shownOrigin = originMetrics.elidedText(full, Qt::ElideRight, originWidth);
    // Taken only when plain elision cut something, since that would cut the approval at the end
    // first. With 204 available and a tail 90 wide, the claim is elided to 114 and the tail added
    // whole. If the tail leaves no room, the approval alone is shown, elided if needed.
    if (!approval.isEmpty() && m_shownOrigin != full) {
        const QString tail = u" · "_s + approval;
        const int room = originWidth - originMetrics.horizontalAdvance(tail);
        const QString claim = full.chopped(tail.size());
        m_shownOrigin = room > 0 ? originMetrics.elidedText(claim, Qt::ElideRight, room) + tail
                                 : originMetrics.elidedText(approval, Qt::ElideRight, originWidth);
    }
    m_originRect = QRect(
        columnLeft, centre - originMetrics.height() / 2, originWidth, originMetrics.height());
    m_timeRect = QRect(timeX, centre - timeMetrics.height() / 2, timeWidth, timeMetrics.height());
    m_close->move(closeX, centre - closeSide / 2);
    y += headerHeight + lineSpacing;

    m_shownTitle = titleMetrics.elidedText(m_item.title, Qt::ElideRight, columnWidth);
    m_titleRect = QRect(columnLeft, y, columnWidth, titleMetrics.height());
    y += titleMetrics.height();
    // Cleared first, because newer content may have no body where the previous one had; an empty
    // body takes no height.
    m_shownBody.clear();
    m_bodyRect = QRect();
    if (!m_item.body.isEmpty()) {
        y += lineSpacing;
        m_shownBody = bodyMetrics.elidedText(m_item.body, Qt::ElideRight, columnWidth);
        m_bodyRect = QRect(columnLeft, y, columnWidth, bodyMetrics.height());
        y += bodyMetrics.height();
    }

    // The buttons: the notification's actions, else "Ouvrir" for an interrupt that can open.
    const QList<NotificationAction> list = ::actions(m_item);
    const QColor fill = accent(m_item);
    // canOpen is asked here and not at the click, so a changed answer shows only after the next
    // rebuild.
    if (list.isEmpty() && m_item.level == Level::interrupt && m_actions.canOpen(m_item)) {
        auto* open = new SmallPill(u"Ouvrir"_s, fill, this);
        open->setObjectName(u"open"_s);
        connect(open, &QAbstractButton::clicked, this, [this] { m_actions.open(m_item); });
        m_buttons.append(open);
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        // A copy, which the click handler keeps after the list is gone. The notification passed
        // with it is read at the click.
        const NotificationAction action = list.at(i);
        // Only the first action is filled with the accent colour.
        auto* button = new SmallPill(
            action.title(), i == 0 ? std::optional<QColor>(fill) : std::nullopt, this);
        button->setObjectName(u"action%1"_s.arg(i));
        connect(button, &QAbstractButton::clicked, this,
            [this, action] { m_actions.perform(action, m_item); });
        m_buttons.append(button);
    }
    if (!m_buttons.isEmpty()) {
        y += rowSpacing;
        int x = columnLeft;
        int rowHeight = 0;
        // The row's height must be known before any button is placed: beside one 24 high, a button
        // 20 high sits 2 lower.
        for (QAbstractButton* button : std::as_const(m_buttons))
            rowHeight = std::max(rowHeight, button->height());
        for (QAbstractButton* button : std::as_const(m_buttons)) {
            button->move(x, y + (rowHeight - button->height()) / 2);
            // A child added to a parent already on screen stays hidden until shown, as happens
            // when setItem() rebuilds a visible card.
            button->show();
            x += button->width() + rowSpacing;
        }
        y += rowHeight;
    }
    // The content is never shorter than the tile, so the smallest card is 12 + 34 + 12 = 58 high.
    const int content = std::max(tileSide, y - padding);
    setFixedSize(cardWidth, padding + content + padding);
    update();
}

// The single way the offset changes, for the pointer and the spring alike.
void ToastCard::setDrag(double drag)
{
    if (drag == m_drag)
        return;
    m_drag = drag;
    move(m_base + QPoint(qRound(m_drag), 0));
    update();
    // The children draw at the card's opacity, which has just changed with the offset.
    for (QAbstractButton* button : std::as_const(m_buttons))
        button->update();
    m_close->update();
    Q_EMIT moved();
}

void ToastCard::springBack()
{
    // Stopped before the zero check, so no running animation can move the card afterwards.
    m_spring->stop();
    if (m_drag == 0)
        return;
    m_spring->setStartValue(m_drag);
    m_spring->setEndValue(0.0);
    m_spring->start();
}

void ToastCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const QColor mark = accent(m_item);

    const QRectF card = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    QColor black(0, 0, 0);
    black.setAlphaF(0.94f);
    painter.fillPath(shape, black);
    QColor edge = m_item.level == Level::interrupt ? mark : white(0.09);
    // An interrupt's border is its accent at 0.55; the others get a faint white one.
    if (m_item.level == Level::interrupt)
        edge.setAlphaF(0.55f);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(Qt::NoBrush);
    // Moved in by half the pen's width so that the whole line falls inside the widget; the radius
    // shrinks by as much to stay parallel to the fill.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    // The group's mark on its tile, and the dot at its corner.
    const QRectF tile(padding, padding, tileSide, tileSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.13));
    painter.drawRoundedRect(tile, 9, 9);
    const int side = 14;
    const QPixmap symbol
        = tinted(groupSymbol(inboxGroupOf(m_item)), side, mark, devicePixelRatioF());
    painter.drawPixmap(
        QPointF(tile.center().x() - side / 2.0, tile.center().y() - side / 2.0), symbol);
    // The tile ends at 46 and starts at 12, so the dot covers 41 to 49 across and 9 to 17 down, 3
    // beyond the corner both ways.
    const QRectF dot(tile.right() - 8 + 3, tile.top() - 3, 8, 8);
    // The discs overlap, so the glow strengthens inwards: one layer of 0.225 at the rim, and three
    // next to the dot, about 0.53 together.
    for (int ring = 3; ring >= 1; --ring) {
        QColor glow = mark;
        glow.setAlphaF(0.9f * 0.25f);
        painter.setBrush(glow);
        painter.drawEllipse(dot.adjusted(-ring, -ring, ring, ring));
    }
    painter.setBrush(mark);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawEllipse(dot);

    painter.setPen(white(0.55));
    painter.setFont(sized(font(), 11, QFont::Medium));
    painter.drawText(m_originRect, Qt::AlignLeft | Qt::AlignVCenter, m_shownOrigin);
    painter.setPen(white(0.45));
    painter.setFont(sized(font(), 10, QFont::Normal));
    painter.drawText(m_timeRect, Qt::AlignRight | Qt::AlignVCenter, m_time);
    painter.setPen(white(0.96));
    painter.setFont(sized(font(), 13, QFont::DemiBold));
    painter.drawText(m_titleRect, Qt::AlignLeft | Qt::AlignVCenter, m_shownTitle);
    if (!m_shownBody.isEmpty()) {
        painter.setPen(white(0.65));
        painter.setFont(sized(font(), 12, QFont::Normal));
        painter.drawText(m_bodyRect, Qt::AlignLeft | Qt::AlignVCenter, m_shownBody);
    }
}

void ToastCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !shape().contains(event->position())) {
        // An ignored press goes on to the parent widget.
        event->ignore();
        return;
    }
    m_spring->stop();
    m_pressed = true;
    m_dragging = false;
    // Kept in screen coordinates: the card moves under the pointer, so a local position would
    // shift with the drag itself.
    m_pressAt = event->globalPosition();
}

void ToastCard::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const double dx = event->globalPosition().x() - m_pressAt.x();
    // Once begun, a drag lasts until the release, even if the pointer comes back within 8 points;
    // such a gesture never counts as a click.
    if (!m_dragging && std::abs(dx) >= dragThreshold)
        m_dragging = true;
    // Movement away from the card's edge is held at 0: on a left card, 30 to the right gives 0 and
    // 30 to the left gives -30.
    if (m_dragging)
        setDrag(m_left ? std::min(dx, 0.0) : std::max(dx, 0.0));
}

void ToastCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        // Exactly 70 still springs back. A dismissed card keeps its offset here.
        if (std::abs(m_drag) > dismissDistance)
            m_actions.dismiss(m_item.id);
        else
            springBack();
        return;
    }
    // A release outside the rounded shape cancels the click.
    if (shape().contains(event->position()))
        m_actions.open(m_item);
}

// Moving on to a child button sends the card no leave event, so the cross keeps its disc while the
// pointer is on it.
void ToastCard::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovering = true;
    m_close->update();
}

void ToastCard::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovering = false;
    m_close->update();
}
