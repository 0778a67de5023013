#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Strict ISO 8601 date-times as the files use them: "2026-03-14T09:05:00Z".
namespace Iso8601 {
// UTC, whole seconds, "Z".
QString format(const QDateTime& instant);
// Accepts "YYYY-MM-DDTHH:MM:SSZ" and "YYYY-MM-DDTHH:MM:SS±HH:MM"; refuses fractional seconds,
// a missing zone, a space for the "T", out-of-range fields and anything around the text.
std::optional<QDateTime> parse(const QString& text);
// As parse, but also accepts a fraction of a second (".123"), kept to the millisecond.
std::optional<QDateTime> parseWithFraction(const QString& text);
} // namespace Iso8601
