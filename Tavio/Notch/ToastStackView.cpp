/*
 * Lays out a column of toast cards and animates it from one stack to the next. setStack reuses
 * cards by id, creates missing ones and moves dropped ones to m_leaving, then layoutStack turns
 * the result into a list of motions. A single animation feeds step, which blends each motion and
 * hands it to place; finished deletes the cards that left and clears the list. Without animation
 * layoutStack runs step(1) and finished itself, so both routes end in the same state. The view
 * paints just the shadows, while cards and button are child widgets that paint themselves.
 */
#include "Tavio/Notch/ToastStackView.h"

#include "Tavio/Notch/ToastCard.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Room around the card in the shadow image. Three blur passes of radius 4 spread at most 12
// pixels, so 24 leaves a clear rim and the shadow is not cut off.
constexpr int shadowMargin = 24;
constexpr int shadowOffset = 6;
constexpr double shadowAlpha = 0.4;

QFont foldedFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

// "+4" on a dark capsule: the cards folded behind the three shown.
class FoldedButton final : public QAbstractButton {
public:
    explicit FoldedButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(u"folded"_s);
        setToolTip(u"Voir tout dans l'encoche"_s);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFont(foldedFont(font()));
    }
    // The text is set before it is measured, and the size before layoutStack reads width() to
    // align the button, so a new count must come before the layout.
    void setCount(int count)
    {
        setText(u"+%1"_s.arg(count));
        setAccessibleName(u"%1 autres notifications, voir tout dans l'encoche"_s.arg(count));
        const QFontMetrics metrics(font());
        resize(metrics.horizontalAdvance(text()) + 24, metrics.height() + 10);
        update();
    }
    double fade = 1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(fade);
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill(0, 0, 0);
        fill.setAlphaF(0.92f);
        QColor edge(255, 255, 255);
        edge.setAlphaF(0.1f);
        painter.setPen(QPen(edge, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        QColor ink(255, 255, 255);
        ink.setAlphaF(0.9f);
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Three passes of a box blur over the alpha channel: close to a Gaussian.
void blurAlpha(QImage& image, int radius)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<int> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = qAlpha(line[x]);
    }
    std::vector<int> scratch(alpha.size());
    const int span = 2 * radius + 1;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            // A sliding window: the sum covers x - radius to x + radius, with positions outside
            // the row read from its edge pixel. With radius 4 the first sum takes pixel 0 five
            // times and pixels 1 to 4 once, and dividing by the span of 9 gives the mean.
            int sum = 0;
            for (int x = -radius; x <= radius; ++x)
                sum += alpha[size_t(y) * size_t(w) + size_t(std::clamp(x, 0, w - 1))];
            for (int x = 0; x < w; ++x) {
                scratch[size_t(y) * size_t(w) + size_t(x)] = sum / span;
                // Slides the window one pixel on: after x = 10 with radius 4, pixel 15 enters and
                // pixel 6 leaves. The cost per pixel thus does not grow with the radius.
                sum += alpha[size_t(y) * size_t(w) + size_t(std::min(x + radius + 1, w - 1))];
                sum -= alpha[size_t(y) * size_t(w) + size_t(std::max(x - radius, 0))];
            }
        }
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int y = -radius; y <= radius; ++y)
                sum += scratch[size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(x)];
            for (int y = 0; y < h; ++y) {
                alpha[size_t(y) * size_t(w) + size_t(x)] = sum / span;
                sum += scratch[size_t(std::min(y + radius + 1, h - 1)) * size_t(w) + size_t(x)];
                sum -= scratch[size_t(std::max(y - radius, 0)) * size_t(w) + size_t(x)];
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, alpha[size_t(y) * size_t(w) + size_t(x)]);
    }
}

} // namespace

ToastStackView::ToastStackView(const ToastStack& stack, bool left, const ToastActions& actions,
    bool reduceMotion, QWidget* parent)
    : QWidget(parent)
    , m_left(left)
    , m_actions(actions)
    , m_reduceMotion(reduceMotion)
    , m_folded(new FoldedButton(this))
    , m_motion(new QVariantAnimation(this))
{
    setObjectName(u"toastStack"_s);
    setAttribute(Qt::WA_Hover);
    m_folded->hide();
    connect(m_folded, &QAbstractButton::clicked, this, [this] { m_actions.showFolded(); });
    m_motion->setStartValue(0.0);
    m_motion->setEndValue(1.0);
    if (m_reduceMotion) {
        m_motion->setDuration(reducedMs);
        m_motion->setEasingCurve(QEasingCurve::InOutQuad);
    } else {
        // A spring of light overshoot.
        QEasingCurve spring(QEasingCurve::OutBack);
        spring.setOvershoot(0.8);
        m_motion->setDuration(springMs);
        m_motion->setEasingCurve(spring);
    }
    connect(m_motion, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { step(value.toDouble()); });
    connect(m_motion, &QVariantAnimation::finished, this, &ToastStackView::finished);
    setStack(stack);
}

ToastStackView::~ToastStackView() = default;

