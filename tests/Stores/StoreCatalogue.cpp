#include "Stores/StoreCatalogue.h"

#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Base/Json.h"
#include "Launch/ClipStore.h"
#include "Launch/PinnedLinks.h"
#include "Launch/RecentRefs.h"
#include "Launch/Reminder.h"
#include "MCP/MCPLog.h"
#include "MCP/MCPRules.h"
#include "Notifications/Inbox.h"
#include "Notifications/SourcesConfig.h"
#include "Time/Category.h"
#include "Time/SessionStore.h"
#include "Time/ThemeStore.h"
#include "Tools/ScriptRunLog.h"
#include "Tools/TavioSetup.h"
#include "Tools/ToolsEnv.h"
#include "Tools/UsageJournal.h"
#include "VunLinks/LinkStore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUuid>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QDateTime now()
{
    const QDateTime time = QDateTime::currentDateTimeUtc();
    return time.addMSecs(-time.time().msec());
}

QuickLink link(const QString& mark)
{
    return { mark, u"https://liens.example/"_s + mark, std::nullopt };
}

// The entries of a JSON array file, each read by `read`; nothing when any does not read.
template<class T, class Read>
std::optional<QStringList> arrayMarks(
    const QString& path, Read read, const std::function<QString(const T&)>& markOf)
{
    const FileStore::Read file = FileStore::read(path);
    if (!file.ok())
        return std::nullopt;
    const std::optional<QJsonArray> array = JsonRead::array(file.bytes);
    if (!array)
        return std::nullopt;
    QStringList marks;
    for (const QJsonValue& value : *array) {
        const std::optional<T> entry = read(value);
        if (!entry)
            return std::nullopt;
        marks.append(markOf(*entry));
    }
    return marks;
}

std::optional<QByteArray> bytesOf(const QString& path)
{
    const FileStore::Read file = FileStore::read(path);
    return file.ok() ? std::optional(file.bytes) : std::nullopt;
}

// One store of the user defaults per file for the life of the writer, as a program holds it.
Defaults& defaultsAt(const QString& path)
{
    static std::map<QString, std::unique_ptr<Defaults>> stores;
    std::unique_ptr<Defaults>& store = stores[path];
    if (!store)
        store = std::make_unique<Defaults>(path);
    return *store;
}

