#pragma once

#include <QString>
#include <QStringList>

// French-aware folding: canonical decomposition, combining marks dropped, lower case.
// Spaces and punctuation stay. Used wherever user text is compared.
QString fold(const QString& text);

// True when every term occurs in fold(text) as a plain substring. Terms are used as given
// (callers pass already folded terms); an empty list matches everything.
bool matches(const QString& text, const QStringList& terms);
