#include "Base/Text.h"

#include <QTextBoundaryFinder>

namespace {

// UTF-16 offset just after the first n characters, or -1 when the text is shorter.
qsizetype offsetAfter(const QString& text, qsizetype n)
{
    if (n <= 0)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count == n)
            return finder.position();
    }
    return -1;
}

} // namespace

namespace Text {

qsizetype length(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString prefix(const QString& text, qsizetype n)
{
    const qsizetype end = offsetAfter(text, n);
    return end < 0 ? text : text.left(end);
}

QString dropFirst(const QString& text, qsizetype n)
{
    const qsizetype end = offsetAfter(text, n);
    return end < 0 ? QString() : text.mid(end);
}

QString suffix(const QString& text, qsizetype n)
{
    const qsizetype total = length(text);
    return total <= n ? text : dropFirst(text, total - n);
}

QString trimmed(const QString& text)
{
    // QString::trimmed covers the Unicode white space and line breaks (U+0085, U+2028 too).
    return text.trimmed();
}

} // namespace Text
