#include "MCP/TavioActionMCP.h"

using namespace Qt::StringLiterals;

namespace TavioActionMCP {

const QSet<QString>& readOnlyNames()
{
    static const QSet<QString> names { u"liste_liens"_s, u"ma_journee"_s, u"taches_du_jour"_s,
        u"fiche_client"_s, u"tickets_ouverts"_s, u"messages_en_attente"_s, u"bugs_a_traiter"_s,
        u"devis_a_relancer"_s, u"factures_en_retard"_s, u"cout_ia_du_mois"_s };
    return names;
}

const QSet<QString>& launcherOnlyNames()
{
    static const QSet<QString> names { u"presse_papiers"_s, u"chercher_fichiers"_s, u"fenetre"_s };
    return names;
}

const QList<TavioAction>& mcpCatalog()
{
    static const QList<TavioAction> catalog = [] {
        QList<TavioAction> list;
        for (const TavioAction& action : TavioAction::catalog()) {
            if (!launcherOnlyNames().contains(action.name))
                list.append(action);
        }
        return list;
    }();
    return catalog;
}

QJsonObject mcpTool(const TavioAction& action)
{
    const QJsonValue schema = action.claudeTool().value(u"input_schema"_s).toQt();
    return QJsonObject { { u"name"_s, action.name }, { u"description"_s, action.description },
        { u"inputSchema"_s, schema.isObject() ? schema.toObject() : QJsonObject {} },
        { u"annotations"_s,
            QJsonObject { { u"readOnlyHint"_s, readOnlyNames().contains(action.name) } } } };
}

} // namespace TavioActionMCP
