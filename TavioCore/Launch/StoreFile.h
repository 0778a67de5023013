#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include <optional>

// What the launcher's small JSON list stores share.
namespace StoreFile {

// The bytes as a JSON array; nothing otherwise, with the reason in French.
std::optional<QJsonArray> array(const QByteArray& bytes, QString* reason);

// Renames a file that cannot be used to "<path>.illisible" (or ".illisible-2", "-3"…, never
// over another file), so that a new list can be written without losing the old bytes.
// Throws MessageFailure in French when it cannot.
void moveAside(const QString& path);

} // namespace StoreFile
