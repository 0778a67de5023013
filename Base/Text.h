#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Text measured in user-perceived characters (grapheme clusters), not UTF-16 units.
namespace Text {
// True when each UTF-16 unit of the text is a character of its own, as the grapheme rules
// count them: no surrogate, mark, joiner, Hangul jamo, prepended sign or CR. Most texts, €
// and ™ included, are; they need no segmentation.
bool oneUnitEach(QStringView text);
// The character starts, then the text's end; empty when each unit is one character.
QList<qsizetype> bounds(const QString& text);
qsizetype length(const QString& text);
// The first n characters (all of them when there are fewer).
QString prefix(const QString& text, qsizetype n);
// The text without its first n characters (empty when there are fewer).
QString dropFirst(const QString& text, qsizetype n);
// The last n characters.
QString suffix(const QString& text, qsizetype n);
// Trims white space and line breaks (Unicode) from both ends.
QString trimmed(const QString& text);
// A line break as Unicode has them: LF, VT, FF, CR, NEL, LS and PS.
bool isLineBreak(QChar c);
} // namespace Text
