#include "Family/FamilyAnswer.h"

#include "VunKit/VunLink.h"

QString plural(qint64 count, const QString& singular, const QString& pluralWording)
{
    if (count == 1)
        return QStringLiteral("1 ") + singular;
    return QString::number(count) + u' ' + pluralWording;
}

std::optional<QUrl> FamilyButton::url() const
{
    if (ref)
        return VunLink::url(*ref, app);
    return link;
}

size_t qHash(const FamilyButton& button, size_t seed)
{
    return qHashMulti(seed, button.title, int(button.app),
        button.ref ? button.ref->description() : QString(),
        button.link ? button.link->toString() : QString(),
        button.relance ? qHash(*button.relance) : size_t(0), button.relance.has_value());
}
