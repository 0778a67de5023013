#include "Base/Fold.h"

#include <array>

namespace {

// Latin-1 and Latin Extended-A/B hold nearly every letter French text uses. Their folded forms
// are computed once; other scripts take the general path through normalisation.
constexpr char16_t tableEnd = 0x0250;
constexpr char16_t slow = 0xFFFF; // needs the general path

const std::array<char16_t, tableEnd>& foldTable()
{
    static const std::array<char16_t, tableEnd> table = [] {
        std::array<char16_t, tableEnd> t {};
        for (char16_t c = 0; c < tableEnd; ++c) {
            const QString lower
                = QString(QChar(c)).toLower().normalized(QString::NormalizationForm_D);
            QString kept;
            for (QChar k : lower)
                if (k.category() != QChar::Mark_NonSpacing)
                    kept.append(k);
            t[c] = kept.size() == 1 ? kept.at(0).unicode() : slow;
        }
        return t;
    }();
    return table;
}

bool isCombiningDiacritic(char16_t c)
{
    return c >= 0x0300 && c <= 0x036F;
}

bool isJamo(char16_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F)
        || (c >= 0xD7B0 && c <= 0xD7FF);
}

// What the general path would give back unchanged: a character that lower-cases to itself, is
// no mark, has no canonical decomposition and cannot end a canonical composition (marks and
// jamo do). Punctuation (’ « … U+202F), currency (€), letterlike symbols (™) and CJK are such.
bool staysAsIs(char16_t c)
{
    if (QChar::isSurrogate(c) || isJamo(c))
        return false;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return false;
    default:
        break;
    }
    return QChar::decompositionTag(c) != QChar::Canonical && QChar::toLower(char32_t(c)) == c;
}

QString foldGeneral(const QString& text)
{
    // Lower first, so that a capital with a built-in dot ("İ") loses that dot as a mark.
    const QString decomposed = text.toLower().normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            kept.append(c);
    return kept.normalized(QString::NormalizationForm_C);
}

} // namespace

QString fold(const QString& text)
{
    const auto& table = foldTable();
    QString out;
    out.resize(text.size());
    QChar* dst = out.data();
    qsizetype n = 0;
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            dst[n++] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
        } else if (c < tableEnd && table[c] != slow) {
            dst[n++] = QChar(table[c]);
        } else if (isCombiningDiacritic(c)) {
            continue;
        } else if (staysAsIs(c)) {
            dst[n++] = qc;
        } else {
            return foldGeneral(text);
        }
    }
    out.truncate(n);
    return out;
}

bool matches(const QString& text, const QStringList& terms)
{
    if (terms.isEmpty())
        return true;
    const QString folded = fold(text);
    for (const QString& term : terms)
        if (!folded.contains(term))
            return false;
    return true;
}