QList<StoreKind> catalogue()
{
    QList<StoreKind> kinds;

    kinds.append({ u"sessions.json"_s, false, true,
        [](const QString& path, const QString& mark) {
            Session session(now(), mark);
            session.end = session.start.addSecs(60);
            SessionStore(path).append(session);
        },
        [](const QString& path) -> std::optional<QStringList> {
            try {
                QStringList marks;
                for (const Session& session : SessionStore(path).loadAll())
                    marks.append(session.name.value_or(QString()));
                return marks;
            } catch (const Failure&) {
                return std::nullopt;
            }
        },
        "{\"start\": \"2026-01-05T09:00:00Z\"}" });

    kinds.append({ u"reminders.json"_s, false, true,
        [](const QString& path, const QString& mark) {
            ReminderStore { path }.update(now(), [&](QList<Reminder>& reminders) {
                reminders.append(
                    { QUuid::createUuid(), mark, now().addDays(1), now(), false, std::nullopt });
            });
        },
        [](const QString& path) -> std::optional<QStringList> {
            try {
                QStringList marks;
                for (const Reminder& reminder : ReminderStore { path }.load())
                    marks.append(reminder.text);
                return marks;
            } catch (const Failure&) {
                return std::nullopt;
            }
        },
        "{\"text\": \"marque\"}" });

    kinds.append({ u"links.json"_s, false, true,
        [](const QString& path, const QString& mark) { LinkStore(path).merge({ link(mark) }); },
        [](const QString& path) -> std::optional<QStringList> {
            try {
                QStringList marks;
                for (const QuickLink& stored : LinkStore(path).loadStrict())
                    marks.append(stored.name);
                return marks;
            } catch (const Failure&) {
                return std::nullopt;
            }
        },
        "{\"name\": \"marque\", \"url\": \"https://liens.example/\"}" });

    kinds.append({ u"pinned-links.json"_s, false, true,
        [](const QString& path, const QString& mark) { PinnedLinks { path }.toggle(link(mark)); },
        [](const QString& path) {
            return arrayMarks<QuickLink>(
                path, &QuickLink::fromJson, [](const QuickLink& pinned) { return pinned.name; });
        },
        "{\"name\": \"marque\"}" });

    kinds.append({ u"recent-refs.json"_s, true, true,
        [](const QString& path, const QString& mark) {
            RecentRefs { path }.record(
                RecentRef(*VunRef::make(VunRef::Kind::note, mark), std::nullopt, mark, now()),
                1'000'000);
        },
        [](const QString& path) {
            return arrayMarks<RecentRef>(
                path, [](const QJsonValue& value) { return RecentRef::fromJson(value); },
                [](const RecentRef& entry) { return entry.title.value_or(QString()); });
        },
        "{\"ref\": \"vun:note/N1\"}" });

    kinds.append({ u"sources.json"_s, false, true,
        [](const QString& path, const QString& mark) {
            SourcesConfig::update(path, [&](SourcesConfig& config) {
                QList<NotificationRule> rules = config.rules.value_or(QList<NotificationRule>());
                rules.append({ .match = mark, .level = Level::glance });
                config.rules = rules;
                return true;
            });
        },
        [](const QString& path) -> std::optional<QStringList> {
            const std::optional<QByteArray> bytes = bytesOf(path);
            const std::optional<SourcesConfig> config
                = bytes ? SourcesConfig::decode(*bytes) : std::nullopt;
            if (!config)
                return std::nullopt;
            QStringList marks;
            for (const NotificationRule& rule : config->rules.value_or(QList<NotificationRule>()))
                marks.append(rule.match);
            return marks;
        },
        "[{\"match\": \"marque\"}]" });

    kinds.append({ u"defaults.json"_s, true, true,
        [](const QString& path, const QString& mark) { defaultsAt(path).set(mark, mark); },
        [](const QString& path) -> std::optional<QStringList> {
            const std::optional<QByteArray> bytes = bytesOf(path);
            const std::optional<QJsonObject> root = bytes ? JsonRead::object(*bytes) : std::nullopt;
            if (!root)
                return std::nullopt;
            return root->keys();
        },
        "[{\"string\": \"marque\"}]" });

    kinds.append({ u"mcp-rules.json"_s, true, true,
        [](const QString& path, const QString& mark) {
            const auto allow = [&mark](MCPRules& rules) {
                rules.clients[u"claude-code"_s].tools.insert(mark, MCPDecision::allow);
                return true;
            };
            // As the connector does: an allowance leaves rules that do not decode alone, and
            // the pane's edits save the rules in memory over them.
            if (!MCPRules::update(path, allow)) {
                MCPRules rules = MCPRules::load(path);
                allow(rules);
                rules.save(path);
            }
        },
        [](const QString& path) -> std::optional<QStringList> {
            const std::optional<QByteArray> bytes = bytesOf(path);
            const std::optional<MCPRules> rules = bytes ? MCPRules::decode(*bytes) : std::nullopt;
            if (!rules)
                return std::nullopt;
            return rules->clients.value(u"claude-code"_s).tools.keys();
        },
        "[\"claude-code\"]" });

    kinds.append({ u"script-runs.json"_s, true, true,
        [](const QString& path, const QString& mark) {
            ScriptRunLog(path).append(
                ScriptRun::make(mark, u"/bin/true"_s, now(), now(), 0, { u"sortie"_s }), 1'000'000);
        },
        [](const QString& path) {
            return arrayMarks<ScriptRun>(
                path, &ScriptRun::fromJson, [](const ScriptRun& run) { return run.title; });
        },
        "{\"title\": \"marque\"}" });

    kinds.append({ u"usage.json"_s, true, true,
        [](const QString& path, const QString& mark) {
            UsageJournal::update(
                path, [&](UsageJournal& journal) { journal.openedFromTavio(mark, now()); });
        },
        [](const QString& path) -> std::optional<QStringList> {
            // The journal reads a damaged file as empty: its shape is checked first.
            const std::optional<QByteArray> bytes = bytesOf(path);
            const std::optional<QJsonObject> root = bytes ? JsonRead::object(*bytes) : std::nullopt;
            if (!root || !root->value(u"days"_s).isObject())
                return std::nullopt;
            const UsageJournal journal = UsageJournal::load(path);
            if (journal.days.size() != root->value(u"days"_s).toObject().size())
                return std::nullopt;
            QStringList marks;
            for (const UsageJournal::Day& day : journal.days)
                marks += day.fromTavio.keys();
            return marks;
        },
        "[\"days\"]" });

    kinds.append({ u"mcp-log.jsonl"_s, false, true,
        [](const QString& path, const QString& mark) {
            const MCPLogStore log(path);
            log.append({ now(), u"test"_s, mark, u"allow"_s, true, 1, std::nullopt });
            // Trims race the other writer's appends; they keep more than both writers add.
            if (mark.endsWith(u'0'))
                log.trim(600);
        },
        [](const QString& path) -> std::optional<QStringList> {
            const std::optional<QByteArray> bytes = bytesOf(path);
            if (!bytes)
                return std::nullopt;
            QStringList marks;
            for (const QByteArray& line : bytes->split('\n')) {
                if (line.isEmpty())
                    continue;
                const std::optional<MCPLogEntry> entry = MCPLogEntry::fromJsonLine(line);
                if (!entry)
                    return std::nullopt;
                marks.append(entry->tool);
            }
            return marks;
        },
        {} });

    kinds.append({ u"inbox.json"_s, true, false,
        [](const QString& path, const QString& mark) {
            Inbox inbox = Inbox::load(path);
            inbox.add({ .id = mark,
                          .source = u"test"_s,
                          .title = mark,
                          .body = u"corps"_s,
                          .level = Level::glance,
                          .date = now() },
                {}, false, 12);
            inbox.save(path);
        },
        [](const QString& path) -> std::optional<QStringList> {
            const std::optional<QByteArray> bytes = bytesOf(path);
            const std::optional<Inbox> inbox = bytes ? Inbox::decode(*bytes) : std::nullopt;
            if (!inbox)
                return std::nullopt;
            QStringList marks;
            for (const TavioNotification& item : inbox->items)
                marks.append(item.title);
            return marks;
        },
        "[{\"items\": []}]" });

    kinds.append({ u"clipboard.json"_s, true, false,
        [](const QString& path, const QString& mark) {
            const ClipStore store { path };
            QList<ClipEntry> entries = store.load();
            entries.append(ClipEntry::make(QUuid::createUuid(), ClipEntry::Kind::text, mark,
                std::nullopt, std::nullopt, now()));
            store.save(entries);
        },
        [](const QString& path) {
            return arrayMarks<ClipEntry>(
                path, &ClipEntry::fromJson, [](const ClipEntry& entry) { return entry.value; });
        },
        "{\"value\": \"marque\"}" });

    kinds.append({ u"themes.json"_s, false, false,
        [](const QString& path, const QString& mark) {
            const ThemeStore store(path);
            QList<ThemeRule> themes = store.load();
            themes.append({ mark, { mark.toLower() } });
            store.save(themes);
        },
        [](const QString& path) -> std::optional<QStringList> {
            try {
                QStringList marks;
                for (const ThemeRule& theme : ThemeStore(path).loadStrict())
                    marks.append(theme.name);
                return marks;
            } catch (const Failure&) {
                return std::nullopt;
            }
        },
        "{\"name\": \"marque\"}" });

    kinds.append({ u"setup.json"_s, true, false,
        [](const QString& path, const QString& mark) {
            TavioSetup setup = TavioSetup::load(path);
            QList<QuickLink> links = setup.links.value_or(QList<QuickLink>());
            links.append(link(mark));
            setup.links = links;
            setup.save(path);
        },
        [](const QString& path) -> std::optional<QStringList> {
            // The copy reads a damaged file as empty: its shape is checked first.
            const std::optional<QByteArray> bytes = bytesOf(path);
            const std::optional<QJsonObject> root = bytes ? JsonRead::object(*bytes) : std::nullopt;
            const TavioSetup setup = TavioSetup::load(path);
            if (!root || !setup.links)
                return std::nullopt;
            QStringList marks;
            for (const QuickLink& given : *setup.links)
                marks.append(given.name);
            return marks;
        },
        "[{\"links\": []}]" });

    kinds.append({ u"outils.env"_s, false, false,
        [](const QString& path, const QString& mark) {
            ToolsEnv env = ToolsEnv::load(path);
            env.text += mark + u"=1\n"_s;
            env.save(path);
        },
        [](const QString& path) -> std::optional<QStringList> {
            const std::optional<QByteArray> bytes = bytesOf(path);
            if (!bytes)
                return std::nullopt;
            QStringDecoder decoder(QStringDecoder::Utf8);
            const QString text = decoder.decode(*bytes);
            if (decoder.hasError())
                return std::nullopt;
            QStringList marks;
            for (const auto& [name, value] : ToolsEnv { text }.values(u"/home"_s))
                marks.append(name);
            return marks;
        },
        {} });

    return kinds;
}

} // namespace

namespace StoreCatalogue {

const QList<StoreKind>& all()
{
    static const QList<StoreKind> kinds = catalogue();
    return kinds;
}

const StoreKind* find(const QString& name)
{
    for (const StoreKind& kind : all())
        if (kind.name == name)
            return &kind;
    return nullptr;
}

QString mark(int writer, int n)
{
    return u"W%1_%2"_s.arg(writer).arg(n);
}

} // namespace StoreCatalogue
