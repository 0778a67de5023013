#include "Family/OdrinReminders.h"

#include "Base/Defaults.h"
#include "Base/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The reference date of the stored instants.
const QDateTime& epoch2001()
{
    static const QDateTime value(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return value;
}

} // namespace

QList<OdrinTasks::Item> OdrinReminders::take(const std::optional<OdrinTasks>& tasks,
    bool concentrating, const QDateTime& now, const QTimeZone& zone)
{
    const QString today = OdrinTasks::day(now, zone);
    if (date != today) {
        date = today;
        shown.clear();
        snoozed.clear();
    }
    if (concentrating || !tasks || tasks->date != today)
        return {};

    const QDate day = now.toTimeZone(zone).date();
    QList<OdrinTasks::Item> taken;
    QSet<QString> handled;
    for (const OdrinTasks::Item& task : tasks->tasks) {
        const QString taskKey = task.key();
        if (handled.contains(taskKey))
            continue;
        handled.insert(taskKey);
        if (const auto until = snoozed.constFind(taskKey); until != snoozed.constEnd()) {
            if (*until <= now) {
                snoozed.remove(taskKey);
                taken.append(task);
            }
            continue;
        }
        if (shown.contains(taskKey))
            continue;
        const auto due = task.dueAt();
        if (!due || due->toTimeZone(zone).date() != day)
            continue;
        if (now >= due->addSecs(-lead) && now <= due->addSecs(late)) {
            shown.insert(taskKey);
            taken.append(task);
        }
    }
    return taken;
}

void OdrinReminders::postpone(const OdrinTasks::Item& task, const QDateTime& now)
{
    shown.insert(task.key());
    snoozed.insert(task.key(), now.addSecs(snooze));
}

QByteArray OdrinReminders::toJson() const
{
    Json root = Json::object();
    root.insert(u"date"_s, date);
    QStringList keys(shown.begin(), shown.end());
    keys.sort();
    Json list = Json::array();
    for (const QString& entry : std::as_const(keys))
        list.append(entry);
    root.insert(u"shown"_s, list);
    Json later = Json::object();
    QStringList snoozedKeys = snoozed.keys();
    snoozedKeys.sort();
    for (const QString& entry : std::as_const(snoozedKeys))
        later.insert(entry, double(epoch2001().msecsTo(snoozed.value(entry))) / 1000.0);
    root.insert(u"snoozed"_s, later);
    return JsonWriter::write(root);
}

std::optional<OdrinReminders> OdrinReminders::fromJson(const QByteArray& bytes)
{
    const std::optional<QJsonObject> document = JsonRead::object(bytes);
    if (!document)
        return std::nullopt;
    const QJsonObject root = *document;
    const QJsonValue dateValue = root.value(u"date"_s);
    const QJsonValue shownValue = root.value(u"shown"_s);
    const QJsonValue snoozedValue = root.value(u"snoozed"_s);
    if (!dateValue.isString() || !shownValue.isArray() || !snoozedValue.isObject())
        return std::nullopt;
    OdrinReminders state;
    state.date = dateValue.toString();
    for (const QJsonValue& entry : shownValue.toArray()) {
        if (!entry.isString())
            return std::nullopt;
        state.shown.insert(entry.toString());
    }
    const QJsonObject later = snoozedValue.toObject();
    for (auto it = later.begin(); it != later.end(); ++it) {
        const auto seconds = JsonRead::number(it.value());
        if (!seconds || std::abs(*seconds) > 1e11)
            return std::nullopt;
        state.snoozed.insert(it.key(), epoch2001().addMSecs(qint64(std::llround(*seconds * 1000))));
    }
    return state;
}

OdrinReminders OdrinReminders::read(const Defaults& defaults)
{
    const auto text = defaults.string(QString(key));
    if (!text)
        return {};
    return fromJson(text->toUtf8()).value_or(OdrinReminders());
}

void OdrinReminders::write(Defaults& defaults) const
{
    defaults.set(QString(key), QString::fromUtf8(toJson()));
}
