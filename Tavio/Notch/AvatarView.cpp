#include "Tavio/Notch/AvatarView.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QColor qColor(Mood mood)
{
    const MoodColor c = ::color(mood);
    return QColor(c.red, c.green, c.blue);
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

AvatarView::AvatarView(Mood mood, double scale, bool mouthOpen, QWidget* parent)
    : QWidget(parent)
    , m_mood(mood)
    , m_scale(scale)
    , m_mouthOpen(mouthOpen)
{
    setAttribute(Qt::WA_TranslucentBackground);
    refresh();
}

void AvatarView::setMood(Mood mood)
{
    if (m_mood == mood)
        return;
    m_mood = mood;
    refresh();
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

void AvatarView::paintEvent(QPaintEvent*)
{
    FaceGeometry face = ::geometry(m_mood);
    if (m_mouthOpen)
        face.mouth = 3;
    const QColor color = qColor(m_mood);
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

    painter.save();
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
    painter.restore();

    // The LED grid: bars a third of the pitch wide, leaving dots of two thirds.
    const double pitch = gridPitch();
    QPainterPath grid;
    for (double x = 0; x < frame.width(); x += pitch)
        grid.addRect(QRectF(x, 0, pitch / 3, frame.height()));
    for (double y = 0; y < frame.height(); y += pitch)
        grid.addRect(QRectF(0, y, frame.width(), pitch / 3));
    grid.setFillRule(Qt::WindingFill);
    painter.fillPath(grid, Qt::black);
}
