#include "Notifications/SourcesConfig.h"

#include "Base/BuildSettings.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Base/Json.h"
#include "Base/TavioHome.h"
#include "Notifications/NotificationsLog.h"
#include "Notifications/NtfyAddress.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QString migratedKey = u"noms.ntfy.renamed"_s;

const QSet<QString>& knownTopKeys()
{
    static const QSet<QString> keys { u"hub"_s, u"ntfy"_s, u"googleChat"_s, u"rules"_s, u"apps"_s };
    return keys;
}

const QSet<QString>& knownNtfyKeys()
{
    static const QSet<QString> keys { u"server"_s, u"topics"_s };
    return keys;
}

const QSet<QString>& knownGoogleChatKeys()
{
    static const QSet<QString> keys { u"clientID"_s, u"clientSecret"_s, u"spaces"_s,
        u"pollSeconds"_s };
    return keys;
}

JsonFormat fileFormat()
{
    JsonFormat format;
    format.pretty = true;
    format.sortKeys = true;
    format.spaceBeforeColon = true;
    return format;
}

// Strict reading: the first problem found is the reason the whole file is refused.
class Reader {
public:
    QString reason;

    bool fail(const QString& text)
    {
        if (reason.isEmpty())
            reason = text;
        return false;
    }

    std::optional<QString> string(
        const QJsonObject& object, const QString& key, const QString& where, bool required)
    {
        return field(
            object, key, where, required, JsonRead::string, u"« %1 » doit être un texte"_s);
    }

    std::optional<QStringList> strings(
        const QJsonObject& object, const QString& key, const QString& where, bool required)
    {
        return field(object, key, where, required, JsonRead::strings,
            u"« %1 » doit être une liste de textes"_s);
    }

    std::optional<int> integer(const QJsonObject& object, const QString& key, const QString& where)
    {
        return field(
            object, key, where, false, JsonRead::int32, u"« %1 » doit être un nombre entier"_s);
    }

    std::optional<QJsonObject> object(const QJsonObject& parent, const QString& key)
    {
        const auto read = [](const QJsonValue& value) {
            return value.isObject() ? std::optional(value.toObject()) : std::nullopt;
        };
        return field(parent, key, key, false, read, u"« %1 » doit être un objet"_s);
    }

private:
    // A key read with read; missing or null is absent, and fails only when required. wrongType
    // is the reason for a value that does not read, with where in place of its %1.
    template<class Read>
    auto field(const QJsonObject& object, const QString& key, const QString& where, bool required,
        Read read, const QString& wrongType) -> decltype(read(QJsonValue()))
    {
        const auto value = JsonRead::present(object, key);
        if (!value) {
            if (required)
                fail(u"la clé « %1 » manque"_s.arg(where));
            return std::nullopt;
        }
        auto result = read(*value);
        if (!result)
            fail(wrongType.arg(where));
        return result;
    }
};

Json stringList(const QStringList& list)
{
    Json array = Json::array();
    for (const QString& entry : list)
        array.append(entry);
    return array;
}

Json toJson(const SourcesConfig& config)
{
    Json root = Json::object();
    root.insertIf(u"hub"_s, config.hub);
    if (config.ntfy) {
        Json ntfy = Json::object();
        ntfy.insert(u"server"_s, config.ntfy->server);
        ntfy.insert(u"topics"_s, stringList(config.ntfy->topics));
        root.insert(u"ntfy"_s, ntfy);
    }
    if (config.googleChat) {
        const GoogleChatConfig& chat = *config.googleChat;
        Json object = Json::object();
        object.insert(u"clientID"_s, chat.clientID);
        object.insertIf(u"clientSecret"_s, chat.clientSecret);
        if (chat.spaces)
            object.insert(u"spaces"_s, stringList(*chat.spaces));
        object.insertIf(u"pollSeconds"_s, chat.pollSeconds);
        root.insert(u"googleChat"_s, object);
    }
    if (config.rules) {
        Json rules = Json::array();
        for (const NotificationRule& rule : *config.rules) {
            Json object = Json::object();
            object.insert(u"match"_s, rule.match);
            if (rule.level)
                object.insert(u"level"_s, toInt(*rule.level));
            object.insertIf(u"source"_s, rule.source);
            object.insertIf(u"quietStart"_s, rule.quietStart);
            object.insertIf(u"quietEnd"_s, rule.quietEnd);
            rules.append(object);
        }
        root.insert(u"rules"_s, rules);
    }
    if (config.apps) {
        Json apps = Json::object();
        for (auto it = config.apps->cbegin(); it != config.apps->cend(); ++it)
            apps.insert(it.key(), it.value());
        root.insert(u"apps"_s, apps);
    }
    return root;
}

// Keys of the stored object that this version does not name, so a save does not drop them.
void keepUnknown(Json& target, const QJsonObject& stored, const QSet<QString>& known)
{
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (!known.contains(it.key()))
            target.insert(it.key(), Json::fromQt(it.value()));
    }
}

