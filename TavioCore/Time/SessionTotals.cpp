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

QList<Block> Session::totals(
    double minSeconds, const std::function<std::optional<QString>(const Segment&)>& by) const
{
    QHash<QString, double> table;
    for (const Segment& segment : segments)
        if (const auto key = by(segment))
            table[*key] += segment.duration();

    QList<Block> result;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        if (it.value() >= minSeconds)
            result.append(Block { it.key(), it.value() });
    std::sort(result.begin(), result.end(), [](const Block& a, const Block& b) {
        if (a.seconds != b.seconds)
            return a.seconds > b.seconds;
        return labelBefore(a.label, b.label);
    });
    return result;
}

QList<Block> Session::byCategory(double minSeconds) const
{
    return totals(minSeconds, [](const Segment& segment) { return std::optional<QString>(::label(category(segment))); });
}

QList<Block> Session::byTheme(const QList<ThemeRule>& rules, double minSeconds) const
{
    const ThemeMatcher matcher(rules);
    return totals(minSeconds, [&matcher](const Segment& segment) {
        return std::optional<QString>(matcher.theme(segment).value_or(u"Sans thème"_s));
    });
}

QList<Block> Session::byItem(double minSeconds) const
{
    return totals(minSeconds, [](const Segment& segment) -> std::optional<QString> {
        QString item;
        if (segment.document)
            item = *segment.document;
        else if (segment.title)
            item = cleanTitle(*segment.title, segment.app);
        if (item.isEmpty())
            return std::nullopt;
        return item + u" \u00b7 "_s + segment.app;
    });
}

QList<Block> Session::blocks(double minSeconds) const
{
    return totals(minSeconds, [](const Segment& segment) { return std::optional<QString>(segment.app); });
}
