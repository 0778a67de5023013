#include "Base/Text.h"

#include <QTextBoundaryFinder>

#include <array>
#include <atomic>

namespace {

// Whether each code unit of the Basic Multilingual Plane stands alone, learnt from the same
// segmentation as the slow path, one page of 256 units at first need: a unit that joins the
// one after it ("a c a" is not three characters) or its own kind ("a c c a" is not four) does
// not. That catches what extends, what is prepended and the jamo that build a syllable.
class SingleUnits {
public:
    bool alone(char16_t unit)
    {
        const int page = unit >> 8;
        if (m_ready[page].load(std::memory_order_acquire) == 0)
            learn(page);
        return (m_bits[unit >> 6].load(std::memory_order_relaxed) >> (unit & 63)) & 1;
    }

private:
    static bool learnedAlone(char16_t unit)
    {
        // CR joins the LF after it; surrogates are halves of other characters.
        if (unit == u'\r' || QChar::isSurrogate(unit))
            return false;
        const QString c(QChar { unit });
        return countOf(u'a' + c + u'a') == 3 && countOf(u'a' + c + c + u'a') == 4;
    }
    static int countOf(const QString& text)
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        int count = 0;
        while (finder.toNextBoundary() != -1)
            ++count;
        return count;
    }
    void learn(int page)
    {
        for (int word = page * 4; word < page * 4 + 4; ++word) {
            quint64 bits = 0;
            for (int bit = 0; bit < 64; ++bit) {
                if (learnedAlone(char16_t(word * 64 + bit)))
                    bits |= quint64(1) << bit;
            }
            m_bits[word].store(bits, std::memory_order_relaxed);
        }
        m_ready[page].store(1, std::memory_order_release);
    }

    std::array<std::atomic<quint64>, 1024> m_bits {};
    std::array<std::atomic<quint8>, 256> m_ready {};
};

SingleUnits& singleUnits()
{
    static SingleUnits units;
    return units;
}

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

bool oneUnitEach(QStringView text)
{
    SingleUnits& units = singleUnits();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Below U+0300 only CR joins anything (the LF after it).
        if (u < 0x0300 ? u == u'\r' : !units.alone(u))
            return false;
    }
    return true;
}

QList<qsizetype> bounds(const QString& text)
{
    if (oneUnitEach(text))
        return {};
    QList<qsizetype> starts { 0 };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1)
        starts.append(finder.position());
    if (starts.size() == 1 || starts.last() != text.size())
        starts.append(text.size());
    return starts;
}

qsizetype length(const QString& text)
{
    if (oneUnitEach(text))
        return text.size();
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

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace Text
