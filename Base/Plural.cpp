#include "Base/Plural.h"

QString plural(qint64 count, const QString& singular, const QString& pluralWording)
{
    if (count == 1)
        return QStringLiteral("1 ") + singular;
    return QString::number(count) + u' ' + pluralWording;
}
