#include "Time/WorkBlock.h"

#include "Base/Fold.h"
#include "Base/Iso8601.h"
#include "Base/Json.h"
#include "Time/Category.h"
#include "Time/HubJson.h"
#include "Time/Session.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double maxSeconds = 100.0 * 366 * 86400;

qint64 roundedSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    return std::llround(std::clamp(seconds, -maxSeconds, maxSeconds));
}

std::optional<QDateTime> date(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? Iso8601::parse(value.toString()) : std::nullopt;
}

QString blockKey(const WorkBlock& block)
{
    return block.theme.value_or(block.app);
}

// A window's name for display: its document, else its cleaned title.
std::optional<QString> windowOf(const Segment& segment)
{
    if (segment.document)
        return segment.document;
    if (segment.title)
        return cleanTitle(*segment.title, segment.app);
    return std::nullopt;
}

QList<WorkTarget> targetsIn(const QJsonObject& reply, const QString& member, bool steps)
{
    QList<WorkTarget> targets;
    const QJsonValue items = reply.value(member).toObject().value(u"items"_s);
    if (!items.isArray())
        return targets;
    for (const QJsonValue& item : items.toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject object = item.toObject();
        const QJsonValue title = object.value(u"title"_s);
        const auto id = JsonRead::integerOrText(object.value(u"id"_s));
        if (!title.isString() || !id)
            continue;
        WorkTarget target;
        target.title = title.toString();
        if (steps) {
            const auto mission = JsonRead::integerOrText(object.value(u"mission_id"_s));
            if (!mission)
                continue;
            target.missionID = *mission;
            target.stepID = *id;
            target.subtitle = JsonRead::string(object.value(u"mission_title"_s));
        } else {
            target.missionID = *id;
            target.subtitle = JsonRead::string(object.value(u"company_name"_s));
        }
        targets.append(target);
    }
    return targets;
}

} // namespace

Json WorkBlock::toJson() const
{
    Json json = Json::object();
    json.insert(u"clientID"_s, clientID);
    json.insert(u"start"_s, Iso8601::format(start));
    json.insert(u"end"_s, Iso8601::format(end));
    json.insert(u"seconds"_s, seconds);
    json.insertIf(u"theme"_s, theme);
    json.insert(u"app"_s, app);
    json.insertIf(u"window"_s, window);
    json.insertIf(u"missionID"_s, missionID);
    json.insertIf(u"stepID"_s, stepID);
    return json;
}

std::optional<WorkBlock> WorkBlock::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue clientID = object.value(u"clientID"_s);
    const QJsonValue app = object.value(u"app"_s);
    const auto start = date(object, u"start"_s);
    const auto end = date(object, u"end"_s);
    const auto seconds = JsonRead::number(object.value(u"seconds"_s));
    // Beyond a century of work the number is no duration, and would not round to an integer.
    if (!clientID.isString() || !app.isString() || !start || !end || !seconds || *seconds < 0
        || *seconds > maxSeconds)
        return std::nullopt;
    WorkBlock block { clientID.toString(), *start, *end, *seconds,
        JsonRead::string(object.value(u"theme"_s)), app.toString(),
        JsonRead::string(object.value(u"window"_s)), std::nullopt, std::nullopt };
    if (!JsonRead::optional(object, u"missionID"_s, block.missionID, JsonRead::integer)
        || !JsonRead::optional(object, u"stepID"_s, block.stepID, JsonRead::integer))
        return std::nullopt;
    return block;
}

Json WorkTarget::toJson() const
{
    Json json = Json::object();
    json.insert(u"missionID"_s, missionID);
    json.insertIf(u"stepID"_s, stepID);
    json.insert(u"title"_s, title);
    json.insertIf(u"subtitle"_s, subtitle);
    return json;
}

std::optional<WorkTarget> WorkTarget::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto mission = JsonRead::integer(object.value(u"missionID"_s));
    const QJsonValue title = object.value(u"title"_s);
    if (!mission || !title.isString())
        return std::nullopt;
    WorkTarget target { *mission, std::nullopt, title.toString(),
        JsonRead::string(object.value(u"subtitle"_s)) };
    if (!JsonRead::optional(object, u"stepID"_s, target.stepID, JsonRead::integer))
        return std::nullopt;
    return target;
}

size_t qHash(const WorkTarget& target, size_t seed)
{
    return qHashMulti(seed, target.missionID, target.stepID.value_or(-1), target.stepID.has_value(),
        target.title, target.subtitle.value_or(QString()), target.subtitle.has_value());
}

