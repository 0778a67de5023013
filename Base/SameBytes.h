#pragma once

#include <QByteArrayView>

// Whether two secrets (tokens, one-time states) are equal, in a time that depends only on the
// expected one's length, never on where the first difference lies.
bool sameBytes(QByteArrayView expected, QByteArrayView given);
