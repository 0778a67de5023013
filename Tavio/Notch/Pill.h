#pragma once

#include <QPushButton>

// The capsule button of the notch, without a fill: its label in white on a capsule of
// translucent white, brighter while pressed.
class Pill : public QPushButton {
    Q_OBJECT
public:
    explicit Pill(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The capsule's white, by state.
    static constexpr double restingOpacity = 0.18;
    static constexpr double pressedOpacity = 0.28;

protected:
    void paintEvent(QPaintEvent* event) override;
};
