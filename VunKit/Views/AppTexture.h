#pragma once

#include "VunKit/Views/AppIdentity.h"

#include <QList>
#include <QPainterPath>
#include <QPalette>
#include <QSizeF>
#include <QWidget>

class QPainter;

// The background texture of an identity, drawn in the accent and the secondary colour.
class AppTexture : public QWidget {
    Q_OBJECT
public:
    enum class Paint {
        faint, // the secondary colour at 0.26
        soft, // the secondary colour at 0.40
        tinted, // the accent at 0.32
    };
    // One path, stroked with its width, or filled when the width is 0.
    struct Layer {
        QPainterPath path;
        Paint paint;
        qreal strokeWidth = 0;
    };

    explicit AppTexture(const AppIdentity& identity, QWidget* parent = nullptr);

    // With reduced transparency the texture shows nothing.
    void setReduceTransparency(bool on);
    bool reduceTransparency() const { return m_reduceTransparency; }

    // The texture's paths for a canvas, origin top-left, in drawing order.
    static QList<Layer> layers(AppIdentity::Texture texture, const QSizeF& size);
    // The corner radius of the morph square at x on a canvas w wide.
    static qreal morphCornerRadius(qreal x, qreal w);
    static QColor colour(Paint paint, const AppIdentity& identity, const QPalette& palette);
    // Draws the identity's texture; the secondary colour comes from the palette.
    static void draw(const AppIdentity& identity, QPainter& painter, const QSizeF& size,
        const QPalette& palette = QPalette());

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIdentity m_identity;
    bool m_reduceTransparency = false;
};
