#include "Tavio/Onboarding/Onboarding.h"

#include <QStringList>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Onboarding {

QString firstName(const QString& full, const QString& shortName)
{
    const QStringList pieces = full.split(u' ', Qt::SkipEmptyParts);
    if (!pieces.isEmpty() && !pieces.constFirst().isEmpty())
        return pieces.constFirst();
    // Each word's first letter up, the rest down.
    QString capitalized = shortName.toLower();
    bool wordStart = true;
    for (QChar& c : capitalized) {
        if (wordStart && c.isLetterOrNumber())
            c = c.toUpper();
        wordStart = !c.isLetterOrNumber();
    }
    return capitalized;
}

QString accountFirstName()
{
    const passwd* entry = ::getpwuid(::getuid());
    if (!entry)
        return firstName(QString(), qEnvironmentVariable("USER"));
    // The GECOS field's first part is the full name; rooms and telephones follow after commas.
    const QString gecos = QString::fromLocal8Bit(entry->pw_gecos ? entry->pw_gecos : "");
    return firstName(gecos.section(u',', 0, 0), QString::fromLocal8Bit(entry->pw_name));
}

} // namespace Onboarding
