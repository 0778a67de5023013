#pragma once

#include <QToolButton>

// A borderless menu button of the notch: its label in white and a small chevron, opening its
// menu at a click. Drawn by itself: a style sheet per button costs a great deal in each frame.
class MenuButton : public QToolButton {
    Q_OBJECT
public:
    // pixelSize: the label's font size.
    MenuButton(int pixelSize, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
