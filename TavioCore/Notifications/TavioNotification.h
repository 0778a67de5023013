#pragma once

#include "Base/Json.h"
#include "VunKit/VunRef.h"

#include <QDateTime>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// How loudly a notification arrives; ordered from quietest to loudest.
enum class Level { muted = 0, dot = 1, glance = 2, interrupt = 3 };

// Nothing outside 0 to 3.
std::optional<Level> levelFromInt(qint64 value);
constexpr int toInt(Level level)
{
    return int(level);
}
QList<Level> allLevels();

// The prefixes that name the producer of a notification id.
namespace NotificationIds {
inline constexpr QLatin1String ntfy("ntfy:");
inline constexpr QLatin1String gchat("gchat:");
inline constexpr QLatin1String tavio("tavio:");
// Glances that are shown but never filed, followed by the seconds since 1970.
inline constexpr QLatin1String concentration("tavio:concentration-");
inline constexpr QLatin1String dayend("tavio:dayend-");
inline constexpr QLatin1String morning("tavio:morning-");
inline constexpr QLatin1String money("tavio:money-");
inline constexpr QLatin1String call("tavio:call-");
inline constexpr QLatin1String fold("fold:");
inline constexpr QLatin1String mcp("mcp:");
inline constexpr QLatin1String rappel("rappel:");
inline constexpr QLatin1String odrinRappel("odrin-rappel:");
inline constexpr QLatin1String test("test:");
} // namespace NotificationIds

// One notification, whatever produced it. Build it with designated initialisers; the required
// fields have no default so that leaving one out is a compiler warning.
struct TavioNotification {
    QString id;
    QString source;
    std::optional<QString> sender = std::nullopt;
    QString title;
    QString body;
    Level level;
    std::optional<QUrl> url = std::nullopt;
    QDateTime date;
    std::optional<VunRef> ref = std::nullopt;
    std::optional<QStringList> tags = std::nullopt;
    std::optional<QString> revision = std::nullopt;

    // The value of the first "key:value" tag with this exact key; entries without a colon are
    // skipped and the value may be empty.
    std::optional<QString> tag(const QString& key) const;
    // The "ev" tag, with the agent runner's old "ruddo-" prefix read as "zulk-".
    std::optional<QString> event() const;

    // Keys in field order; absent optionals are left out, never written as null.
    Json toJson() const;
    // error receives the reason when the value is no valid record.
    static std::optional<TavioNotification> fromJson(
        const QJsonValue& value, QString* error = nullptr);

    bool operator==(const TavioNotification& other) const = default;
};
