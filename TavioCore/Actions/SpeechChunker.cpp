#include "Actions/SpeechChunker.h"

#include "Base/Text.h"

#include <QList>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

struct Pass {
    QRegularExpression pattern;
    QString replacement;
};

QRegularExpression compiled(const QString& pattern)
{
    // \s and \d as Unicode classes, as the rules were written for.
    QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
    expression.optimize();
    return expression;
}

const std::array<Pass, 9>& passes()
{
    static const std::array<Pass, 9> all { {
        { compiled(u"```[\\s\\S]*?(```|$)"_s), u" "_s }, // fenced code, unclosed to the end
        { compiled(u"!?\\[([^\\]]*)\\]\\([^)]*\\)"_s),
            u"\\1"_s }, // links and images keep their label
        { compiled(u"<?(https?|ftp)://[^\\s>)]+>?"_s), QString() }, // bare addresses
        { compiled(u"`([^`]*)`"_s), u"\\1"_s }, // inline code keeps its text
        { compiled(u"(?m)^\\s{0,3}(#{1,6}|>|[-*+]|\\d+[.)])\\s+"_s), QString() }, // line markers
        { compiled(u"(?m)^\\s*\\|?\\s*:?-{3,}.*$"_s), QString() }, // table and horizontal rules
        { compiled(u"[*_~|#]+"_s), u" "_s }, // emphasis and table marks
        { compiled(u"[ \\t]+"_s), u" "_s },
        { compiled(u" *\\n[ \\n]*"_s), u"\n"_s },
    } };
    return all;
}

bool isSentenceEnd(QStringView character)
{
    return character == u"." || character == u"!" || character == u"?" || character == u"…"
        || character == u":";
}

// The UTF-16 offsets at which each character starts, and the text's length last.
QList<qsizetype> characterBounds(const QString& text)
{
    QList<qsizetype> bounds;
    bounds.reserve(text.size() + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    bounds.append(0);
    while (finder.toNextBoundary() > 0)
        bounds.append(finder.position());
    if (bounds.last() != text.size())
        bounds.append(text.size());
    return bounds;
}

} // namespace

QString cleanForSpeech(const QString& text)
{
    QString out = text;
    for (const Pass& pass : passes())
        out.replace(pass.pattern, pass.replacement);
    qsizetype start = 0;
    while (start < out.size() && out[start].isSpace())
        ++start;
    return out.mid(start);
}

QString spokenText(const QString& text)
{
    return Text::trimmed(cleanForSpeech(text));
}

std::optional<QString> SpeechChunker::feed(const QString& text)
{
    const QString cleaned = cleanForSpeech(text);
    const QList<qsizetype> bounds = characterBounds(cleaned);
    const qsizetype count = bounds.size() - 1;
    if (m_spoken > count - 2)
        return std::nullopt;
    for (qsizetype i = count - 2; i >= m_spoken; --i) {
        const QStringView character
            = QStringView(cleaned).mid(bounds[i], bounds[i + 1] - bounds[i]);
        // A line feed always ends a chunk; the other ends only before white space, so that
        // "3.5" or "10:30" stay whole.
        const bool cut
            = character == u"\n" || (isSentenceEnd(character) && cleaned[bounds[i + 1]].isSpace());
        if (cut)
            return take(cleaned, bounds, i + 1);
    }
    return std::nullopt;
}

std::optional<QString> SpeechChunker::finish(const QString& text)
{
    const QString cleaned = Text::trimmed(cleanForSpeech(text));
    const QList<qsizetype> bounds = characterBounds(cleaned);
    return take(cleaned, bounds, bounds.size() - 1);
}

std::optional<QString> SpeechChunker::take(
    const QString& cleaned, const QList<qsizetype>& bounds, qsizetype end)
{
    if (m_spoken >= end)
        return std::nullopt;
    const qsizetype from = bounds[m_spoken];
    const QString piece = Text::trimmed(cleaned.mid(from, bounds[end] - from));
    m_spoken = end;
    if (piece.isEmpty())
        return std::nullopt;
    return piece;
}

double sarmentaSpeed(double rate)
{
    return std::clamp((rate - 0.5) * 1.5 + 1.0, 0.7, 1.3);
}