Json withUnknownKeys(const SourcesConfig& config, const QJsonObject& stored)
{
    Json root = toJson(config);
    keepUnknown(root, stored, knownTopKeys());
    Json::Object merged;
    for (const auto& [key, value] : root.toObject()) {
        Json entry = value;
        if (key == u"ntfy" && stored.value(key).isObject())
            keepUnknown(entry, stored.value(key).toObject(), knownNtfyKeys());
        else if (key == u"googleChat" && stored.value(key).isObject())
            keepUnknown(entry, stored.value(key).toObject(), knownGoogleChatKeys());
        merged.append({ key, entry });
    }
    return Json(merged);
}

FileStore::Store fileOf(const QString& path)
{
    return { path, [](const QByteArray& bytes) -> std::optional<QString> {
                QString reason;
                if (SourcesConfig::decode(bytes, &reason))
                    return std::nullopt;
                return reason;
            } };
}

enum class FileState { Missing, Ok, Unreadable };

struct Loaded {
    FileState state;
    SourcesConfig config;
    QString reason;
};

Loaded read(const QString& path)
{
    const FileStore::Read file = FileStore::read(path);
    if (file.state == FileStore::Read::State::Missing)
        return { FileState::Missing, {}, {} };
    if (file.state == FileStore::Read::State::Unreadable)
        return { FileState::Unreadable, {}, file.reason };
    QString reason;
    auto config = SourcesConfig::decode(file.bytes, &reason);
    if (!config)
        return { FileState::Unreadable, {}, reason };
    return { FileState::Ok, *config, {} };
}

} // namespace

QString SourcesConfig::url()
{
    return TavioHome::file(u"sources.json"_s);
}

SourcesConfig SourcesConfig::defaultConfig()
{
    SourcesConfig config;
    config.rules = QList<NotificationRule> { { .match = u"urgent"_s, .level = Level::interrupt } };
    return config;
}

QByteArray SourcesConfig::encoded() const
{
    return JsonWriter::write(toJson(*this), fileFormat());
}

std::optional<SourcesConfig> SourcesConfig::decode(const QByteArray& bytes, QString* reasonOut)
{
    auto refuse = [reasonOut](const QString& reason) -> std::optional<SourcesConfig> {
        if (reasonOut)
            *reasonOut = reason;
        return std::nullopt;
    };
    QString reason;
    const auto parsed = JsonRead::object(bytes, &reason);
    if (!parsed)
        return refuse(reason);
    const QJsonObject root = *parsed;

    Reader reader;
    SourcesConfig config;
    config.hub = reader.string(root, u"hub"_s, u"hub"_s, false);
    if (const auto ntfy = reader.object(root, u"ntfy"_s)) {
        auto server = reader.string(*ntfy, u"server"_s, u"ntfy.server"_s, true);
        auto topics = reader.strings(*ntfy, u"topics"_s, u"ntfy.topics"_s, true);
        if (server && topics)
            config.ntfy = NtfyConfig { *server, *topics };
    }
    if (const auto chat = reader.object(root, u"googleChat"_s)) {
        auto clientID = reader.string(*chat, u"clientID"_s, u"googleChat.clientID"_s, true);
        GoogleChatConfig value { clientID.value_or(QString()) };
        value.clientSecret
            = reader.string(*chat, u"clientSecret"_s, u"googleChat.clientSecret"_s, false);
        value.spaces = reader.strings(*chat, u"spaces"_s, u"googleChat.spaces"_s, false);
        value.pollSeconds = reader.integer(*chat, u"pollSeconds"_s, u"googleChat.pollSeconds"_s);
        config.googleChat = value;
    }
    if (const auto rulesValue = JsonRead::present(root, u"rules"_s)) {
        if (!rulesValue->isArray())
            return refuse(u"« rules » doit être une liste"_s);
        QList<NotificationRule> rules;
        const QJsonArray array = rulesValue->toArray();
        for (qsizetype i = 0; i < array.size() && reader.reason.isEmpty(); ++i) {
            const QString where = u"rules[%1]"_s.arg(i);
            if (!array.at(i).isObject())
                return refuse(u"« %1 » doit être un objet"_s.arg(where));
            const QJsonObject object = array.at(i).toObject();
            NotificationRule rule;
            rule.match
                = reader.string(object, u"match"_s, where + u".match"_s, true).value_or(QString());
            if (const auto level = JsonRead::present(object, u"level"_s)) {
                const auto number = JsonRead::integer(*level);
                rule.level = number ? levelFromInt(*number) : std::nullopt;
                if (!rule.level)
                    reader.fail(u"« %1.level » doit être un entier de 0 à 3"_s.arg(where));
            }
            rule.source = reader.string(object, u"source"_s, where + u".source"_s, false);
            rule.quietStart = reader.integer(object, u"quietStart"_s, where + u".quietStart"_s);
            rule.quietEnd = reader.integer(object, u"quietEnd"_s, where + u".quietEnd"_s);
            rules.append(rule);
        }
        config.rules = rules;
    }
    if (const auto apps = reader.object(root, u"apps"_s)) {
        QMap<QString, QString> map;
        for (auto it = apps->begin(); it != apps->end(); ++it) {
            if (!it.value().isString()) {
                reader.fail(u"« apps.%1 » doit être un texte"_s.arg(it.key()));
                break;
            }
            map.insert(it.key(), it.value().toString());
        }
        config.apps = map;
    }
    if (!reader.reason.isEmpty())
        return refuse(reader.reason);
    return config;
}

