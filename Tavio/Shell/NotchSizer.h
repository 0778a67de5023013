#pragma once

#include "Base/Scheduler.h"
#include "Tavio/Notch/NotchGeometry.h"
#include "Tavio/Notch/NotchView.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class Assistant;
class NotchPanel;
class QMenu;
class QScreen;
class ScriptRunner;

// Keeps the notch panel's frame in step with the assistant's state and with the screens: it
// installs the notch view on the chosen screen, grows the panel at once and shrinks it only
// 0.3 s after the state asked for less, when the state still asks for that, and follows the
// expanded content's height. Made before the assistant is gone, and gone before it.
class NotchSizer : public QObject {
    Q_OBJECT
public:
    NotchSizer(
        Assistant& assistant, NotchPanel& panel, ScriptRunner& scripts, QObject* parent = nullptr);
    ~NotchSizer() override;

    static constexpr qint64 shrinkDelayMs = 300;

    // The panel's frame in a state, on the screen's full geometry: centred horizontally, its
    // top edge on the screen's top edge.
    // A glance whose buttons need more room (glanceLeast) widens it.
    static QRect frame(const NotchGeometry& geo, bool expanded, bool glance, double notchHeight,
        double glanceLeast = 0);

    // Takes the geometry of the screen to draw on, puts a new notch view in the panel, sets the
    // frame for the assistant's state and shows the panel above the others. Without a screen it
    // changes nothing. Run again on every change of the screens.
    void install();

    const std::optional<NotchGeometry>& geometry() const { return m_geo; }
    NotchView* view() const { return m_view; }

    // Fills the notch's right-click menu, on this view and on those installed later.
    void setMenu(std::function<void(QMenu&)> fill);
    // Makes the expanded content of this view and of those installed later.
    void setExpandedContent(std::function<QWidget*(NotchView&)> make);

private:
    void stateChanged();
    void resize(bool expanded);
    void heightChanged();
    void setFrame(const QRect& frame);
    // The frame for the assistant's state now.
    QRect frameNow() const;
    void watch(QScreen* screen);

    Assistant& m_assistant;
    NotchPanel& m_panel;
    ScriptRunner& m_scripts;
    std::optional<NotchGeometry> m_geo;
    std::function<void(QMenu&)> m_menu;
    std::function<QWidget*(NotchView&)> m_makeExpanded;
    QPointer<NotchView> m_view;
    // The pair (expanded, a glance present) last acted on: 2 when expanded, plus 1 with a glance.
    int m_state;
    double m_height;
    // On the assistant's clock, so that tests move time instead of waiting.
    Delay m_shrink;
};
