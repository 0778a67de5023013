#include "Tavio/Codes/CodesPalette.h"

#include <QApplication>
#include <QFontDatabase>

using namespace Qt::StringLiterals;

namespace CodesPalette {

QFont font(int points, QFont::Weight weight, bool monospaced)
{
    QFont chosen
        = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
    chosen.setPixelSize(points);
    chosen.setWeight(weight);
    return chosen;
}

QString ink(const QColor& color)
{
    return u"color: rgba(%1, %2, %3, %4);"_s.arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace CodesPalette
