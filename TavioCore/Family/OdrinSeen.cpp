#include "Family/OdrinSeen.h"

#include "Base/Defaults.h"
#include "Base/Json.h"
#include "Family/FamilyText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

QSet<QString> keysOf(const QList<OdrinTasks::Item>& tasks)
{
    QSet<QString> keys;
    for (const OdrinTasks::Item& task : tasks)
        keys.insert(task.key());
    return keys;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The text after "- [x] " (any of "-*+", any case of x, white space around), or nothing when
// the line is not a ticked checkbox with some text.
std::optional<QStringView> tickedRest(QStringView line)
{
    const qsizetype n = line.size();
    qsizetype i = 0;
    auto skipSpaces = [&] {
        const qsizetype from = i;
        while (i < n && FamilyText::isSpaceOrTab(line[i]))
            ++i;
        return i > from;
    };
    skipSpaces();
    if (i >= n || (line[i] != u'-' && line[i] != u'*' && line[i] != u'+'))
        return std::nullopt;
    ++i;
    if (!skipSpaces())
        return std::nullopt;
    if (n - i < 3 || line[i] != u'[' || (line[i + 1] != u'x' && line[i + 1] != u'X')
        || line[i + 2] != u']')
        return std::nullopt;
    i += 3;
    if (!skipSpaces() || i >= n)
        return std::nullopt;
    return line.mid(i);
}

} // namespace

void OdrinSeen::update(const OdrinTasks& exported, const QDateTime& now, const QTimeZone& zone)
{
    if (exported.date != OdrinTasks::day(now, zone))
        return;
    if (date != exported.date) {
        date = exported.date;
        tasks.clear();
    }
    QSet<QString> seen = keysOf(tasks);
    for (const OdrinTasks::Item& task : exported.tasks) {
        const QString taskKey = task.key();
        if (seen.contains(taskKey))
            continue;
        seen.insert(taskKey);
        tasks.append(task);
    }
}

QList<OdrinTasks::Item> OdrinSeen::gone(const OdrinTasks& exported) const
{
    if (exported.date != date)
        return {};
    const QSet<QString> listed = keysOf(exported.tasks);
    QList<OdrinTasks::Item> result;
    for (const OdrinTasks::Item& task : tasks) {
        if (!listed.contains(task.key()))
            result.append(task);
    }
    return result;
}

QByteArray OdrinSeen::toJson() const
{
    Json root = Json::object();
    root.insert(u"date"_s, date);
    Json list = Json::array();
    for (const OdrinTasks::Item& task : tasks)
        list.append(task.toJson());
    root.insert(u"tasks"_s, list);
    return JsonWriter::write(root);
}

std::optional<OdrinSeen> OdrinSeen::fromJson(const QByteArray& bytes)
{
    const std::optional<QJsonObject> document = JsonRead::object(bytes);
    if (!document)
        return std::nullopt;
    const QJsonObject root = *document;
    const QJsonValue dateValue = root.value(u"date"_s);
    const QJsonValue tasksValue = root.value(u"tasks"_s);
    if (!dateValue.isString() || !tasksValue.isArray())
        return std::nullopt;
    OdrinSeen state;
    state.date = dateValue.toString();
    for (const QJsonValue& entry : tasksValue.toArray()) {
        auto task = OdrinTasks::Item::fromJson(entry);
        if (!task)
            return std::nullopt;
        state.tasks.append(*task);
    }
    return state;
}

OdrinSeen OdrinSeen::read(const Defaults& defaults)
{
    const auto text = defaults.string(QString(key));
    if (!text)
        return {};
    return fromJson(text->toUtf8()).value_or(OdrinSeen());
}

void OdrinSeen::write(Defaults& defaults) const
{
    const QString text = QString::fromUtf8(toJson());
    if (defaults.string(QString(key)) == text)
        return;
    defaults.set(QString(key), text);
}

bool isTicked(const QString& taskText, const QString& note)
{
    const QString wanted
        = FamilyText::trimSpaces(taskText).toString().normalized(QString::NormalizationForm_C);
    if (wanted.isEmpty())
        return false;
    const QString text = note.normalized(QString::NormalizationForm_C);
    const QStringView all(text);
    const qsizetype n = all.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        while (i < n && !isLineBreak(all[i]))
            ++i;
        const QStringView line = all.mid(start, i - start);
        ++i; // past the break; a CRLF leaves an empty line, which is skipped
        if (line.isEmpty())
            continue;
        if (const auto rest = tickedRest(line); rest && rest->contains(wanted))
            return true;
    }
    return false;
}
