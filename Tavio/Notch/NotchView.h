#pragma once

#include "Tavio/Notch/NotchGeometry.h"

#include <QPainterPath>
#include <QWidget>

class Assistant;
class AvatarView;
class ScriptRunner;

// The root view of the notch panel: a black shape hanging from the panel's top edge, centred,
// sized for the assistant's state (collapsed, glance, expanded), with the status slot and the
// face in its top strip and, below, the glance or the expanded content. Pointer entry and exit
// reach Assistant::hover; a click on the face runs Assistant::onFaceTap.
class NotchView : public QWidget {
    Q_OBJECT
public:
    NotchView(
        Assistant& assistant, ScriptRunner& scripts, NotchGeometry geo, QWidget* parent = nullptr);

    Assistant& assistant() const { return m_assistant; }
    ScriptRunner& scripts() const { return m_scripts; }
    const NotchGeometry& geo() const { return m_geo; }

    // Beside the notch: the width added on each side, and the least widths with a glance and
    // expanded.
    static constexpr double sideWidth = 60;
    static constexpr double glanceWidth = 560;
    static constexpr double expandedWidth = 480;
    static constexpr double glanceHeight = 64;
    static constexpr double leastContentHeight = 96;
    static constexpr double mostContentHeight = 620;
    static constexpr double collapsedRadius = 10;
    static constexpr double expandedRadius = 22;

    // The shape's size in a state; expanded wins over a glance.
    static QSizeF shapeSize(
        const NotchGeometry& geo, bool expanded, bool glance, double notchHeight);
    // The radius of the shape's two lower corners in a state.
    static double lowerRadius(bool expanded);
    // The black shape as drawn now, in this view's coordinates.
    QPainterPath shape() const;
    QRectF shapeRect() const;

    // Where the status slot, the glance and the expanded content go; each is laid out
    // vertically and shown only in its state.
    QWidget* leftEar() const { return m_leftEar; }
    QWidget* glanceSlot() const { return m_glanceSlot; }
    QWidget* expandedSlot() const { return m_expandedSlot; }
    AvatarView* face() const { return m_face; }

    // "Ouvrir le lanceur (Alt+Espace)".
    static QString faceHelp();

Q_SIGNALS:
    // The shape changed its size or place.
    void shapeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();

    Assistant& m_assistant;
    ScriptRunner& m_scripts;
    const NotchGeometry m_geo;
    QWidget* m_content;
    QWidget* m_leftEar;
    QWidget* m_faceArea;
    AvatarView* m_face;
    QWidget* m_glanceSlot;
    QWidget* m_expandedSlot;
    QRectF m_shapeRect;
};
