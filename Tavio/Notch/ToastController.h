#pragma once

#include "Base/Scheduler.h"

#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>

#include <memory>

class Assistant;
class Defaults;
class LiveToasts;
class QScreen;
class ToastPanel;
class XcbDisplay;

// Owns the toast panel and its cards' view, and follows the assistant's card stack and the
// screens by itself: the panel hangs 4 points from the primary screen's top corner (the left
// one with "toast.left"), just under the bars the desktop reserves, 372 wide and as tall as
// its cards; it grows at once and shrinks 0.4 s later; it shows while there are cards and
// hides 0.4 s after the last. Each newly shown card is announced to assistive technologies.
class ToastController : public QObject {
    Q_OBJECT
public:
    ToastController(Assistant& assistant, XcbDisplay& display, Defaults& defaults,
        bool reduceMotion = false, QObject* parent = nullptr);
    ~ToastController() override;

    static constexpr int panelWidth = 372;
    static constexpr int margin = 4;
    static constexpr qint64 delayMs = 400;

    // The panel's frame on a screen's available area (top-left origin); never less than 1 high.
    static QRect frame(const QRect& available, bool left, double height);

    ToastPanel& panel() const { return *m_panel; }
    LiveToasts& view() const { return *m_view; }
    // The last height the cards reported, which the panel takes (at once or after the delay).
    double height() const { return m_height; }

Q_SIGNALS:
    // A card came into view: its spoken text, as it is announced.
    void announced(const QString& text);

private:
    void resize(double height);
    void changed();
    void place();
    void watch(QScreen* screen);

    Assistant& m_assistant;
    Defaults& m_defaults;
    std::unique_ptr<ToastPanel> m_panel;
    LiveToasts* m_view = nullptr;
    double m_height = 0;
    QSet<QString> m_shownIDs;
    // On the assistant's clock, so that tests move time instead of waiting.
    Delay m_shrink;
    Delay m_hide;
};
