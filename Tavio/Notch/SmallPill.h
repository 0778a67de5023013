#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

// The toast cards' capsule button: filled with a colour (black label) or translucent white
// (white label). It draws at its card's opacity.
class SmallPill : public QAbstractButton {
    Q_OBJECT
public:
    SmallPill(const QString& text, std::optional<QColor> fill, QWidget* parent = nullptr);

    const std::optional<QColor>& fill() const { return m_fill; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int horizontalPadding = 11;
    static constexpr int verticalPadding = 5;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_fill;
};
