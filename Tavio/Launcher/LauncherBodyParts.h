#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

// Small pieces shared by the launcher's views and bodies.
namespace LauncherBodyParts {
// The font at that pixel size and weight.
QFont sized(const QFont& base, int pixels, QFont::Weight weight = QFont::Normal);
// The application font at that pixel size and weight.
QFont font(int pixels, QFont::Weight weight = QFont::Normal);
// A plain-text label; wrapping, as long texts in the bodies do.
QLabel* label(
    const QString& text, int pixels, QFont::Weight weight, const QColor& color, QWidget* parent);
// The one-pixel rule at the top of every body, in the launcher's line colour.
QWidget* divider(QWidget* parent);
} // namespace LauncherBodyParts

// A rounded rectangle of one colour behind its children.
class RoundedSurface : public QWidget {
    Q_OBJECT
public:
    RoundedSurface(const QColor& fill, double radius, QWidget* parent = nullptr);

    const QColor& fill() const { return m_fill; }
    void setFill(const QColor& fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    double m_radius;
};