SourcesConfig SourcesConfig::load(const QString& path)
{
    const Loaded loaded = read(path);
    switch (loaded.state) {
    case FileState::Ok:
        return loaded.config;
    case FileState::Unreadable:
        qCWarning(lcNotifications).noquote()
            << u"Tavio: sources.json illisible, configuration vide (%1)"_s.arg(loaded.reason);
        return {};
    case FileState::Missing:
        break;
    }
    const SourcesConfig config = defaultConfig();
    try {
        // Only while still missing: another writer may have made it since the read.
        FileStore::update(fileOf(path), [&](const FileStore::Current& current) {
            return current.state == FileStore::Current::State::Missing
                ? std::optional<QByteArray>(config.encoded())
                : std::nullopt;
        });
    } catch (const Failure& failure) {
        qCWarning(lcNotifications).noquote()
            << u"Tavio: sources.json non créé (%1)"_s.arg(failure.description());
    }
    return config;
}

void SourcesConfig::save(const SourcesConfig& config, const QString& path)
{
    update(path, [&config](SourcesConfig& stored) {
        stored = config;
        return true;
    });
}

void SourcesConfig::update(const QString& path, const std::function<bool(SourcesConfig&)>& change)
{
    FileStore::update(
        fileOf(path), [&](const FileStore::Current& current) -> std::optional<QByteArray> {
            QJsonObject stored;
            SourcesConfig config = defaultConfig();
            if (current.ok()) {
                stored = JsonRead::object(current.bytes).value_or(QJsonObject());
                config = decode(current.bytes).value_or(SourcesConfig {});
            }
            if (!change(config))
                return std::nullopt;
            return JsonWriter::write(withUnknownKeys(config, stored), fileFormat());
        });
}

const QMap<QString, QString>& SourcesConfig::defaultApps()
{
    static const QMap<QString, QString> table = [] {
        const QString mail = QString::fromUtf8(BuildSettings::mailOpsURL);
        const QString hub = QString::fromUtf8(BuildSettings::hubDefaultURL);
        return QMap<QString, QString> {
            { u"zulk"_s, u"Quennel"_s },
            { u"courrix-alerts"_s, mail },
            { u"courrix-events"_s, mail },
            { u"nilo"_s, hub },
            { u"vesko"_s, hub },
            { u"hub"_s, hub },
            { u"orbeline"_s, hub },
            { u"vigilo"_s, hub },
        };
    }();
    return table;
}

std::optional<SourcesConfig::Opener> SourcesConfig::opener(const QString& source) const
{
    QString key = source.toLower();
    if (key == u"ruddo")
        key = u"zulk"_s;
    std::optional<QString> value;
    if (apps && !apps->isEmpty() && apps->contains(key))
        value = apps->value(key);
    else if (defaultApps().contains(key))
        value = defaultApps().value(key);
    if (!value)
        return std::nullopt;
    if (value->toLower().startsWith(u"https://")) {
        const QUrl url(*value, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return std::nullopt;
        return Opener::web(url);
    }
    if (value->contains(u"://"))
        return std::nullopt;
    return Opener::app(*value);
}

std::optional<QString> SourcesConfig::app(const QString& source) const
{
    const auto found = opener(source);
    if (found && found->kind == Opener::Kind::app)
        return found->name;
    return std::nullopt;
}

void SourcesConfig::migrateRenamedNtfy(const QString& path, Defaults& defaults)
{
    if (defaults.boolean(migratedKey).value_or(false))
        return;
    const Loaded loaded = read(path);
    if (loaded.state == FileState::Unreadable) {
        // The file may well name a retired host: try again once it reads.
        qCWarning(lcNotifications).noquote()
            << u"Tavio: migration ntfy remise à plus tard, sources.json illisible (%1)"_s.arg(
                   loaded.reason);
        return;
    }
    if (loaded.state == FileState::Missing)
        load(path); // writes the default configuration
    try {
        update(path, [&defaults](SourcesConfig& config) {
            if (!config.ntfy)
                return false;
            const QString renamed = Ntfy::renamed(config.ntfy->server);
            if (renamed == config.ntfy->server)
                return false;
            Ntfy::cursorKey(config.ntfy->server, defaults);
            config.ntfy->server = renamed;
            return true;
        });
    } catch (const Failure& failure) {
        qCWarning(lcNotifications).noquote()
            << u"Tavio: migration ntfy non enregistrée (%1)"_s.arg(failure.description());
        return;
    }
    defaults.set(migratedKey, true);
}
