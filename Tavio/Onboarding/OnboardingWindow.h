#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

class XcbDisplay;

// The first-run window: frameless and translucent, above the other windows, 460 × 520. It takes
// the keyboard like any window, although it has no title bar; dragging its background moves
// it. Closing only hides it: it is kept for every showing.
class OnboardingWindow : public QWidget {
    Q_OBJECT
public:
    // display: where the window is cut to its rounded outline when nothing composites.
    explicit OnboardingWindow(XcbDisplay* display = nullptr, QWidget* parent = nullptr);

    // Hosts a new content, replacing the one before; dropContent() lets it go.
    void setContent(QWidget* content);
    void dropContent();
    QWidget* content() const { return m_content; }
    // Puts the window in the middle of its screen's free area.
    void centre();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyShape();

    XcbDisplay* m_display;
    QPointer<QWidget> m_content;
    // Where the pointer took the window, when the window manager cannot move it itself.
    std::optional<QPoint> m_grab;
};
