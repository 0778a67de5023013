#pragma once

#include <QColor>
#include <QFont>

// The inks and fonts of the codes section, which sits on the notch's black.
namespace CodesPalette {

inline QColor white(double opacity)
{
    QColor ink(Qt::white);
    ink.setAlphaF(opacity);
    return ink;
}
inline QColor primary()
{
    return white(1.0);
}
inline QColor secondary()
{
    return white(0.55);
}
inline QColor tertiary()
{
    return white(0.25);
}
inline QColor green()
{
    return QColor(48, 209, 88);
}

// The application font at a size in points (device-independent pixels).
QFont font(int points, QFont::Weight weight = QFont::Normal, bool monospaced = false);
// "color: …" of a style sheet.
QString ink(const QColor& color);

} // namespace CodesPalette
