#include "Tavio/Notch/AvatarView.h"

#include "Base/Clock.h"
#include "Base/Scheduler.h"

#include <QEasingCurve>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

QColor qColor(Mood mood)
{
    const MoodColor c = ::color(mood);
    return QColor(c.red, c.green, c.blue);
}

// The closed eyes of a blink.
const FaceGeometry closedEyes = ::geometry(Mood::blink);

double mix(double from, double to, double t)
{
    return from + (to - from) * t;
}

// Lengths move; shape codes change half way.
FaceGeometry mix(const FaceGeometry& from, const FaceGeometry& to, double t)
{
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    const FaceGeometry& codes = t < 0.5 ? from : to;
    return { mix(from.leftEyeX, to.leftEyeX, t), mix(from.rightEyeX, to.rightEyeX, t),
        mix(from.eyeY, to.eyeY, t), mix(from.eyeWidth, to.eyeWidth, t),
        mix(from.eyeHeight, to.eyeHeight, t), mix(from.eyeRadius, to.eyeRadius, t), codes.mouth,
        codes.lid, codes.sleepMark };
}

QColor mix(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(float(mix(from.redF(), to.redF(), t)),
        float(mix(from.greenF(), to.greenF(), t)), float(mix(from.blueF(), to.blueF(), t)));
}

// A critically damped spring of 0.35 s response, over the mood change's run, reaching 1.
qreal spring(qreal progress)
{
    constexpr double omega = 2 * std::numbers::pi / 0.35;
    constexpr double run = AvatarView::moodMs / 1000.0;
    const auto at = [](double t) { return 1 - (1 + omega * t) * std::exp(-omega * t); };
    return at(progress * run) / at(run);
}

QVariantAnimation* animation(QObject* parent)
{
    auto* animation = new QVariantAnimation(parent);
    animation->setStartValue(0.0);
    animation->setEndValue(0.0);
    return animation;
}

// The mouth and the eyes, in face points.
void paintGlowing(QPainter& painter, const FaceGeometry& face, const QColor& color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (double x : { face.leftEyeX, face.rightEyeX })
        painter.drawRoundedRect(
            QRectF(x, face.eyeY, face.eyeWidth, face.eyeHeight), face.eyeRadius, face.eyeRadius);

    // A smile runs from 0.04 to 0.46 of a turn, clockwise from the circle's rightmost point.
    const auto smile = [&](const QRectF& frame) {
        QPen pen(color, 7, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(frame, int(-0.04 * 360 * 16), int(-0.42 * 360 * 16));
    };
    switch (face.mouth) {
    case 0:
        smile(QRectF(84, 64, 32, 32));
        break;
    case 1:
        smile(QRectF(78, 56, 44, 44));
        break;
    case 2:
        painter.drawRoundedRect(QRectF(94, 86, 18, 7), 3.5, 3.5);
        break;
    case 3: {
        // Stroked on the circle's own line, as the smiles are.
        painter.setPen(QPen(color, 6, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(91, 84, 18, 18));
        break;
    }
    default:
        break;
    }
}

// A blur of the alpha channel, three box passes each way: close enough to a Gaussian.
void blurAlpha(QImage& image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(size_t(std::max(w, h)));
    std::vector<int> out(line.size());
    const auto pass = [&](int length) {
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += line[size_t(std::clamp(i, 0, length - 1))];
        for (int i = 0; i < length; ++i) {
            out[size_t(i)] = sum / (2 * radius + 1);
            sum += line[size_t(std::min(i + radius + 1, length - 1))]
                - line[size_t(std::max(i - radius, 0))];
        }
        std::swap(line, out);
    };
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[size_t(x)] = qAlpha(row[x]);
        for (int n = 0; n < 3; ++n)
            pass(w);
        for (int x = 0; x < w; ++x)
            row[x] = qRgba(0, 0, 0, line[size_t(x)]);
    }
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            line[size_t(y)] = qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
        for (int n = 0; n < 3; ++n)
            pass(h);
        for (int y = 0; y < h; ++y)
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgba(0, 0, 0, line[size_t(y)]);
    }
}

} // namespace

