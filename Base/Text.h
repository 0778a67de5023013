#pragma once

#include <QString>

// Text measured in user-perceived characters (grapheme clusters), not UTF-16 units.
namespace Text {
qsizetype length(const QString& text);
// The first n characters (all of them when there are fewer).
QString prefix(const QString& text, qsizetype n);
// The text without its first n characters (empty when there are fewer).
QString dropFirst(const QString& text, qsizetype n);
// The last n characters.
QString suffix(const QString& text, qsizetype n);
// Trims white space and line breaks (Unicode) from both ends.
QString trimmed(const QString& text);
} // namespace Text
