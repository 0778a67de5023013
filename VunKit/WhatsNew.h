#pragma once

#include "Base/Defaults.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One version's entry of the changelog.
struct ChangelogEntry {
    QString version;
    std::optional<QString> title;
    // The entry's points, cleaned of backquotes and Markdown links; "**" kept for emphasis.
    QStringList bullets;

    bool operator==(const ChangelogEntry& other) const = default;
};

// Reading the changelog and deciding what a user has not seen yet.
namespace WhatsNew {
inline const QString lastSeenKey = QStringLiteral("VunWhatsNewLastSeenVersion");

// A piece of text, shown strongly emphasised or plain.
struct Run {
    QString text;
    bool strong = false;
    bool operator==(const Run& other) const = default;
};

// Entries in file order: "## " headers holding a dotted version (title after " — "), bullets
// "- " or "* ", indented lines continuing the last bullet; everything else is ignored.
QList<ChangelogEntry> parse(const QString& changelog);
// Numeric comparison of dotted versions; a part that is no integer counts as 0.
bool isNewer(const QString& a, const QString& b);
QList<ChangelogEntry> entries(const QString& changelog, const QString& newerThan);
// The entries to show for this launch, and records current as the last seen version.
// domainFile is the persistent file of the application's defaults: with no last seen version,
// every entry is pending when that file holds any setting (an existing user), none otherwise.
QList<ChangelogEntry> pending(const QString& current, const QString& changelog, Defaults& defaults,
    const std::optional<QString>& domainFile);
// The text split at "**": odd parts are strong.
QList<Run> styled(const QString& text);
} // namespace WhatsNew
