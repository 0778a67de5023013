#pragma once

#include <QString>

// A count with its French wording: "1 ticket", else the count, a space and the plural wording
// ("0 tickets", "-2 tickets").
QString plural(qint64 count, const QString& singular, const QString& pluralWording);
