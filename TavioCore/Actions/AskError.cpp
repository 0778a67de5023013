#include "Actions/AskError.h"

using namespace Qt::StringLiterals;

QString AskError::description() const
{
    switch (m_kind) {
    case Kind::http:
        return u"Erreur "_s + QString::number(m_statusCode) + u" : "_s + m_message;
    case Kind::stream:
        return u"Erreur Claude : "_s + m_message;
    case Kind::noKey:
        // secret-tool asks for the key itself, so it never goes on a command line.
        return u"Pas de clé Claude. Dans le Terminal : secret-tool store --label=Tavio service tavio account anthropic"_s;
    case Kind::localUnavailable:
        return u"Le modèle local n'est pas disponible. Active Ollama."_s;
    case Kind::imageOnLocal:
        return u"Le modèle local ne lit pas encore les captures. Passe sur Claude (Ctrl+2)."_s;
    case Kind::refusal:
        return u"Claude a refusé de répondre à cette demande."_s;
    case Kind::localRefusal:
        return u"Le modèle local a refusé de répondre à cette demande."_s;
    case Kind::tooLong:
        return u"Conversation trop longue pour le modèle local. Lance une nouvelle conversation."_s;
    case Kind::empty:
        return u"Réponse vide."_s;
    case Kind::interrupted:
        return u"Connexion coupée avant la fin de la réponse."_s;
    }
    return {};
}