LEDGrid::LEDGrid(double pitch, QWidget* parent)
    : QWidget(parent)
    , m_pitch(pitch)
{
    setObjectName(QStringLiteral("ledGrid"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void LEDGrid::setPitch(double pitch)
{
    if (m_pitch == pitch)
        return;
    m_pitch = pitch;
    update();
}

QPainterPath LEDGrid::path(const QSizeF& size, double pitch)
{
    QPainterPath grid;
    if (!(pitch > 0))
        return grid;
    grid.setFillRule(Qt::WindingFill);
    for (double x = 0; x < size.width(); x += pitch)
        grid.addRect(QRectF(x, 0, pitch / 3, size.height()));
    for (double y = 0; y < size.height(); y += pitch)
        grid.addRect(QRectF(0, y, size.width(), pitch / 3));
    return grid;
}

void LEDGrid::paintEvent(QPaintEvent*)
{
    // Filling a hundred bars antialiased on every frame costs more than the face itself.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_cache.size() != pixels || m_cachePitch != m_pitch
        || m_cache.devicePixelRatio() != ratio) {
        m_cache = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_cache.fill(Qt::transparent);
        m_cache.setDevicePixelRatio(ratio);
        QPainter bars(&m_cache);
        bars.setRenderHint(QPainter::Antialiasing);
        bars.fillPath(path(size(), m_pitch), Qt::black);
        m_cachePitch = m_pitch;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_cache);
}

AvatarView::AvatarView(Mood mood, double scale, bool mouthOpen, QWidget* parent)
    : QWidget(parent)
    , m_mood(mood)
    , m_scale(scale)
    , m_mouthOpen(mouthOpen)
    , m_grid(new LEDGrid(gridPitch(), this))
    , m_fromGeometry(::geometry(mood))
    , m_fromColor(qColor(mood))
    , m_moodAnimation(animation(this))
    , m_blinkAnimation(animation(this))
    , m_lookAnimation(animation(this))
    , m_ownWaits(std::make_unique<Scheduler>(m_ownClock))
    , m_waits(m_ownWaits.get())
    , m_lifeStep(std::make_unique<Delay>(*m_waits))
    , m_random([] { return QRandomGenerator::global()->generateDouble(); })
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_moodAnimation->setStartValue(0.0);
    m_moodAnimation->setEndValue(1.0);
    m_moodAnimation->setDuration(moodMs);
    QEasingCurve curve;
    curve.setCustomType(&spring);
    m_moodAnimation->setEasingCurve(curve);
    for (QVariantAnimation* running : { m_moodAnimation, m_blinkAnimation, m_lookAnimation })
        connect(running, &QVariantAnimation::valueChanged, this, [this] { QWidget::update(); });
    refresh();
}

AvatarView::~AvatarView()
{
    // The steps go before the scheduler they wait on.
    m_lifeStep.reset();
}

void AvatarView::setLife(Scheduler& waits, std::function<double()> random)
{
    const bool wasLiving = m_living;
    stopLife();
    m_lifeStep = std::make_unique<Delay>(waits);
    m_waits = &waits;
    m_ownWaits.reset();
    if (random)
        m_random = std::move(random);
    if (wasLiving || isVisible())
        startLife();
}

void AvatarView::setMood(Mood mood)
{
    if (m_mood == mood)
        return;
    // From what is drawn now, so that a change in the middle of another runs on smoothly.
    const double t = m_moodAnimation->state() == QAbstractAnimation::Running
        ? m_moodAnimation->currentValue().toDouble()
        : 1.0;
    m_fromGeometry = mix(m_fromGeometry, ::geometry(m_mood), t);
    m_fromColor = mix(m_fromColor, qColor(m_mood), t);
    m_mood = mood;
    m_moodAnimation->stop();
    if (isVisible()) {
        m_moodAnimation->start();
    } else {
        // Nothing to watch: the new face at once.
        m_fromGeometry = ::geometry(mood);
        m_fromColor = qColor(mood);
    }
    refresh();
    // The idle life follows the mood: a new one, or none.
    stopLife();
    if (isVisible())
        startLife();
}

void AvatarView::setScale(double scale)
{
    if (m_scale == scale)
        return;
    m_scale = scale;
    refresh();
}

void AvatarView::setMouthOpen(bool open)
{
    if (m_mouthOpen == open)
        return;
    m_mouthOpen = open;
    refresh();
}

void AvatarView::refresh()
{
    setFixedSize(sizeHint());
    m_grid->setGeometry(
        0, 0, int(std::ceil(faceWidth * m_scale)), int(std::ceil(faceHeight * m_scale)));
    m_grid->setPitch(gridPitch());
    setAccessibleName(caption(m_mood) + QStringLiteral(", ") + statusLine(m_mood));
    QWidget::update();
}

double AvatarView::gridPitch() const
{
    return std::max(3 * m_scale, 1.5);
}

QSize AvatarView::sizeHint() const
{
    return QSize(int(std::ceil(faceWidth * m_scale)), int(std::ceil(faceHeight * m_scale)));
}

FaceGeometry AvatarView::effectiveGeometry(Mood mood, bool blinking, double look, bool mouthOpen)
{
    const bool blinks = canBlink(mood);
    FaceGeometry face = blinking && blinks ? closedEyes : ::geometry(mood);
    if (blinks) {
        face.leftEyeX += look;
        face.rightEyeX += look;
    }
    if (mouthOpen)
        face.mouth = 3;
    return face;
}

FaceGeometry AvatarView::shownGeometry() const
{
    const double t = m_moodAnimation->state() == QAbstractAnimation::Running
        ? m_moodAnimation->currentValue().toDouble()
        : 1.0;
    FaceGeometry face = mix(m_fromGeometry, ::geometry(m_mood), t);
    if (canBlink(m_mood)) {
        face = mix(face, closedEyes, m_blinkAnimation->currentValue().toDouble());
        const double look = m_lookAnimation->currentValue().toDouble();
        face.leftEyeX += look;
        face.rightEyeX += look;
    }
    if (m_mouthOpen)
        face.mouth = 3;
    return face;
}

QColor AvatarView::shownColor() const
{
    const double t = m_moodAnimation->state() == QAbstractAnimation::Running
        ? m_moodAnimation->currentValue().toDouble()
        : 1.0;
    return mix(m_fromColor, qColor(m_mood), t);
}

void AvatarView::paintEvent(QPaintEvent*)
{
    const FaceGeometry face = shownGeometry();
    const QColor color = shownColor();
    const QRectF frame(0, 0, faceWidth * m_scale, faceHeight * m_scale);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(frame);

    if (m_scale >= glowScale) {
        // The glow: the glowing group's shadow in its own colour, radius 6 face points.
        const qreal ratio = devicePixelRatioF();
        QImage glow((frame.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        glow.fill(Qt::transparent);
        {
            QPainter shadow(&glow);
            shadow.setRenderHint(QPainter::Antialiasing);
            shadow.scale(m_scale * ratio, m_scale * ratio);
            paintGlowing(shadow, face, Qt::black);
        }
        blurAlpha(glow, int(std::lround(6 * m_scale * ratio / 2)));
        {
            QPainter tint(&glow);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(glow.rect(), color);
        }
        glow.setDevicePixelRatio(ratio);
        painter.setOpacity(0.9);
        painter.drawImage(QPointF(0, 0), glow);
        painter.setOpacity(1);
    }

    painter.scale(m_scale, m_scale);
    paintGlowing(painter, face, color);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (double x : { face.leftEyeX, face.rightEyeX }) {
        if (face.lid == 1)
            painter.drawRect(
                QRectF(x - 2, face.eyeY - 2, face.eyeWidth + 4, face.eyeHeight * 0.42));
        else if (face.lid >= 2)
            painter.drawEllipse(QRectF(
                x - 8, face.eyeY + face.eyeHeight * 0.5, face.eyeWidth + 16, face.eyeHeight));
    }
    if (face.sleepMark) {
        QFont font = this->font();
        font.setPixelSize(22);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRectF(160, 6, 40, 40), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("z"));
    }
    // The grid, a child, draws over all of this.
}

void AvatarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_living)
        startLife();
}

