#include "Platform/LibsecretStore.h"

#include <libsecret/secret.h>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const char schemaName[] = "fr.vun.tavio.Secret";
const char serviceKey[] = "service";
const char accountKey[] = "account";
// Added by libsecret to the items it stores with a schema; not one of ours.
const char schemaKey[] = "xdg:schema";
const char contentType[] = "text/plain";

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct ObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct TableDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueDeleter {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ItemsDeleter {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using Items = std::unique_ptr<GList, ItemsDeleter>;

SecretStoreFailure failureOf(GError* raw)
{
    const std::unique_ptr<GError, ErrorDeleter> error(raw);
    if (!error)
        return SecretStoreFailure(SecretStoreFailure::Reason::failed, u"erreur inconnue"_s);
    const QString detail = QString::fromUtf8(error->message);
    using Reason = SecretStoreFailure::Reason;
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
        return SecretStoreFailure(Reason::locked, detail);
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_ACCESS_DENIED:
        case G_DBUS_ERROR_AUTH_FAILED:
            return SecretStoreFailure(Reason::denied, detail);
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT:
        case G_DBUS_ERROR_NO_REPLY:
            return SecretStoreFailure(Reason::unavailable, detail);
        default:
            break;
        }
    }
    // No session bus at all.
    if (error->domain == G_IO_ERROR)
        return SecretStoreFailure(Reason::unavailable, detail);
    return SecretStoreFailure(Reason::failed, detail);
}

std::unique_ptr<SecretService, ObjectDeleter> connect()
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service)
        throw failureOf(error);
    return std::unique_ptr<SecretService, ObjectDeleter>(service);
}

// A schema of string attributes that matches items of any schema name, ours or secret-tool's.
class Schema {
public:
    explicit Schema(const QList<QByteArray>& names)
    {
        std::memset(&m_schema, 0, sizeof m_schema);
        m_schema.name = schemaName;
        m_schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        const int limit = int(sizeof m_schema.attributes / sizeof m_schema.attributes[0]) - 1;
        if (names.size() > limit)
            throw SecretStoreFailure(SecretStoreFailure::Reason::failed, u"trop d’attributs"_s);
        m_names = names;
        for (int i = 0; i < m_names.size(); ++i)
            m_schema.attributes[i] = { m_names[i].constData(), SECRET_SCHEMA_ATTRIBUTE_STRING };
    }
    const SecretSchema* get() const { return &m_schema; }

private:
    SecretSchema m_schema;
    QList<QByteArray> m_names;
};

// Attribute names and values, kept alive for the GHashTable that points into them.
class Attributes {
public:
    void insert(const QString& name, const QString& value)
    {
        m_pairs.append({ name.toUtf8(), value.toUtf8() });
    }
    QList<QByteArray> names() const
    {
        QList<QByteArray> result;
        for (const auto& pair : m_pairs)
            result.append(pair.first);
        return result;
    }
    std::unique_ptr<GHashTable, TableDeleter> table() const
    {
        GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
        for (const auto& [name, value] : m_pairs)
            g_hash_table_insert(
                table, const_cast<char*>(name.constData()), const_cast<char*>(value.constData()));
        return std::unique_ptr<GHashTable, TableDeleter>(table);
    }

private:
    QList<QPair<QByteArray, QByteArray>> m_pairs;
};

Attributes itemKey(const QString& service, const std::optional<QString>& account = std::nullopt)
{
    Attributes key;
    key.insert(QString::fromLatin1(serviceKey), service);
    if (account)
        key.insert(QString::fromLatin1(accountKey), *account);
    return key;
}

Items search(SecretService* secrets, const Attributes& key, int flags)
{
    const Schema schema(key.names());
    GError* error = nullptr;
    GList* found = secret_service_search_sync(
        secrets, schema.get(), key.table().get(), SecretSearchFlags(flags), nullptr, &error);
    if (error)
        throw failureOf(error);
    return Items(found);
}

std::unique_ptr<SecretValue, ValueDeleter> valueOf(const QByteArray& secret)
{
    return std::unique_ptr<SecretValue, ValueDeleter>(
        secret_value_new(secret.constData(), secret.size(), contentType));
}

QString takeString(gchar* text)
{
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

SecretStoreFailure lockedItem()
{
    return SecretStoreFailure(SecretStoreFailure::Reason::locked, u"élément verrouillé"_s);
}

} // namespace

