#pragma once

#include <QString>

#include <optional>

// The Zaro terminal, as far as the terminal clock reads it.
namespace Zaro {
// The terminal's desktop id.
inline constexpr char bundleID[] = "dev.zaro.Zaro-Stable";
// The terminal's state database: "dev.zaro.Zaro-Stable/zaro.sqlite" under $XDG_DATA_HOME,
// worked out once on first use.
const QString& stateDB();
// The working folder of the focused pane in the terminal's active tab; nothing when the file is
// missing, locked longer than busyTimeoutMs, of another shape, or names no folder. The file is
// opened read-only for this one query and closed again.
std::optional<QString> frontFolder(const QString& db, int busyTimeoutMs = 200);
} // namespace Zaro