void AvatarView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopLife();
}

// The idle life. Each step waits on the scheduler; stopping it cancels the wait and still
// opens the eyes and brings the gaze back, as the steps after the wait would have.

void AvatarView::startLife()
{
    if (!canBlink(m_mood))
        return;
    m_living = true;
    rest();
}

void AvatarView::stopLife()
{
    m_lifeStep->cancel();
    m_living = false;
    if (m_blinking)
        setBlinking(false, openMs);
    if (m_look != 0)
        setLook(0, lookBackMs);
}

void AvatarView::wait(int ms, std::function<void()> then)
{
    m_lifeStep->start(ms, std::move(then));
}

double AvatarView::chance()
{
    return std::clamp(m_random ? m_random() : 0.5, 0.0, 1.0);
}

void AvatarView::rest()
{
    const int ms = leastRestMs + int(chance() * (mostRestMs - leastRestMs));
    wait(ms, [this] { blink([this] { afterBlink(); }); });
}

void AvatarView::blink(std::function<void()> then)
{
    setBlinking(true, closeMs);
    Q_EMIT blinked();
    wait(closedMs, [this, then = std::move(then)]() mutable {
        setBlinking(false, openMs);
        wait(openedMs, std::move(then));
    });
}

void AvatarView::afterBlink()
{
    if (chance() < 0.2)
        wait(secondBlinkMs, [this] { blink([this] { maybeGlance(); }); });
    else
        maybeGlance();
}

void AvatarView::maybeGlance()
{
    if (chance() >= 0.25) {
        rest();
        return;
    }
    wait(glanceDelayMs, [this] {
        setLook(chance() < 0.5 ? -lookShift : lookShift, lookMs);
        const int hold = std::min(mostLookHoldMs,
            leastLookHoldMs + int(chance() * (mostLookHoldMs - leastLookHoldMs + 1)));
        wait(hold, [this] {
            setLook(0, lookBackMs);
            rest();
        });
    });
}

void AvatarView::setBlinking(bool closed, int ms)
{
    m_blinking = closed;
    m_blinkAnimation->stop();
    m_blinkAnimation->setStartValue(m_blinkAnimation->currentValue());
    m_blinkAnimation->setEndValue(closed ? 1.0 : 0.0);
    m_blinkAnimation->setEasingCurve(closed ? QEasingCurve::InQuad : QEasingCurve::OutQuad);
    m_blinkAnimation->setDuration(ms);
    m_blinkAnimation->start();
}

void AvatarView::setLook(double look, int ms)
{
    m_look = look;
    if (look != 0)
        Q_EMIT looked(look);
    m_lookAnimation->stop();
    m_lookAnimation->setStartValue(m_lookAnimation->currentValue());
    m_lookAnimation->setEndValue(look);
    m_lookAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    m_lookAnimation->setDuration(ms);
    m_lookAnimation->start();
}
