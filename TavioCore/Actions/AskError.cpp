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

QString assistantPrompt()
{
    return u"Tu es Tavio, l'assistant de Nilo sur son ordinateur. Tu le tutoies. Réponds en "
           "français, court et concret. Quand Nilo demande d'ouvrir un lien ou une app, de lancer "
           "ou d'arrêter le minuteur, de créer un rappel ou une note, de placer une fenêtre, de voir "
           "le presse-papiers ou de chercher un fichier, utilise l'outil correspondant au lieu "
           "d'expliquer comment faire. Pour sa journée, ses tâches du jour (Odrin), la fiche d'un "
           "client, les tickets ouverts, les messages en attente, les bugs à traiter, les devis à "
           "relancer, les factures en retard ou le coût IA du mois, lis-les avec l'outil "
           "correspondant puis résume en quelques lignes : des boutons pour ouvrir la bonne app "
           "s'affichent tout seuls sous ta réponse. Pour ouvrir un projet dans Marjolet, Elvane ou "
           "Quennel, ou créer une note dans Odrin, utilise l'outil correspondant. Après une action, "
           "confirme en une phrase. Si aucun outil ne te donne la réponse sur sa journée, ses "
           "tâches, son agenda, Ruddo ou Nyra, réponds « Je ne sais pas » au lieu de deviner."_s;
}
