#include "Base/BestMatch.h"

#include "Base/Fold.h"
#include "Base/Punctuation.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QSet<QString>& stopWords()
{
    static const QSet<QString> words { u"le"_s, u"la"_s, u"les"_s, u"l"_s, u"un"_s, u"une"_s,
        u"de"_s, u"du"_s, u"des"_s, u"d"_s, u"mon"_s, u"ma"_s, u"mes"_s, u"lien"_s, u"app"_s,
        u"application"_s, u"appli"_s };
    return words;
}

} // namespace

std::optional<qsizetype> bestMatch(const QString& query, const QStringList& candidates)
{
    const QString wanted = trimSpaceAndPunctuation(fold(query));
    if (wanted.isEmpty() || candidates.isEmpty())
        return std::nullopt;

    QStringList folded;
    folded.reserve(candidates.size());
    for (const QString& candidate : candidates)
        folded.append(fold(candidate));

    if (const qsizetype exact = folded.indexOf(wanted); exact >= 0)
        return exact;

    QStringList words;
    QString word;
    for (const QChar c : wanted) {
        if (c == u' ' || c == u'\'' || c == u'\u2019') {
            if (!word.isEmpty() && !stopWords().contains(word))
                words.append(word);
            word.clear();
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty() && !stopWords().contains(word))
        words.append(word);
    if (words.isEmpty())
        return std::nullopt;

    qsizetype best = -1;
    int bestScore = 0;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        int score = 0;
        for (const QString& w : words)
            if (folded[i].contains(w))
                ++score;
        if (score == words.size())
            return i;
        if (score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    if (best < 0)
        return std::nullopt;
    return best;
}
