#pragma once

#include "Base/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

template<typename E> std::optional<E> fromString(const QString& raw);

// One remembered copy of the clipboard history.
struct ClipEntry {
    enum class Kind { text, files, image };

    QUuid id;
    Kind kind = Kind::text;
    // The text as copied (untrimmed); the files' absolute paths joined by "\n"; or the image's
    // file name in the image folder, its hash and ".png".
    QString value;
    // SHA-256 in lower-case hex: the de-duplication key.
    QString hash;
    std::optional<QString> app; // the front application's name when the copy was seen
    QDateTime date; // captured, or last put back
    std::optional<bool> pinned; // a stored false means not pinned, as absent does

    // A new entry, never pinned; without a hash, the hash of "<kind>:<value>".
    static ClipEntry make(const QUuid& id, Kind kind, const QString& value,
        const std::optional<QString>& hash, const std::optional<QString>& app,
        const QDateTime& date);
    // SHA-256 of the bytes, in lower-case hex (an image entry's hash).
    static QString digest(const QByteArray& bytes);

    bool isPinned() const { return pinned.value_or(false); }

    // {"id", "kind", "value", "hash", "app", "date", "pinned"}: the id in upper case, the date in
    // UTC to the second; "app" and "pinned" only when present.
    Json toJson() const;
    // Every required key with its type, a known kind and a "…Z" date; nothing otherwise.
    static std::optional<ClipEntry> fromJson(const QJsonValue& value);

    friend bool operator==(const ClipEntry&, const ClipEntry&) = default;
};

QString toString(ClipEntry::Kind kind);
template<> std::optional<ClipEntry::Kind> fromString<ClipEntry::Kind>(const QString& raw);
