#include "Actions/TavioAction.h"

#include "Launch/WindowAction.h"

using namespace Qt::StringLiterals;

namespace {

using Param = TavioAction::Param;

TavioAction windowAction()
{
    QStringList entries;
    QStringList raws;
    for (const WindowAction placement : allWindowActions()) {
        raws.append(toString(placement));
        entries.append(toString(placement) + u" = "_s + title(placement));
    }
    return { u"fenetre"_s,
        u"Place la fenêtre de l'app au premier plan. "_s + entries.join(u", "_s) + u"."_s,
        { Param { u"position"_s, u"Où placer la fenêtre."_s, raws } } };
}

QList<TavioAction> build()
{
    const Param nomProjet { u"nom"_s, u"Nom du projet, ex. « Refonte Ternavia »."_s };
    const Param titre { u"titre"_s, u"Titre de la note."_s };
    const Param contenu { u"contenu"_s, u"Texte de la note (markdown), vide si rien à ajouter."_s };
    return {
        { u"ouvrir_lien"_s,
            u"Ouvre un des liens rapides de Tavio, trouvé par son nom (approximatif). Utilise liste_liens si tu ne connais pas le nom."_s,
            { { u"nom"_s, u"Nom du lien rapide, ex. « Orbeline »."_s } } },
        { u"liste_liens"_s, u"Donne les noms des liens rapides de Tavio."_s, {} },
        { u"ouvrir_app"_s, u"Ouvre une application installée sur l'ordinateur."_s,
            { { u"nom"_s, u"Nom de l'application, ex. « Firefox »."_s } } },
        { u"minuteur"_s, u"Démarre ou arrête le minuteur de temps de travail."_s,
            { { u"action"_s, u"demarrer ou arreter."_s,
                QStringList { u"demarrer"_s, u"arreter"_s } } } },
        { u"rappel"_s, u"Crée un rappel dans Tavio."_s,
            { { u"texte"_s, u"De quoi se rappeler, ex. « appeler Tilo »."_s },
                { u"quand"_s,
                    u"Quand, en français, ex. « demain à 9h », « dans 20 minutes », « lundi 14h »."_s } } },
        { u"note"_s, u"Crée une note .md et l'ouvre."_s, { titre, contenu } },
        windowAction(),
        { u"presse_papiers"_s, u"Affiche l'historique du presse-papiers."_s, {} },
        { u"chercher_fichiers"_s,
            u"Lance une recherche de fichiers (et d'apps, liens, favoris) dans le lanceur."_s,
            { { u"texte"_s, u"Ce qu'il faut chercher."_s } } },
        { u"creer_projet"_s,
            u"Crée un nouveau projet dans Orbeline (le hub de l'agence), actif, dont Nilo est responsable."_s,
            { { u"nom"_s, u"Nom du projet, ex. « Refonte du site Ternavia »."_s },
                { u"client"_s,
                    u"Nom de l'entreprise cliente, ex. « Ternavia », vide si aucun client n'est cité."_s } } },
        { u"ma_journee"_s,
            u"Lit la journée de Nilo : ses tâches Orbeline du jour (et en retard), ses rendez-vous d'aujourd'hui et ses rappels Tavio. Pour « qu'est-ce que j'ai aujourd'hui ? »."_s,
            {} },
        { u"taches_du_jour"_s,
            u"Lit les tâches d'Odrin (cases à cocher des notes) pour aujourd'hui et en retard. Pour « mes tâches du jour ». Lecture seule."_s,
            {} },
        { u"fiche_client"_s,
            u"Lit la fiche d'un client (entreprise) dans Orbeline : coordonnées, notes, projets en cours. Lecture seule."_s,
            { { u"client"_s, u"Nom de l'entreprise, ex. « Ternavia »."_s } } },
        { u"tickets_ouverts"_s,
            u"Lit les tickets de support ouverts dans Orbeline, les plus urgents d'abord. Lecture seule."_s,
            {} },
        { u"messages_en_attente"_s,
            u"Lit les messages des clients (WhatsApp, Instagram, widget du site…) qui attendent la réponse de Nilo. Lecture seule."_s,
            {} },
        { u"bugs_a_traiter"_s,
            u"Lit les bugs signalés encore ouverts (nouveaux ou en cours), les plus graves d'abord. Lecture seule."_s,
            {} },
        { u"devis_a_relancer"_s,
            u"Lit les devis envoyés restés sans réponse, à relancer. Lecture seule."_s, {} },
        { u"factures_en_retard"_s,
            u"Lit les factures clients en retard de paiement. Lecture seule."_s, {} },
        { u"cout_ia_du_mois"_s,
            u"Lit le coût IA estimé du mois (agents Ruddo), en tout et par projet. Lecture seule."_s,
            {} },
        { u"ouvrir_projet"_s,
            u"Ouvre un projet par son nom dans Marjolet (maquettes, visuels), Elvane (récit, motion, social) ou Quennel (fabrique, bugs). Ne fait que montrer."_s,
            { nomProjet,
                { u"app"_s, u"L'app où l'ouvrir."_s,
                    QStringList { u"marjolet"_s, u"elvane"_s, u"quennel"_s } } } },
        { u"note_odrin"_s,
            u"Crée une note perso dans le Bac à sable d'Odrin (jamais partagée) et l'ouvre dans Odrin."_s,
            { titre, contenu } },
    };
}

} // namespace

const QList<TavioAction>& TavioAction::catalog()
{
    static const QList<TavioAction> actions = build();
    return actions;
}

Json TavioAction::claudeTool() const
{
    Json properties = Json::object();
    Json required = Json::array();
    for (const Param& param : params) {
        Json property = Json::object();
        property.insert(u"type"_s, u"string"_s);
        property.insert(u"description"_s, param.description);
        if (param.choices) {
            Json choices = Json::array();
            for (const QString& choice : *param.choices)
                choices.append(choice);
            property.insert(u"enum"_s, choices);
        }
        properties.insert(param.name, property);
        required.append(param.name);
    }
    Json schema = Json::object();
    schema.insert(u"type"_s, u"object"_s);
    schema.insert(u"properties"_s, properties);
    schema.insert(u"required"_s, required);
    schema.insert(u"additionalProperties"_s, false);

    Json tool = Json::object();
    tool.insert(u"name"_s, name);
    tool.insert(u"description"_s, description);
    tool.insert(u"strict"_s, true);
    tool.insert(u"input_schema"_s, schema);
    return tool;
}