QList<ToastCard*> ToastStackView::cards() const
{
    return m_cards;
}

ToastCard* ToastStackView::card(const QString& id) const
{
    // Searches the shown cards and not the leaving ones, so an id that comes back while its old
    // card fades out gets a new card.
    for (ToastCard* card : m_cards)
        if (card->item().id == id)
            return card;
    return nullptr;
}

bool ToastStackView::animating() const
{
    return m_motion->state() == QAbstractAnimation::Running;
}

void ToastStackView::setStack(const ToastStack& stack)
{
    QStringList before;
    for (const ToastStack::Card& card : std::as_const(m_stack.cards))
        before.append(card.id());
    QStringList after;
    for (const ToastStack::Card& card : stack.cards)
        after.append(card.id());
    // A height still at -1 means no layout has run: the first stack appears in place, without
    // animation.
    const bool first = m_height < 0;
    m_stack = stack;

    // Keep the cards still shown, with their drag and hover; make the new ones.
    QList<ToastCard*> kept;
    const QList<ToastStack::Card> shown = m_stack.shown();
    for (const ToastStack::Card& entry : shown) {
        ToastCard* card = this->card(entry.id());
        if (card) {
            card->setItem(entry.item, m_sources);
        } else {
            card = new ToastCard(entry.item, m_left, m_actions, m_sources, this);
            connect(card, &ToastCard::moved, this, [this] {
                update();
                Q_EMIT shapeChanged();
            });
            // Fade 0 is the mark by which layoutStack recognises a card that is entering.
            card->setFade(0);
            card->show();
        }
        kept.append(card);
    }
    for (ToastCard* card : std::as_const(m_cards))
        if (!kept.contains(card))
            m_leaving.append(card);
    m_cards = kept;
    // The folded button reads its count at once, whichever way it fades.
    if (m_stack.folded() > 0)
        static_cast<FoldedButton*>(m_folded)->setCount(m_stack.folded());
    // Animates only when the ids or their order differ, folded cards included. New content under
    // the same ids is laid out at once, which also brings a running animation to its end.
    layoutStack(!first && before != after);
}

void ToastStackView::setLeft(bool left)
{
    if (left == m_left)
        return;
    m_left = left;
    for (ToastCard* card : std::as_const(m_cards))
        card->setLeft(left);
    layoutStack(false);
}

void ToastStackView::setShadows(bool shadows)
{
    m_shadows = shadows;
    update();
}

void ToastStackView::layoutStack(bool animate)
{
    m_motions.clear();
    // The distance that puts a card just outside the view. On the right it starts with its left
    // edge at 372 - 16 - cardWidth + cardWidth + 16 = 372; on the left its right edge starts at 0.
    const int away = ToastCard::cardWidth + padding;
    int y = padding;
    const int cardX = m_left ? padding : stackWidth - padding - ToastCard::cardWidth;
    for (ToastCard* card : std::as_const(m_cards)) {
        const QPoint to(cardX, y);
        const bool entering = card->fade() == 0 && !m_leaving.contains(card);
        // A card already placed starts from its current base and fade, so a layout during an
        // animation carries on from where it is.
        QPoint from = card->base();
        if (entering) {
            // From the screen edge of its side, unless motion is reduced.
            from = m_reduceMotion ? to : to + QPoint(m_left ? -away : away, 0);
        }
        m_motions.append({ card, from, to, card->fade(), 1.0 });
        y += card->height() + spacing;
    }
    const bool folded = m_stack.folded() > 0;
    if (folded) {
        const int x = m_left ? padding : stackWidth - padding - m_folded->width();
        const QPoint to(x, y);
        // Read before show(), which would clear it. An entering button fades in at its target; one
        // already shown moves from where it is.
        const bool entering = m_folded->isHidden();
        m_folded->show();
        m_motions.append({ m_folded, entering ? to : m_folded->pos(), to,
            entering ? 0.0 : static_cast<FoldedButton*>(m_folded)->fade, 1.0 });
        y += m_folded->height() + spacing;
    } else if (!m_folded->isHidden()) {
        m_motions.append({ m_folded, m_folded->pos(), m_folded->pos(),
            static_cast<FoldedButton*>(m_folded)->fade, 0.0 });
    }
    // Leaving cards fade, moving back towards their edge unless motion is reduced; one already
    // on its way fades where it is.
    for (const QPointer<ToastCard>& card : std::as_const(m_leaving)) {
        if (!card)
            continue;
        const bool starting = card->fade() == 1 && !m_reduceMotion;
        const QPoint to = card->base() + QPoint(starting ? (m_left ? -away : away) : 0, 0);
        m_motions.append({ card.get(), card->base(), to, card->fade(), 0.0 });
    }

    // y ends one spacing past the last item, so that is taken back and the bottom padding added.
    // Two cards 60 high: 16 + 60 + 8 + 60 + 8 = 152, then 152 - 8 + 16 = 160. An empty stack takes
    // 32.
    const int height = (m_cards.isEmpty() && !folded) ? 2 * padding : y - spacing + padding;
    if (animate) {
        // stop() does not emit finished, so cards still leaving stay in m_leaving and are part of
        // the motions just built. step(0) then puts new widgets at their start at once.
        m_motion->stop();
        m_motion->start();
        step(0);
    } else {
        m_motion->stop();
        step(1);
        finished();
    }
    if (height != m_height) {
        // Stored before the call, so a callback that reads naturalHeight() gets the new value. The
        // height goes out when the animation starts, not when it ends.
        m_height = height;
        onHeight(height);
    }
}

