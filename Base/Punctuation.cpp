#include "Base/Punctuation.h"

#include <QList>

namespace {

bool trimmable(char32_t c)
{
    return QChar::isSpace(c) || QChar::isPunct(c);
}

} // namespace

QString trimSpaceAndPunctuation(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = points.size();
    while (begin < end && trimmable(points[begin]))
        ++begin;
    while (end > begin && trimmable(points[end - 1]))
        --end;
    return QString::fromUcs4(
        reinterpret_cast<const char32_t*>(points.constData()) + begin, end - begin);
}
