#include "VunKit/Views/AppTexture.h"

#include <QPainter>

#include <algorithm>

namespace {

// Every value from a in steps of s strictly below d.
template<class F> void steps(qreal a, qreal s, qreal d, F&& each)
{
    for (qreal v = a; v < d; v += s)
        each(v);
}

QPainterPath horizontals(qreal from, qreal step, const QSizeF& size)
{
    QPainterPath path;
    steps(from, step, size.height(), [&](qreal y) {
        path.moveTo(0, y);
        path.lineTo(size.width(), y);
    });
    return path;
}

QPainterPath verticals(qreal from, qreal step, const QSizeF& size)
{
    QPainterPath path;
    steps(from, step, size.width(), [&](qreal x) {
        path.moveTo(x, 0);
        path.lineTo(x, size.height());
    });
    return path;
}

QPainterPath vertical(qreal x, const QSizeF& size)
{
    QPainterPath path;
    path.moveTo(x, 0);
    path.lineTo(x, size.height());
    return path;
}

} // namespace

AppTexture::AppTexture(const AppIdentity& identity, QWidget* parent)
    : QWidget(parent)
    , m_identity(identity)
{
    setObjectName(QStringLiteral("texture"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppTexture::setReduceTransparency(bool on)
{
    m_reduceTransparency = on;
    update();
}

qreal AppTexture::morphCornerRadius(qreal x, qreal w)
{
    return 7 * std::min(x / std::max(w, qreal(1)), qreal(1));
}

QList<AppTexture::Layer> AppTexture::layers(AppIdentity::Texture texture, const QSizeF& size)
{
    using T = AppIdentity::Texture;
    const qreal w = size.width();
    const qreal h = size.height();
    QList<Layer> out;
    switch (texture) {
    case T::notch: {
        QPainterPath circles;
        steps(40, 36, 1.2 * std::max(w, h),
            [&](qreal r) { circles.addEllipse(QPointF(w / 2, 0), r, r); });
        out.append({ circles, Paint::faint, 0.6 });
        QPainterPath notch;
        notch.addRoundedRect(QRectF(w / 2 - 50, -12, 100, 26), 12, 12);
        out.append({ notch, Paint::tinted, 0 });
        break;
    }
    case T::notebook:
        out.append({ horizontals(28, 28, size), Paint::faint, 0.6 });
        out.append({ vertical(28, size), Paint::tinted, 1 });
        break;
    case T::blueprint:
        out.append({ verticals(24, 24, size), Paint::tinted, 0.4 });
        out.append({ horizontals(24, 24, size), Paint::tinted, 0.4 });
        out.append({ verticals(120, 120, size), Paint::tinted, 1 });
        out.append({ horizontals(120, 120, size), Paint::tinted, 1 });
        break;
    case T::filmStrip: {
        QPainterPath holes;
        steps(8, 18, h, [&](qreal y) {
            holes.addRoundedRect(QRectF(3, y, 10, 8), 2, 2);
            holes.addRoundedRect(QRectF(w - 13, y, 10, 8), 2, 2);
        });
        out.append({ holes, Paint::soft, 0 });
        out.append({ vertical(16, size), Paint::faint, 0.6 });
        out.append({ vertical(w - 16, size), Paint::faint, 0.6 });
        break;
    }
    case T::dots: {
        QPainterPath dots;
        steps(20, 20, h, [&](qreal y) {
            steps(20, 20, w, [&](qreal x) { dots.addEllipse(QPointF(x, y), 1, 1); });
        });
        out.append({ dots, Paint::soft, 0 });
        break;
    }
    case T::ledger:
        out.append({ horizontals(26, 26, size), Paint::faint, 0.5 });
        for (const qreal x : { qreal(12), qreal(15), w - 200, w - 100 })
            out.append({ vertical(x, size), Paint::tinted, 0.8 });
        break;
    case T::bubbles: {
        QPainterPath bubbles;
        int row = 0;
        steps(30, 90, h, [&](qreal y) {
            steps(row % 2 == 0 ? 30 : 110, 160, w, [&](qreal x) {
                bubbles.addRoundedRect(QRectF(x, y, 54, 30), 12, 12);
                bubbles.moveTo(x + 12, y + 29);
                bubbles.lineTo(x + 8, y + 38);
                bubbles.lineTo(x + 22, y + 29);
            });
            ++row;
        });
        out.append({ bubbles, Paint::faint, 0.8 });
        break;
    }
    case T::morph: {
        QPainterPath squares;
        steps(24, 44, h, [&](qreal y) {
            steps(24, 44, w, [&](qreal x) {
                const qreal r = morphCornerRadius(x, w);
                squares.addRoundedRect(QRectF(x - 7, y - 7, 14, 14), r, r);
            });
        });
        out.append({ squares, Paint::tinted, 0.9 });
        break;
    }
    }
    return out;
}

QColor AppTexture::colour(Paint paint, const AppIdentity& identity, const QPalette& palette)
{
    QColor c = paint == Paint::tinted ? identity.accent : palette.color(QPalette::PlaceholderText);
    const qreal opacity = paint == Paint::faint ? 0.26 : paint == Paint::soft ? 0.40 : 0.32;
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

void AppTexture::draw(
    const AppIdentity& identity, QPainter& painter, const QSizeF& size, const QPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Layer& layer : layers(identity.texture, size)) {
        const QColor c = colour(layer.paint, identity, palette);
        if (layer.strokeWidth > 0) {
            painter.strokePath(layer.path, QPen(c, layer.strokeWidth));
        } else {
            QPainterPath filled = layer.path;
            filled.setFillRule(Qt::WindingFill);
            painter.fillPath(filled, c);
        }
    }
    painter.restore();
}

void AppTexture::paintEvent(QPaintEvent*)
{
    if (m_reduceTransparency)
        return;
    QPainter painter(this);
    draw(m_identity, painter, size(), palette());
}