std::optional<QByteArray> LibsecretStore::read(const QString& service, const QString& account)
{
    const auto secrets = connect();
    const Items items = search(
        secrets.get(), itemKey(service, account), SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS);
    if (!items)
        return std::nullopt;
    auto* item = static_cast<SecretItem*>(items->data);
    if (secret_item_get_locked(item))
        throw lockedItem();
    SecretValue* value = secret_item_get_secret(item);
    if (!value)
        throw SecretStoreFailure(SecretStoreFailure::Reason::failed, u"secret illisible"_s);
    const std::unique_ptr<SecretValue, ValueDeleter> owned(value);
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    return QByteArray(bytes, qsizetype(length));
}

void LibsecretStore::write(const QString& service, const QString& account, const QByteArray& secret,
    const QString& label, const QMap<QString, QString>& attributes)
{
    const auto secrets = connect();
    Attributes all = itemKey(service, account);
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        if (it.key() != QLatin1String(serviceKey) && it.key() != QLatin1String(accountKey))
            all.insert(it.key(), it.value());
    const Schema schema(all.names());
    const auto value = valueOf(secret);
    GError* error = nullptr;

    const Items items = search(secrets.get(), itemKey(service, account), SECRET_SEARCH_ALL);
    if (!items) {
        // Creating an item in a locked collection would prompt; say it is locked instead.
        const std::unique_ptr<SecretCollection, ObjectDeleter> collection(
            secret_collection_for_alias_sync(
                secrets.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
        if (error)
            throw failureOf(error);
        if (!collection)
            throw SecretStoreFailure(
                SecretStoreFailure::Reason::failed, u"aucune collection par défaut"_s);
        if (secret_collection_get_locked(collection.get()))
            throw SecretStoreFailure(
                SecretStoreFailure::Reason::locked, u"collection verrouillée"_s);
        if (!secret_service_store_sync(secrets.get(), schema.get(), all.table().get(),
                SECRET_COLLECTION_DEFAULT, label.toUtf8().constData(), value.get(), nullptr,
                &error))
            throw failureOf(error);
        return;
    }

    // Update in place: the item keeps its identity, and its secret is written first.
    auto* item = static_cast<SecretItem*>(items->data);
    if (secret_item_get_locked(item))
        throw lockedItem();
    if (!secret_item_set_secret_sync(item, value.get(), nullptr, &error))
        throw failureOf(error);
    if (!secret_item_set_attributes_sync(item, schema.get(), all.table().get(), nullptr, &error))
        throw failureOf(error);
    if (takeString(secret_item_get_label(item)) != label
        && !secret_item_set_label_sync(item, label.toUtf8().constData(), nullptr, &error))
        throw failureOf(error);
    // Copies made by hand under the same key would shadow the written one.
    for (GList* other = items->next; other; other = other->next)
        if (!secret_item_delete_sync(static_cast<SecretItem*>(other->data), nullptr, &error))
            throw failureOf(error);
}

void LibsecretStore::remove(const QString& service, const QString& account)
{
    const auto secrets = connect();
    const Items items = search(secrets.get(), itemKey(service, account), SECRET_SEARCH_ALL);
    for (GList* node = items.get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item))
            throw lockedItem();
        GError* error = nullptr;
        if (!secret_item_delete_sync(item, nullptr, &error))
            throw failureOf(error);
    }
}

QList<SecretStore::Entry> LibsecretStore::entries(const QString& service)
{
    const auto secrets = connect();
    // Attributes and labels only: no secret is loaded and nothing is unlocked.
    const Items items = search(secrets.get(), itemKey(service), SECRET_SEARCH_ALL);
    QList<Entry> found;
    for (GList* node = items.get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        Entry entry;
        entry.service = service;
        entry.label = takeString(secret_item_get_label(item));
        const std::unique_ptr<GHashTable, TableDeleter> table(secret_item_get_attributes(item));
        GHashTableIter iter;
        gpointer key = nullptr, value = nullptr;
        g_hash_table_iter_init(&iter, table.get());
        while (g_hash_table_iter_next(&iter, &key, &value)) {
            const char* name = static_cast<const char*>(key);
            const QString text = QString::fromUtf8(static_cast<const char*>(value));
            if (!std::strcmp(name, accountKey))
                entry.account = text;
            else if (std::strcmp(name, serviceKey) && std::strcmp(name, schemaKey))
                entry.attributes.insert(QString::fromUtf8(name), text);
        }
        found.append(entry);
    }
    return found;
}
