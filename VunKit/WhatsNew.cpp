#include "VunKit/WhatsNew.h"

#include "Base/Decimal.h"
#include "Base/Json.h"

#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QStringList lines(const QString& text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewline(text[i])) {
            out.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    out.append(text.mid(start));
    return out;
}

QString clean(QString text)
{
    static const QRegularExpression link(u"\\[([^\\]]*)\\]\\([^)]*\\)"_s);
    text.remove(u'`');
    text.replace(link, u"\\1"_s);
    return text;
}

// A decimal integer with an optional sign, or 0.
qint64 part(const QString& text)
{
    return Decimal::integer(text).value_or(0);
}

QList<qint64> parts(const QString& version)
{
    QList<qint64> out;
    for (const QString& piece : version.split(u'.', Qt::SkipEmptyParts))
        out.append(part(piece));
    return out;
}

bool domainPopulated(const std::optional<QString>& domainFile)
{
    if (!domainFile)
        return false;
    QFile file(*domainFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::optional<QJsonObject> domain = JsonRead::object(file.readAll());
    return domain && !domain->isEmpty();
}

} // namespace

namespace WhatsNew {

QList<ChangelogEntry> parse(const QString& changelog)
{
    static const QRegularExpression versionPattern(u"[0-9]+(\\.[0-9]+)+"_s);
    static const QString separator = u" \u2014 "_s;
    QList<ChangelogEntry> result;
    std::optional<ChangelogEntry> open;
    for (const QString& raw : lines(changelog)) {
        const QString line = raw.trimmed();
        if (line.startsWith(u"## "_s)) {
            if (open)
                result.append(*open);
            open.reset();
            const auto match = versionPattern.match(line);
            if (!match.hasMatch())
                continue;
            ChangelogEntry entry { match.captured(0), std::nullopt, {} };
            const qsizetype at = line.indexOf(separator);
            if (at >= 0) {
                const QString title = clean(line.mid(at + separator.size()));
                if (!title.isEmpty())
                    entry.title = title;
            }
            open = entry;
            continue;
        }
        if (!open)
            continue;
        if (line.startsWith(u"- "_s) || line.startsWith(u"* "_s)) {
            open->bullets.append(clean(line.mid(2)));
        } else if (!line.isEmpty() && !line.startsWith(u'#') && !open->bullets.isEmpty()) {
            open->bullets.last() += u' ' + clean(line);
        }
    }
    if (open)
        result.append(*open);
    return result;
}

bool isNewer(const QString& a, const QString& b)
{
    const QList<qint64> left = parts(a);
    const QList<qint64> right = parts(b);
    for (qsizetype i = 0; i < qMax(left.size(), right.size()); ++i) {
        const qint64 x = i < left.size() ? left[i] : 0;
        const qint64 y = i < right.size() ? right[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

QList<ChangelogEntry> entries(const QString& changelog, const QString& newerThan)
{
    QList<ChangelogEntry> out;
    for (const ChangelogEntry& entry : parse(changelog)) {
        if (isNewer(entry.version, newerThan))
            out.append(entry);
    }
    return out;
}

QList<ChangelogEntry> pending(const QString& current, const QString& changelog, Defaults& defaults,
    const std::optional<QString>& domainFile)
{
    const auto lastSeen = defaults.string(lastSeenKey);
    const bool populated = !lastSeen && domainPopulated(domainFile);
    defaults.set(lastSeenKey, current);
    if (!lastSeen)
        return populated ? parse(changelog) : QList<ChangelogEntry>();
    if (*lastSeen == current)
        return {};
    return entries(changelog, *lastSeen);
}

QList<Run> styled(const QString& text)
{
    QList<Run> runs;
    const QStringList parts = text.split(u"**"_s);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!parts[i].isEmpty())
            runs.append({ parts[i], i % 2 == 1 });
    }
    return runs;
}

} // namespace WhatsNew
