#pragma once

#include "Base/Calendar.h"
#include "Base/Json.h"
#include "VunKit/VunApp.h"
#include "VunKit/VunRef.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A family reference the user opened, with where and when.
struct RecentRef {
    VunRef ref;
    std::optional<QString> appName; // a VunApp raw value
    std::optional<QString> title;
    QDateTime at;

    RecentRef(const VunRef& reference, std::optional<VunApp> app, std::optional<QString> name,
        const QDateTime& when);

    // The family app appName names; nothing when it names none.
    std::optional<VunApp> app() const;
    // The link that opens it, in app() or the kind's home app.
    QUrl url() const;

    // {"ref", "title", "at", "app"}; title and app only when present.
    Json toJson() const;
    // Requires "ref" (a valid reference) and "at"; error receives why not.
    static std::optional<RecentRef> fromJson(const QJsonValue& value, QString* error = nullptr);

    friend bool operator==(const RecentRef&, const RecentRef&) = default;
};

// The references opened lately, newest first, in "recent-refs.json". Every call reads the file.
struct RecentRefs {
    QString url; // the file's path

    // Tavio/recent-refs.json in the support folder.
    static RecentRefs standard();

    // Empty for a missing, unreadable or undecodable file.
    QList<RecentRef> load() const;
    // Puts the reference first (older entries of the same reference go, their title is kept
    // when the new one has none) and keeps `keep` entries. A file that cannot be decoded is
    // set aside first under a dated name. Throws MessageFailure.
    void record(const RecentRef& entry, int keep) const;
    // Records the reference an opened link names, keeping 30; never throws.
    void record(
        const QUrl& opening, const std::optional<QString>& title, const QDateTime& at) const;

    // The newest entry of each family app (the kind's home app when none is named), newest
    // first, at most limit of them.
    static QList<RecentRef> resume(const QList<RecentRef>& entries, int limit);
};

// "à l'instant" under a minute (and for the future), else the short French relative wording
// of the largest whole unit: "il y a 5 min", "il y a 2 h", "il y a 3 j"…
QString recentAge(
    const QDateTime& date, const QDateTime& now, const Calendar& calendar = Calendar::current());
