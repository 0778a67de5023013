#include "Hub/HubFailure.h"

#include "Family/OrbelineErrors.h"

using namespace Qt::StringLiterals;

QString HubFailure::description() const
{
    switch (m_kind) {
    case Kind::notConnected:
        return u"Tavio n'est pas connecté à Orbeline."_s;
    case Kind::keyring:
        return m_message;
    case Kind::said:
        return (m_status < 500 ? u"Orbeline refuse : "_s : u"Orbeline a une erreur : "_s)
            + m_message;
    case Kind::http:
        break;
    }
    switch (m_status) {
    case 401:
        return OrbelineErrors::reconnect();
    case 403:
        return u"Orbeline refuse : ce compte n'a pas le droit de faire ça."_s;
    case 404:
        return u"Orbeline ne sait pas encore faire ça (mise à jour à venir)."_s;
    case 409:
        return u"Relie ton compte de messagerie dans Orbeline \u203A Messagerie, puis réessaie."_s;
    case 422:
        return u"Orbeline a refusé les données (nom vide ?)."_s;
    default:
        return u"Orbeline a répondu %1."_s.arg(m_status);
    }
}
