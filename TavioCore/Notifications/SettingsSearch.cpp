#include "Notifications/SettingsSearch.h"

#include "Base/Fold.h"

namespace SettingsSearch {

bool matches(const QString& query, const QStringList& keywords)
{
    const QString haystack = fold(keywords.join(u' '));
    const QString folded = fold(query);
    bool anyWord = false;
    qsizetype i = 0;
    while (i < folded.size()) {
        while (i < folded.size() && folded.at(i).isSpace())
            ++i;
        const qsizetype begin = i;
        while (i < folded.size() && !folded.at(i).isSpace())
            ++i;
        if (i == begin)
            break;
        if (!haystack.contains(QStringView(folded).mid(begin, i - begin)))
            return false;
        anyWord = true;
    }
    return anyWord;
}

} // namespace SettingsSearch
