#include "Launch/Reminder.h"

#include "Base/FileStore.h"
#include "Base/Iso8601.h"
#include "Base/Json.h"
#include "Base/TavioHome.h"
#include "Base/Uuid.h"

#include <QJsonArray>
#include <QJsonObject>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

std::optional<QDateTime> date(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? Iso8601::parse(value.toString()) : std::nullopt;
}

std::optional<Reminder> decodeOne(const QJsonValue& value, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        *reason = why;
        return std::nullopt;
    };
    if (!value.isObject())
        return fail(u"ce n'est pas un objet"_s);
    const QJsonObject object = value.toObject();
    Reminder reminder;
    const QJsonValue id = object.value(u"id"_s);
    const std::optional<QUuid> uuid = id.isString() ? Uuid::parse(id.toString()) : std::nullopt;
    if (!uuid)
        return fail(u"« id » n'est pas un UUID"_s);
    reminder.id = *uuid;
    const QJsonValue text = object.value(u"text"_s);
    if (!text.isString())
        return fail(u"« text » n'est pas un texte"_s);
    reminder.text = text.toString();
    const std::optional<QDateTime> due = date(object, u"due"_s);
    if (!due)
        return fail(u"« due » n'est pas une date ISO 8601"_s);
    reminder.due = *due;
    const std::optional<QDateTime> created = date(object, u"created"_s);
    if (!created)
        return fail(u"« created » n'est pas une date ISO 8601"_s);
    reminder.created = *created;
    const QJsonValue done = object.value(u"done"_s);
    if (!done.isBool())
        return fail(u"« done » n'est pas un booléen"_s);
    reminder.done = done.toBool();
    if (JsonRead::present(object, u"snoozedFrom"_s)) {
        reminder.snoozedFrom = date(object, u"snoozedFrom"_s);
        if (!reminder.snoozedFrom)
            return fail(u"« snoozedFrom » n'est pas une date ISO 8601"_s);
    }
    return reminder;
}

std::optional<QList<Reminder>> decode(const QByteArray& bytes, QString* reason)
{
    const std::optional<QJsonArray> array = JsonRead::array(bytes, reason);
    if (!array)
        return std::nullopt;
    QList<Reminder> reminders;
    reminders.reserve(array->size());
    for (qsizetype i = 0; i < array->size(); ++i) {
        QString why;
        std::optional<Reminder> reminder = decodeOne(array->at(i), &why);
        if (!reminder) {
            *reason = u"rappel %1 : %2"_s.arg(i + 1).arg(why);
            return std::nullopt;
        }
        reminders.append(std::move(*reminder));
    }
    return reminders;
}

QByteArray encode(const QList<Reminder>& reminders)
{
    Json array = Json::array();
    for (const Reminder& r : reminders) {
        Json object = Json::object();
        object.insert(u"id"_s, Uuid::text(r.id));
        object.insert(u"text"_s, r.text);
        object.insert(u"due"_s, Iso8601::format(r.due));
        object.insert(u"created"_s, Iso8601::format(r.created));
        object.insert(u"done"_s, r.done);
        if (r.snoozedFrom)
            object.insert(u"snoozedFrom"_s, Iso8601::format(*r.snoozedFrom));
        array.append(std::move(object));
    }
    JsonFormat format;
    format.pretty = true;
    format.sortKeys = true;
    return JsonWriter::write(array, format);
}

// Missing gives an empty list; anything unreadable throws with its reason.
QList<Reminder> readStrict(const QString& path, ReminderStoreFailure::During during)
{
    const FileStore::Read file = FileStore::read(path);
    if (file.state == FileStore::Read::State::Missing)
        return {};
    if (!file.ok())
        throw ReminderStoreFailure(during, file.reason);
    QString reason;
    std::optional<QList<Reminder>> reminders = decode(file.bytes, &reason);
    if (!reminders)
        throw ReminderStoreFailure(during, reason);
    return std::move(*reminders);
}

} // namespace

ReminderStoreFailure::ReminderStoreFailure(During during, QString reason)
    : m_during(during)
    , m_reason(std::move(reason))
{
}

QString ReminderStoreFailure::description() const
{
    if (m_during == During::load)
        return u"reminders.json est illisible : les rappels ne seront pas modifiés."_s;
    return u"reminders.json est illisible : rien n'a été modifié (%1)."_s.arg(m_reason);
}

ReminderStore ReminderStore::standard()
{
    return ReminderStore { TavioHome::file(u"reminders.json"_s) };
}

QList<Reminder> ReminderStore::load() const
{
    return readStrict(url, ReminderStoreFailure::During::load);
}

QList<Reminder> ReminderStore::update(
    const QDateTime& now, const std::function<void(QList<Reminder>&)>& change) const
{
    const FileStore::Store file { url,
        FileStore::decodedBy(
            [](const QByteArray& bytes, QString* reason) { return decode(bytes, reason); }) };
    QList<Reminder> reminders;
    // What the change throws goes to the caller as it is; the store's own failures are told as
    // the store's.
    std::exception_ptr changeFailed;
    try {
        FileStore::update(
            file, [&](const FileStore::Current& current) -> std::optional<QByteArray> {
                if (current.ok()) {
                    QString reason;
                    reminders = decode(current.bytes, &reason).value_or(QList<Reminder>());
                }
                try {
                    change(reminders);
                } catch (...) {
                    changeFailed = std::current_exception();
                    return std::nullopt;
                }
                const QDateTime oldest = now.addSecs(-keepDone);
                reminders.removeIf([&](const Reminder& r) { return r.done && r.due < oldest; });
                return encode(reminders);
            });
    } catch (const FileStore::UnreadableFile& failure) {
        throw ReminderStoreFailure(ReminderStoreFailure::During::update, failure.reason());
    } catch (const Failure& failure) {
        throw ReminderStoreFailure(ReminderStoreFailure::During::update, failure.description());
    }
    if (changeFailed)
        std::rethrow_exception(changeFailed);
    return reminders;
}