void ToastStackView::place(QWidget* widget, const QPoint& at, double fade)
{
    if (auto* card = qobject_cast<ToastCard*>(widget)) {
        card->setFade(fade);
        card->setBase(at);
        return;
    }
    // layoutStack queues only toast cards and this button, which is what makes the cast valid.
    auto* folded = static_cast<FoldedButton*>(widget);
    folded->fade = std::clamp(fade, 0.0, 1.0);
    folded->move(at);
    folded->update();
}

void ToastStackView::step(double progress)
{
    const double fadeProgress = std::clamp(progress, 0.0, 1.0);
    for (const Motion& motion : std::as_const(m_motions)) {
        if (!motion.widget)
            continue;
        // Positions follow the raw progress and may overshoot: from y 84 to 16 at progress 1.02
        // gives 14.64, rounded to 15, a pixel beyond the target. The fade uses the clamped value,
        // so it stays between its two ends.
        const QPointF at = QPointF(motion.from) + QPointF(motion.to - motion.from) * progress;
        place(motion.widget, at.toPoint(),
            motion.fadeFrom + (motion.fadeTo - motion.fadeFrom) * fadeProgress);
    }
    update();
    Q_EMIT shapeChanged();
}

void ToastStackView::finished()
{
    for (const QPointer<ToastCard>& card : std::as_const(m_leaving))
        if (card) {
            card->hide();
            // Later: the card may be the one whose click removed it.
            card->deleteLater();
        }
    m_leaving.clear();
    if (m_stack.folded() == 0)
        m_folded->hide();
    m_motions.clear();
    update();
    Q_EMIT shapeChanged();
}

void ToastStackView::finishAnimations()
{
    if (!animating())
        return;
    m_motion->stop();
    // stop() does not emit finished, so the last step and the clean-up are run by hand.
    step(1);
    finished();
}

QPainterPath ToastStackView::shape() const
{
    // Leaving cards count until finished drops them. isVisible() needs the parents shown too, so
    // the path is empty while the view is hidden.
    QPainterPath path;
    for (const ToastCard* card : m_cards)
        if (card->isVisible())
            path.addRoundedRect(QRectF(card->geometry()), ToastCard::radius, ToastCard::radius);
    for (const QPointer<ToastCard>& card : m_leaving)
        if (card && card->isVisible())
            path.addRoundedRect(QRectF(card->geometry()), ToastCard::radius, ToastCard::radius);
    if (m_folded->isVisible()) {
        const QRectF capsule(m_folded->geometry());
        path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    }
    return path.simplified();
}

// The reference points into the cache and holds until the next insert, so it is to be used at
// once.
const QImage& ToastStackView::shadowFor(const QSize& size)
{
    const quint64 key = (quint64(size.width()) << 32) | quint64(size.height());
    auto found = m_shadowCache.find(key);
    if (found != m_shadowCache.end())
        return *found;
    QImage image(size + QSize(2 * shadowMargin, 2 * shadowMargin), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before blurAlpha touches the pixels.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(QPointF(shadowMargin, shadowMargin), QSizeF(size)),
            ToastCard::radius, ToastCard::radius);
    }
    blurAlpha(image, 4);
    return *m_shadowCache.insert(key, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void ToastStackView::paintEvent(QPaintEvent*)
{
    if (!m_shadows)
        return;
    QPainter painter(this);
    const auto drawShadow = [&](const ToastCard* card) {
        if (!card || !card->isVisible() || card->opacity() <= 0)
            return;
        painter.setOpacity(shadowAlpha * card->opacity());
        // The image starts 24 left of the card and 18 above it, which drops the shadow by 6.
        painter.drawImage(card->pos() - QPoint(shadowMargin, shadowMargin - shadowOffset),
            shadowFor(card->size()));
    };
    for (const QPointer<ToastCard>& card : std::as_const(m_leaving))
        drawShadow(card);
    for (const ToastCard* card : std::as_const(m_cards))
        drawShadow(card);
}

void ToastStackView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // m_inside pairs the calls: hover(true) is sent once and hover(false) follows once, through
    // leaving or hiding, whichever comes first.
    if (m_inside)
        return;
    m_inside = true;
    m_actions.hover(true);
}

void ToastStackView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!m_inside)
        return;
    m_inside = false;
    m_actions.hover(false);
}

void ToastStackView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A window hidden under the pointer may never hear it leave: the cards would never expire.
    if (!m_inside)
        return;
    m_inside = false;
    m_actions.hover(false);
}
