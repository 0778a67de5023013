#pragma once

#include "VunKit/VunApp.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

class QNetworkAccessManager;

// Update feeds, downloads and install state of the family's applications.
namespace FamilyUpdates {
// The update feed base and the release download base, on the maker's hosts, ending with "/".
QUrl feedBase();
QUrl downloadBase();
// The fetch of a feed gives up after this long.
inline constexpr int fetchTimeoutMs = 15000;
} // namespace FamilyUpdates

// <feed base><raw name>/appcast.xml
QUrl appcastURL(VunApp app, const QUrl& base = FamilyUpdates::feedBase());
// <download base><raw name>/<Raw name>.zip
QUrl downloadURL(VunApp app, const QUrl& base = FamilyUpdates::downloadBase());
// The Boolean key of an application's settings that says it takes "<scheme>://update".
QString updateRouteKey();
// True only when the settings hold a Boolean true under the update-route key.
bool declaresUpdateRoute(const std::optional<QVariantMap>& info);

// The highest version a feed names, as the text of a "sparkle:shortVersionString" element or the
// value of such an attribute; of equal versions the first. A feed that breaks off keeps the
// versions read before the break.
std::optional<QString> latestVersion(const QByteArray& appcast);
// Texts with numeric ordering: runs of digits by value, other characters literally, and a
// leading part of a text before the text.
bool isOlder(const QString& a, const QString& b);

enum class FamilyAppState { notInstalled, upToDate, updateAvailable, unknown };
QString toString(FamilyAppState state);
template<typename E> std::optional<E> fromString(const QString& raw);
template<> std::optional<FamilyAppState> fromString<FamilyAppState>(const QString& text);
FamilyAppState familyAppState(
    const std::optional<QString>& installed, const std::optional<QString>& latest);

// What the button of a family application does.
struct FamilyAction {
    enum class Kind { openURL, browse, checkHere, openApp };
    Kind kind = Kind::openApp;
    QUrl url; // openURL and browse only

    static FamilyAction openURL(const QUrl& url) { return { Kind::openURL, url }; }
    static FamilyAction browse(const QUrl& url) { return { Kind::browse, url }; }
    static FamilyAction checkHere() { return { Kind::checkHere, {} }; }
    static FamilyAction openApp() { return { Kind::openApp, {} }; }

    bool operator==(const FamilyAction&) const = default;
};
QString toString(FamilyAction::Kind kind);

FamilyAction familyAction(VunApp app, FamilyAppState state, const QSet<VunApp>& updateRoute);

// The latest version from the application's feed; nothing for a status other than 200, no
// answer within the time-out, or a feed without a version. It never throws. It runs on the
// thread of the network manager the caller passes.
QCoro::Task<std::optional<QString>> fetchLatestVersion(VunApp app, QNetworkAccessManager& network,
    QUrl base = FamilyUpdates::feedBase(), int timeoutMs = FamilyUpdates::fetchTimeoutMs);
