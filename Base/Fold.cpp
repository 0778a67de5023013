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

// Punctuation (’ « … U+202F) and currency signs (€) have no case, are no marks and compose
// with nothing: they stay as they are, unless they decompose canonically (U+2000 is U+2002).
bool staysAsIs(char16_t c)
{
    return ((c >= 0x2000 && c <= 0x206F) || (c >= 0x20A0 && c <= 0x20CF))
        && QChar::decompositionTag(c) == QChar::NoDecomposition;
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
