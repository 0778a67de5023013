#include "Support/Fold.h"

namespace {

bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

QString fold(const QString& text)
{
    // Most launcher and inbox text is plain ASCII: skip normalisation for it.
    if (isAscii(text))
        return text.toLower();
    // Lower first, so that a capital with a built-in dot ("İ") loses that dot as a mark.
    const QString decomposed = text.toLower().normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            kept.append(c);
    return kept.normalized(QString::NormalizationForm_C);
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
