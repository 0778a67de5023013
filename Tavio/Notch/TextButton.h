#pragma once

#include <QPushButton>

// A push button drawn as its text alone, left-aligned, in the palette's button text colour:
// the notch's text links. Drawn by itself: a style sheet per button costs a great deal in each
// frame of the notch.
class TextButton : public QPushButton {
    Q_OBJECT
public:
    explicit TextButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
