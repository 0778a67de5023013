#include "Time/Category.h"
#include "Time/Session.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Code-point order of the composed texts, so that ties sort the same on every machine.
bool composedBelowMarks(const QString& text)
{
    // Below U+0300 every character is its own composed form and a single code unit.
    for (QChar c : text)
        if (c.unicode() >= 0x0300)
            return false;
    return true;
}

bool labelBefore(const QString& a, const QString& b)
{
    if (composedBelowMarks(a) && composedBelowMarks(b))
        return a < b;
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

} // namespace

namespace {

// The totals of a session, with any key function. Most sessions have a handful of keys, looked
// up fastest in the list itself; an index takes over for the long ones.
template<class Key>
QList<Block> totalsBy(const QList<Segment>& segments, double minSeconds, const Key& by)
{
    constexpr qsizetype listed = 16;
    QList<Block> table;
    table.reserve(std::min<qsizetype>(segments.size(), listed));
    QHash<QString, qsizetype> index;
    for (const Segment& segment : segments) {
        const std::optional<QString> key = by(segment);
        if (!key)
            continue;
        const double seconds = segment.duration();
        qsizetype at = -1;
        if (table.size() <= listed) {
            for (qsizetype i = 0; i < table.size() && at < 0; ++i)
                if (table[i].label == *key)
                    at = i;
        } else {
            if (index.isEmpty())
                for (qsizetype i = 0; i < table.size(); ++i)
                    index.insert(table[i].label, i);
            at = index.value(*key, -1);
        }
        if (at >= 0) {
            table[at].seconds += seconds;
            continue;
        }
        if (!index.isEmpty())
            index.insert(*key, table.size());
        table.append(Block { *key, seconds });
    }
    table.removeIf([minSeconds](const Block& block) { return !(block.seconds >= minSeconds); });
    std::sort(table.begin(), table.end(), [](const Block& a, const Block& b) {
        if (a.seconds != b.seconds)
            return a.seconds > b.seconds;
        return labelBefore(a.label, b.label);
    });
    return table;
}

} // namespace

QList<Block> Session::totals(
    double minSeconds, const std::function<std::optional<QString>(const Segment&)>& by) const
{
    return totalsBy(segments, minSeconds, by);
}

QList<Block> Session::byCategory(double minSeconds) const
{
    return totalsBy(segments, minSeconds,
        [](const Segment& segment) { return std::optional<QString>(::label(category(segment))); });
}

QList<Block> Session::byTheme(const QList<ThemeRule>& rules, double minSeconds) const
{
    const ThemeMatcher matcher(rules);
    return totalsBy(segments, minSeconds, [&matcher](const Segment& segment) {
        return std::optional<QString>(matcher.theme(segment).value_or(u"Sans thème"_s));
    });
}

QList<Block> Session::byItem(double minSeconds) const
{
    return totalsBy(segments, minSeconds, [](const Segment& segment) -> std::optional<QString> {
        QString item;
        if (segment.document)
            item = *segment.document;
        else if (segment.title)
            item = cleanTitle(*segment.title, segment.app);
        if (item.isEmpty())
            return std::nullopt;
        static const QString separator = u" \u00b7 "_s;
        item.reserve(item.size() + separator.size() + segment.app.size());
        return item.append(separator).append(segment.app);
    });
}

QList<Block> Session::blocks(double minSeconds) const
{
    return totalsBy(segments, minSeconds,
        [](const Segment& segment) { return std::optional<QString>(segment.app); });
}
