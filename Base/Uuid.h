#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace Uuid {
// A new random UUID in upper case, without braces: "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
QString make();
// The upper-case text form of a UUID.
QString text(const QUuid& uuid);
// Parses the 36-character form, either case; nothing for anything else.
std::optional<QUuid> parse(const QString& text);
} // namespace Uuid
