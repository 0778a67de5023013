#pragma once

#include "Base/Scheduler.h"
#include "Tavio/Notch/GlanceView.h"
#include "Tavio/Notch/NotchGeometry.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <functional>

class Assistant;
class AvatarView;
class QLabel;
class QMenu;
class QToolButton;
class QVariantAnimation;
class ScriptRunner;

// The root view of the notch panel: a black shape hanging from the panel's top edge, centred,
// sized for the assistant's state (collapsed, glance, expanded), with the status slot and the
// face in its top strip and, below, the glance or the expanded content. Pointer entry and exit
// reach Assistant::hover; a click on the face runs Assistant::onFaceTap; a right click opens the
// notch's menu. While shown, state changes move the shape over 0.3 s and fade the contents.
class NotchView : public QWidget {
    Q_OBJECT
public:
    NotchView(
        Assistant& assistant, ScriptRunner& scripts, NotchGeometry geo, QWidget* parent = nullptr);
    ~NotchView() override;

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
    // A change of state moves the shape and fades the contents this long, easing out.
    static constexpr int changeMs = 300;
    // The focus countdown's step.
    static constexpr int countdownMs = 1000;
    // How long the notch waits, once a dialog it opened has gone, for the pointer to return.
    static constexpr int releaseMs = 5000;

    // The shape's size in a state; expanded wins over a glance. A glance whose buttons need more
    // room than its least width (glanceLeast) gets that room.
    static QSizeF shapeSize(const NotchGeometry& geo, bool expanded, bool glance,
        double notchHeight, double glanceLeast = 0);
    // What the assistant's glance needs: GlanceView::leastWidth, 0 without a glance.
    static double glanceLeast(Assistant& assistant);
    // The radius of the shape's two lower corners in a state.
    static double lowerRadius(bool expanded);
    // The black shape as drawn now, in this view's coordinates; what the panel's window is cut
    // to where no compositing manager runs.
    QPainterPath shape() const;
    // The shape's rectangle for the state, where an animation ends.
    QRectF shapeRect() const;

    // Where the status slot, the glance and the expanded content go; each is laid out
    // vertically and shown only in its state.
    QWidget* leftEar() const { return m_leftEar; }
    QWidget* glanceSlot() const { return m_glanceSlot; }
    QWidget* expandedSlot() const { return m_expandedSlot; }
    AvatarView* face() const { return m_face; }
    // The glance shown now; null without one, and while expanded.
    GlanceView* glanceView() const { return m_glanceView; }

    // What the status slot shows; the first that applies wins.
    enum class Ear { scripts, focus, timer, unread, empty };
    Ear ear() const { return m_ear; }
    // The slot's widgets: "scriptSpinner" (with its "scriptMenu"), "focusCountdown",
    // "timerClock" and "unreadBadge" (with its "unreadCount").
    QToolButton* scriptSpinner() const { return m_spinner; }
    QLabel* countdown() const { return m_countdown; }
    QLabel* timerClock() const { return m_clock; }
    QWidget* unreadBadge() const { return m_unread; }

    // Fills the right click's menu each time it opens; none: no menu.
    void setMenu(std::function<void(QMenu&)> fill);
    // The menu filled for the state now, as a right click shows it; null without a filler.
    QMenu* menu();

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
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildEar(QWidget* strip);
    void relayout();
    void placeContent(const QRectF& rect);
    void glanceChanged();
    void fadeIn(QWidget* widget);
    void fadeOut(QWidget* widget);
    void refreshEar();
    void fillScriptMenu();
    bool animates() const;
    void holdFor(QWidget* dialog);

    Assistant& m_assistant;
    ScriptRunner& m_scripts;
    const NotchGeometry m_geo;
    QWidget* m_content;
    QWidget* m_leftEar;
    QWidget* m_faceArea;
    AvatarView* m_face;
    QWidget* m_glanceSlot;
    QWidget* m_expandedSlot;
    QPointer<GlanceView> m_glanceView;
    QToolButton* m_spinner;
    QMenu* m_scriptMenu;
    QLabel* m_countdown;
    QLabel* m_clock;
    QWidget* m_unread;
    QLabel* m_unreadCount;
    Ear m_ear = Ear::empty;
    Delay m_countdownTick;
    // A dialog of this application the pointer left the notch for (the codes' password): the
    // notch stays open under it, and a while after it.
    QPointer<QWidget> m_holder;
    Delay m_release;
    // The shape as drawn, and its move to the state's rectangle.
    QRectF m_shownRect;
    QRectF m_targetRect;
    bool m_expandedShown = false;
    QVariantAnimation* m_shapeAnimation;
    std::function<void(QMenu&)> m_fillMenu;
    QMenu* m_menu = nullptr;
};
