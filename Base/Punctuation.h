#pragma once

#include <QString>

// The text without the white space, line breaks and punctuation at either end (Unicode
// classes, by code point).
QString trimSpaceAndPunctuation(const QString& text);
