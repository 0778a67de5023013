#include "Family/OdrinTasks.h"

#include "Base/FileStore.h"
#include "Base/Iso8601.h"
#include "Base/Json.h"
#include "Base/TavioHome.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Strict field reading: any missing required key or wrong type fails the whole export.
struct Fields {
    const QJsonObject& object;
    bool ok = true;

    template<class T> T required(const std::optional<T>& value)
    {
        if (!value)
            ok = false;
        return value.value_or(T());
    }
    QString string(const QString& key) { return required(JsonRead::string(object.value(key))); }
    std::optional<QString> optionalString(const QString& key)
    {
        std::optional<QString> value;
        if (!JsonRead::optional(object, key, value, JsonRead::string))
            ok = false;
        return value;
    }
    qint64 integer(const QString& key) { return required(JsonRead::integer(object.value(key))); }
    bool boolean(const QString& key) { return required(JsonRead::boolean(object.value(key))); }
};

std::optional<OdrinTasks::Item> readItem(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Fields f { object };
    OdrinTasks::Item item { f.string(u"text"_s), f.string(u"due"_s), f.boolean(u"overdue"_s),
        f.string(u"vault"_s), f.string(u"note"_s), f.string(u"link"_s),
        f.optionalString(u"due_at"_s) };
    return f.ok ? std::optional(item) : std::nullopt;
}

std::optional<OdrinTasks::Done> readDone(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Fields f { object };
    OdrinTasks::Done done { f.string(u"text"_s), f.string(u"at"_s), f.string(u"vault"_s),
        f.string(u"note"_s), f.string(u"link"_s) };
    return f.ok ? std::optional(done) : std::nullopt;
}

} // namespace

std::optional<OdrinTasks::Item> OdrinTasks::Item::fromJson(const QJsonValue& value)
{
    return readItem(value);
}

std::optional<QDateTime> OdrinTasks::Item::dueAt() const
{
    if (!due_at)
        return std::nullopt;
    return Iso8601::parse(*due_at);
}

std::optional<QUrl> OdrinTasks::Item::url() const
{
    if (link.isEmpty())
        return std::nullopt;
    const QUrl parsed(link, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().toLower() != u"odrin")
        return std::nullopt;
    return parsed;
}

QString OdrinTasks::Item::key() const
{
    return vault + u'\n' + note + u'\n' + text;
}

Json OdrinTasks::Item::toJson() const
{
    Json object = Json::object();
    object.insert(u"text"_s, text);
    object.insert(u"due"_s, due);
    object.insert(u"overdue"_s, overdue);
    object.insert(u"vault"_s, vault);
    object.insert(u"note"_s, note);
    object.insert(u"link"_s, link);
    object.insertIf(u"due_at"_s, due_at);
    return object;
}

Json OdrinTasks::Done::toJson() const
{
    Json object = Json::object();
    object.insert(u"text"_s, text);
    object.insert(u"at"_s, at);
    object.insert(u"vault"_s, vault);
    object.insert(u"note"_s, note);
    object.insert(u"link"_s, link);
    return object;
}

Json OdrinTasks::toJson() const
{
    Json object = Json::object();
    object.insert(u"date"_s, date);
    object.insert(u"open"_s, open);
    object.insert(u"today"_s, today);
    object.insert(u"overdue"_s, overdue);
    object.insert(u"week"_s, week);
    Json list = Json::array();
    for (const Item& item : tasks)
        list.append(item.toJson());
    object.insert(u"tasks"_s, list);
    if (done) {
        Json doneList = Json::array();
        for (const Done& entry : *done)
            doneList.append(entry.toJson());
        object.insert(u"done"_s, doneList);
    }
    return object;
}

QString OdrinTasks::fileURL()
{
    return TavioHome::documents() + u"/Odrin/.tasks-today.json"_s;
}

std::optional<OdrinTasks> OdrinTasks::load(const QString& path)
{
    const FileStore::Read file = FileStore::read(path);
    if (!file.ok())
        return std::nullopt;
    return parse(file.bytes);
}

std::optional<OdrinTasks> OdrinTasks::parse(const QByteArray& bytes)
{
    const std::optional<QJsonObject> document = JsonRead::object(bytes);
    if (!document)
        return std::nullopt;
    const QJsonObject root = *document;
    Fields f { root };
    OdrinTasks tasks;
    tasks.date = f.string(u"date"_s);
    tasks.open = f.integer(u"open"_s);
    tasks.today = f.integer(u"today"_s);
    tasks.overdue = f.integer(u"overdue"_s);
    tasks.week = f.integer(u"week"_s);
    if (!f.ok || !root.value(u"tasks"_s).isArray())
        return std::nullopt;
    for (const QJsonValue& value : root.value(u"tasks"_s).toArray()) {
        auto item = readItem(value);
        if (!item)
            return std::nullopt;
        tasks.tasks.append(*item);
    }
    const auto readList = [](const QJsonValue& value) { return JsonRead::list(value, readDone); };
    if (!JsonRead::optional(root, u"done"_s, tasks.done, readList))
        return std::nullopt;
    return tasks;
}

QString OdrinTasks::day(const QDateTime& date, const QTimeZone& zone)
{
    const QDate local = date.toTimeZone(zone).date();
    return QString::asprintf("%04d-%02d-%02d", local.year(), local.month(), local.day());
}

bool OdrinTasks::isCurrent(const QDateTime& now, const QTimeZone& zone) const
{
    return date == day(now, zone);
}

size_t qHash(const OdrinTasks::Item& item, size_t seed)
{
    return qHashMulti(seed, item.text, item.due, item.overdue, item.vault, item.note, item.link,
        item.due_at.value_or(QString()), item.due_at.has_value());
}

size_t qHash(const OdrinTasks::Done& done, size_t seed)
{
    return qHashMulti(seed, done.text, done.at, done.vault, done.note, done.link);
}
