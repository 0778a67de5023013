#include "Notifications/Inbox.h"

#include "Base/Clock.h"
#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Base/Fold.h"
#include "Base/Json.h"
#include "Base/TavioHome.h"
#include "Base/Text.h"
#include "Notifications/NotificationsLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString searchText(const TavioNotification& item)
{
    return fold(item.source + u' ' + item.sender.value_or(QString()) + u' ' + item.title + u' '
        + item.body);
}

} // namespace

QString Inbox::url()
{
    return TavioHome::file(u"inbox.json"_s);
}

QByteArray Inbox::encoded() const
{
    Json list = Json::array();
    for (const TavioNotification& item : items)
        list.append(item.toJson());
    QStringList ids(unread.begin(), unread.end());
    ids.sort(); // a stable file for the same contents
    Json unreadList = Json::array();
    for (const QString& id : std::as_const(ids))
        unreadList.append(id);
    Json root = Json::object();
    root.insert(u"items"_s, list);
    root.insert(u"unread"_s, unreadList);
    return JsonWriter::write(root);
}

std::optional<Inbox> Inbox::decode(const QByteArray& bytes, QString* reasonOut)
{
    auto refuse = [reasonOut](const QString& reason) -> std::optional<Inbox> {
        if (reasonOut)
            *reasonOut = reason;
        return std::nullopt;
    };
    QString reason;
    const auto parsed = JsonRead::object(bytes, &reason);
    if (!parsed)
        return refuse(reason);
    const QJsonObject root = *parsed;
    const QJsonValue itemsValue = root.value(u"items"_s);
    const QJsonValue unreadValue = root.value(u"unread"_s);
    if (!itemsValue.isArray())
        return refuse(u"« items » doit être une liste"_s);
    if (!unreadValue.isArray())
        return refuse(u"« unread » doit être une liste"_s);

    Inbox inbox;
    const QJsonArray array = itemsValue.toArray();
    inbox.items.reserve(std::min<qsizetype>(array.size(), limit));
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString why;
        auto item = TavioNotification::fromJson(array.at(i), &why);
        if (!item)
            return refuse(u"élément %1 : %2"_s.arg(i).arg(why));
        // Every item is read, so that a damaged one past the cap still sets the file aside.
        if (inbox.items.size() >= limit)
            continue;
        inbox.m_seen.insert(item->id);
        inbox.items.append(std::move(*item));
    }
    for (const QJsonValue& id : unreadValue.toArray()) {
        if (!id.isString())
            return refuse(u"« unread » doit être une liste de textes"_s);
        // Ids of no item are dropped.
        if (inbox.m_seen.contains(id.toString()))
            inbox.unread.insert(id.toString());
    }
    return inbox;
}

Inbox Inbox::load(const QString& path)
{
    const FileStore::Read file = FileStore::read(path);
    if (file.state == FileStore::Read::State::Missing)
        return {};
    QString reason = file.reason;
    if (file.ok()) {
        if (auto inbox = decode(file.bytes, &reason))
            return *inbox;
    }
    qCWarning(lcNotifications).noquote()
        << u"Tavio: inbox.json illisible (%1), boîte vide ; le fichier sera mis de côté"_s.arg(
               reason);
    return {};
}

void Inbox::save(const QString& path) const
{
    // Checked on disk at each save rather than remembered from the load, so that a copy of
    // this inbox saved later does not move a good file aside.
    const FileStore::Store file { path,
        FileStore::decodedBy(
            [](const QByteArray& bytes, QString* reason) { return decode(bytes, reason); }),
        FileStore::Store::Damaged::setAside };
    FileStore::write(file, encoded());
}

std::optional<TavioNotification> Inbox::add(const TavioNotification& notification,
    const QList<NotificationRule>& rules, bool quiet, int hour)
{
    const auto stored = std::find_if(items.begin(), items.end(),
        [&](const TavioNotification& item) { return item.id == notification.id; });
    if (stored != items.end()) {
        if (!notification.revision || stored->revision == notification.revision)
            return std::nullopt;
        items.erase(stored);
    } else if (m_seen.contains(notification.id) && !notification.revision) {
        return std::nullopt;
    }
    m_seen.insert(notification.id);

    TavioNotification copy = notification;
    copy.level = NotificationRule::levelOf(copy, rules, quiet, hour);
    // Each UTF-16 unit holds at most one character: the cheap test first.
    if (copy.body.size() > maxBody && Text::length(copy.body) > maxBody)
        copy.body = Text::prefix(copy.body, maxBody - 1) + u'…';
    items.prepend(copy);
    if (copy.level == Level::muted)
        unread.remove(copy.id);
    else
        unread.insert(copy.id);

    if (items.size() > limit) {
        for (qsizetype i = limit; i < items.size(); ++i)
            unread.remove(items.at(i).id);
        items.resize(limit);
    }
    return copy;
}

QList<TavioNotification> Inbox::list(std::optional<InboxGroup> group, bool unreadOnly,
    const QString& search, const QDateTime& since) const
{
    static const QRegularExpression spaces(u"\\s+"_s);
    const QStringList words = fold(search).split(spaces, Qt::SkipEmptyParts);
    QList<TavioNotification> kept;
    for (const TavioNotification& item : items) {
        if (item.date < since)
            continue;
        if (group && inboxGroupOf(item) != *group)
            continue;
        if (unreadOnly && !unread.contains(item.id))
            continue;
        if (!words.isEmpty() && !matches(searchText(item), words))
            continue;
        kept.append(item);
    }
    return kept;
}

QList<TavioNotification> Inbox::unreadItems(const Clock& clock) const
{
    const QDateTime from = clock.now().addSecs(-days);
    QList<TavioNotification> kept;
    for (const TavioNotification& item : items) {
        if (item.date >= from && unread.contains(item.id))
            kept.append(item);
    }
    return kept;
}

int Inbox::unreadCount(const Clock& clock) const
{
    return int(unreadItems(clock).size());
}

int Inbox::unreadCount(InboxGroup group, const Clock& clock) const
{
    const auto recent = unreadItems(clock);
    return int(std::count_if(recent.begin(), recent.end(),
        [group](const TavioNotification& item) { return inboxGroupOf(item) == group; }));
}

void Inbox::markRead(const QString& id)
{
    unread.remove(id);
}

void Inbox::markRead(const QStringList& ids)
{
    for (const QString& id : ids)
        unread.remove(id);
}

void Inbox::markAllRead()
{
    unread.clear();
}

void Inbox::markAllRead(InboxGroup group)
{
    for (const TavioNotification& item : std::as_const(items)) {
        if (inboxGroupOf(item) == group)
            unread.remove(item.id);
    }
}