QList<WorkBlock> Session::workBlocks(const QList<ThemeRule>& rules, double minSeconds) const
{
    const ThemeMatcher matcher(rules);
    QList<WorkBlock> joined;
    joined.reserve(segments.size());
    for (const Segment& segment : segments) {
        const std::optional<QString> segmentTheme = matcher.theme(segment);
        const QString key = segmentTheme.value_or(segment.app);
        if (!joined.isEmpty() && blockKey(joined.last()) == key
            && joined.last().end.msecsTo(segment.start) < 120'000) {
            joined.last().end = segment.end;
            joined.last().seconds += segment.duration();
            continue;
        }
        joined.append(WorkBlock { QString(), segment.start, segment.end, segment.duration(),
            segmentTheme, segment.app, windowOf(segment), std::nullopt, std::nullopt });
    }

    // Kept blocks are moved out; the others stay for the fallback, which runs only when none is
    // kept.
    QList<WorkBlock> result;
    for (WorkBlock& block : joined)
        if (block.seconds >= minSeconds)
            result.append(std::move(block));

    if (result.isEmpty() && !joined.isEmpty()) {
        double total = 0;
        QHash<QString, double> perKey;
        QList<QString> keyOrder;
        for (const WorkBlock& block : joined) {
            total += block.seconds;
            const QString key = blockKey(block);
            if (!perKey.contains(key))
                keyOrder.append(key);
            perKey[key] += block.seconds;
        }
        if (total >= minSeconds) {
            QString best = keyOrder.first();
            for (const QString& key : keyOrder)
                if (perKey.value(key) > perKey.value(best))
                    best = key;
            const auto first = std::find_if(joined.cbegin(), joined.cend(),
                [&best](const WorkBlock& block) { return blockKey(block) == best; });
            result.append(WorkBlock { QString(), joined.first().start, joined.last().end, total,
                first->theme, first->app, std::nullopt, std::nullopt, std::nullopt });
        }
    }

    const QString prefix = u"tavio-"_s + QString::number(start.toSecsSinceEpoch()) + u'-';
    for (qsizetype i = 0; i < result.size(); ++i)
        result[i].clientID = prefix + QString::number(i);
    return result;
}

std::optional<WorkTarget> suggestTarget(
    const WorkBlock& block, const QList<WorkTarget>& targets, const QList<ThemeRule>& rules)
{
    if (!block.theme)
        return std::nullopt;
    QStringList words { *block.theme };
    for (const ThemeRule& rule : rules)
        if (rule.name == *block.theme) {
            words += rule.keywords;
            break;
        }
    QStringList folded;
    for (const QString& word : words)
        if (const QString f = fold(word); f.size() > 2)
            folded.append(f);
    if (folded.isEmpty())
        return std::nullopt;

    QList<WorkTarget> ordered;
    for (const WorkTarget& target : targets)
        if (target.stepID)
            ordered.append(target);
    for (const WorkTarget& target : targets)
        if (!target.stepID)
            ordered.append(target);
    for (const WorkTarget& target : ordered) {
        const QString text = fold(target.title + u' ' + target.subtitle.value_or(QString()));
        for (const QString& word : folded)
            if (text.contains(word))
                return target;
    }
    return std::nullopt;
}

QString offsetDateTime(const QDateTime& instant, const QTimeZone& zone)
{
    const QDateTime local = instant.toTimeZone(zone);
    const int offset = local.offsetFromUtc();
    QString text = local.toString(u"yyyy-MM-dd'T'HH:mm:ss"_s);
    if (offset == 0)
        return text + u'Z';
    const int minutes = std::abs(offset) / 60;
    return text
        + QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

Json timePayload(const QList<WorkBlock>& blocks, const QTimeZone& zone)
{
    Json list = Json::array();
    for (const WorkBlock& block : blocks) {
        if (!block.missionID)
            continue;
        Json entry = Json::object();
        entry.insert(u"client_id"_s, block.clientID);
        entry.insert(u"start"_s, offsetDateTime(block.start, zone));
        entry.insert(u"end"_s, offsetDateTime(block.end, zone));
        entry.insert(u"seconds"_s, roundedSeconds(block.seconds));
        entry.insert(u"mission_id"_s, *block.missionID);
        entry.insert(u"app"_s, block.app);
        entry.insertIf(u"step_id"_s, block.stepID);
        entry.insertIf(u"window"_s, block.window);
        entry.insertIf(u"title"_s, block.window);
        entry.insertIf(u"theme"_s, block.theme);
        list.append(entry);
    }
    Json payload = Json::object();
    payload.insert(u"blocks"_s, list);
    return payload;
}

QList<WorkTarget> parseWorkHome(const QByteArray& reply)
{
    const auto object = HubJson::unwrapped(reply);
    if (!object)
        return {};
    return targetsIn(*object, u"tasks"_s, true) + targetsIn(*object, u"projects"_s, false);
}
