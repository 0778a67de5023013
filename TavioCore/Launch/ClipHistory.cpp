#include "Launch/ClipHistory.h"

#include "Base/Text.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ClipHistory {

bool isSecret(const QString& text)
{
    const QString lower = Text::trimmed(text).toLower();
    return lower.startsWith(u"otpauth://"_s) || lower.startsWith(u"otpauth-migration://"_s);
}

Change insert(const ClipEntry& entry, const QList<ClipEntry>& list, int max)
{
    ClipEntry first = entry;
    for (const ClipEntry& old : list)
        if (old.hash == entry.hash && old.isPinned())
            first.pinned = true;

    Change change;
    change.list.reserve(list.size() + 1);
    change.list.append(first);
    int unpinned = first.isPinned() ? 0 : 1;
    for (const ClipEntry& old : list) {
        if (old.hash == first.hash) {
            if (old.value != first.value)
                change.dropped.append(old);
        } else if (old.isPinned()) {
            change.list.append(old);
        } else if (unpinned < max) {
            change.list.append(old);
            ++unpinned;
        } else {
            change.dropped.append(old);
        }
    }
    return change;
}

QList<ClipEntry> ordered(const QList<ClipEntry>& list)
{
    QList<ClipEntry> result;
    result.reserve(list.size());
    for (const ClipEntry& entry : list)
        if (entry.isPinned())
            result.append(entry);
    for (const ClipEntry& entry : list)
        if (!entry.isPinned())
            result.append(entry);
    return result;
}

Change prune(const QList<ClipEntry>& list, double maxAge, const QDateTime& now)
{
    // In milliseconds, bounded so that no age can overflow the date arithmetic.
    constexpr double longest = 1e15;
    const double ms = std::isnan(maxAge) ? 0.0 : std::clamp(maxAge * 1000.0, -longest, longest);
    const QDateTime cutoff = now.addMSecs(-qint64(std::llround(ms)));
    Change change;
    for (const ClipEntry& entry : list) {
        if (entry.isPinned() || entry.date >= cutoff)
            change.list.append(entry);
        else
            change.dropped.append(entry);
    }
    return change;
}

Change bound(const QList<ClipEntry>& list, qsizetype most)
{
    QList<qsizetype> weights;
    weights.reserve(list.size());
    qsizetype total = 0;
    for (const ClipEntry& entry : list) {
        weights.append(entry.value.toUtf8().size());
        total += weights.last();
    }
    QList<bool> dropped(list.size(), false);
    for (qsizetype i = list.size() - 1; i >= 0 && total > most; --i) {
        if (list.at(i).isPinned())
            continue;
        dropped[i] = true;
        total -= weights.at(i);
    }
    Change change;
    for (qsizetype i = 0; i < list.size(); ++i)
        (dropped.at(i) ? change.dropped : change.list).append(list.at(i));
    return change;
}

} // namespace ClipHistory
