#pragma once

#include <QColor>
#include <QPushButton>

#include <optional>

// The capsule button of the notch, the cards, the launcher and the settings: without a fill,
// its label in white on a capsule of translucent white, brighter while pressed; with a fill, its
// label in black on a capsule of that colour, lighter while pressed.
class Pill : public QPushButton {
    Q_OBJECT
public:
    explicit Pill(const QString& text, QWidget* parent = nullptr);
    Pill(const QString& text, const QColor& fill, QWidget* parent = nullptr);

    const std::optional<QColor>& fill() const { return m_fill; }
    void setFill(const std::optional<QColor>& fill);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The capsule's white without a fill, by state.
    static constexpr double restingOpacity = 0.18;
    static constexpr double pressedOpacity = 0.28;
    // A fill's opacity while pressed.
    static constexpr double pressedFillOpacity = 0.8;

    // The capsule's colour and the label's, as drawn in that state.
    QColor capsuleColor() const;
    QColor labelColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_fill;
};
