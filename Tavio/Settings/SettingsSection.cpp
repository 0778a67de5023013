/*
 * Maps each settings section and tab to its raw name, French title and search words, and works out
 * which sections a form shows. The switches have no default label: one or more cases break out to
 * the return after the switch, which also catches a value outside the enum. visible() is the base
 * that panes() narrows by tab and shown() by search text, so a section it leaves out can appear in
 * neither. Nothing is cached, and the results follow the order of allSettingsSections().
 */
#include "Tavio/Settings/SettingsSection.h"

#include "Notifications/SettingsSearch.h"
#include "Tavio/Tools/Machine.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

// These names serve twice: fromString compares raw text with them, and SettingsView builds object
// names from them, such as "pane:general" or "header:hub". Renaming one changes both. Without a
// default label, a compiler that warns about unhandled enum values points here when a section is
// added.
QString toString(SettingsSection section)
{
    switch (section) {
    case SettingsSection::general:
        return u"general"_s;
    case SettingsSection::notifications:
        return u"notifications"_s;
    case SettingsSection::reminders:
        return u"reminders"_s;
    case SettingsSection::hub:
        return u"hub"_s;
    case SettingsSection::apps:
        return u"apps"_s;
    case SettingsSection::connector:
        return u"connector"_s;
    case SettingsSection::tools:
        return u"tools"_s;
    case SettingsSection::timer:
        return u"timer"_s;
    case SettingsSection::launcher:
        return u"launcher"_s;
    case SettingsSection::scripts:
        return u"scripts"_s;
    case SettingsSection::voice:
        return u"voice"_s;
    case SettingsSection::privacy:
        break;
    }
    return u"privacy"_s;
}

// Goes through toString rather than a second table, so the two directions cannot drift apart. The
// comparison is exact and case-sensitive: "hub" gives the hub section, "Hub" gives nullopt. A
// section missing from allSettingsSections() could not be read back.
template<> std::optional<SettingsSection> fromString<SettingsSection>(const QString& raw)
{
    for (const SettingsSection section : allSettingsSections())
        if (toString(section) == raw)
            return section;
    return std::nullopt;
}

QString toString(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return u"general"_s;
    case SettingsTab::notifications:
        return u"notifications"_s;
    case SettingsTab::links:
        return u"links"_s;
    case SettingsTab::advanced:
        break;
    }
    return u"advanced"_s;
}

// "general" and "notifications" name both a section and a tab, so the template argument decides
// which is meant. "links" is found here only, and "hub" gives nullopt.
template<> std::optional<SettingsTab> fromString<SettingsTab>(const QString& raw)
{
    for (const SettingsTab tab : allSettingsTabs())
        if (toString(tab) == raw)
            return tab;
    return std::nullopt;
}

// Lets a section be a QHash key, as in SettingsView's m_panes. The cast to int selects Qt's
// integer overload; passing the section itself would call this function again without end.
size_t qHash(SettingsSection section, size_t seed)
{
    return ::qHash(int(section), seed);
}

// This order is the order of the form and of search results, and it decides which section a tab
// opens on: the first visible one of that tab. A section left out here would never be shown,
// searched or parsed.
QList<SettingsSection> allSettingsSections()
{
    using S = SettingsSection;
    return { S::general, S::notifications, S::reminders, S::hub, S::apps, S::connector, S::tools,
        S::timer, S::launcher, S::scripts, S::voice, S::privacy };
}

// The sidebar adds its rows in this order.
QList<SettingsTab> allSettingsTabs()
{
    return { SettingsTab::general, SettingsTab::notifications, SettingsTab::links,
        SettingsTab::advanced };
}

// Used as the header over a pane when the form shows several, and as the section's first search
// term. It can differ from the tab's title: the notifications section is "Alertes" under the tab
// "Notifications".
QString title(SettingsSection section)
{
    switch (section) {
    case SettingsSection::general:
        return u"Général"_s;
    case SettingsSection::notifications:
        return u"Alertes"_s;
    case SettingsSection::reminders:
        return u"Rappels"_s;
    case SettingsSection::hub:
        return u"Compte Orbeline"_s;
    case SettingsSection::apps:
        return u"Famille"_s;
    case SettingsSection::connector:
        return u"Connecteur des agents (MCP)"_s;
    case SettingsSection::tools:
        return u"Outils"_s;
    case SettingsSection::timer:
        return u"Minuteur"_s;
    case SettingsSection::launcher:
        return u"Lanceur et liens"_s;
    case SettingsSection::scripts:
        return u"Scripts"_s;
    case SettingsSection::voice:
        return u"Voix"_s;
    case SettingsSection::privacy:
        break;
    }
    return u"Confidentialité"_s;
}

QString title(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return u"Général"_s;
    case SettingsTab::notifications:
        return u"Notifications"_s;
    case SettingsTab::links:
        return u"Liens"_s;
    case SettingsTab::advanced:
        break;
    }
    return u"Avancé"_s;
}

QString symbol(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return u"gearshape"_s;
    case SettingsTab::notifications:
        return u"bell"_s;
    case SettingsTab::links:
        return u"link"_s;
    case SettingsTab::advanced:
        break;
    }
    return u"slider.horizontal.3"_s;
}

// Each section belongs to exactly one tab: five to general, two to notifications, one to links and
// four to advanced. Each tab has at least one section that visible() does not filter (general,
// notifications, launcher, privacy), so moving one of these can leave a tab empty.
SettingsTab tabOf(SettingsSection section)
{
    switch (section) {
    case SettingsSection::notifications:
    case SettingsSection::reminders:
        return SettingsTab::notifications;
    case SettingsSection::launcher:
        return SettingsTab::links;
    case SettingsSection::connector:
    case SettingsSection::tools:
    case SettingsSection::scripts:
    case SettingsSection::privacy:
        return SettingsTab::advanced;
    case SettingsSection::general:
    case SettingsSection::hub:
    case SettingsSection::apps:
    case SettingsSection::timer:
    case SettingsSection::voice:
        break;
    }
    return SettingsTab::general;
}

namespace {

// Extra words a user may type to find a section. The same word may stand under several: "version"
// is listed for general and apps, "historique" for launcher and privacy.
QStringList keywords(SettingsSection section)
{
    switch (section) {
    case SettingsSection::general:
        return { u"Raccourcis"_s, u"clavier"_s, u"Lancer Tavio à l'ouverture de session"_s,
            u"démarrage"_s, u"Mises à jour"_s, u"version"_s, u"Assistant de configuration"_s };
    case SettingsSection::notifications:
        return { u"Notifications"_s, u"Orbeline et alertes"_s, u"canaux"_s,
            u"Carte en haut à droite"_s, u"Sons"_s, u"Google Chat"_s, u"Heures calmes"_s, u"nuit"_s,
            u"Concentration"_s, u"Mode concentration"_s, u"Fin de journée"_s, u"résumé du soir"_s,
            u"Résumé du matin"_s, u"matin"_s, u"Devis et factures"_s, u"devis sans réponse"_s,
            u"factures en retard"_s, u"Règles"_s, u"Notification de test"_s };
    case SettingsSection::reminders:
        return { u"Rappels"_s, u"à venir"_s, u"Faits récemment"_s, u"demain"_s };
    case SettingsSection::hub:
        return { u"Compte"_s, u"Orbeline"_s, u"connexion"_s, u"déconnecter"_s, u"appairage"_s };
    case SettingsSection::apps:
        return { u"Famille"_s, u"Tavio"_s, u"Odrin"_s, u"Quennel"_s, u"Elvane"_s, u"Garno"_s,
            u"Marjolet"_s, u"Nyra"_s, u"installer"_s, u"Mettre à jour"_s, u"version"_s, u"apps"_s };
    case SettingsSection::connector:
        return { u"MCP"_s, u"Claude Code"_s, u"Codex"_s, u"agents"_s, u"Ruddo"_s, u"jeton"_s,
            u"outils"_s, u"règles"_s };
    case SettingsSection::tools:
        return { u"Outils"_s, u"Ollama"_s, u"OpenCode"_s, u"modèles"_s, u"dossier des modèles"_s,
            u"outils.env"_s, u"Terminal"_s, u"réglages globaux"_s };
    case SettingsSection::timer:
        return { u"Minuteur"_s, u"temps"_s, u"Pause après inactivité"_s, u"Titres de fenêtres"_s,
            u"Thèmes"_s, u"Cette semaine"_s, u"Timings"_s, u"Coût par projet"_s };
    case SettingsSection::launcher:
        // The launcher's key as this system names it.
        return { u"Lanceur"_s, u"Liens"_s, u"Presse-papiers"_s, u"historique"_s, u"Fenêtres"_s,
            u"Favoris"_s, u"Notes .md"_s, u"Raycast"_s, u"Alt+Espace"_s };
    case SettingsSection::scripts:
        return { u"Scripts"_s, u"dossiers"_s, u"Raycast"_s, u"lancements"_s };
    case SettingsSection::voice:
        return { u"Voix"_s, u"parler"_s, u"Micro"_s, u"Reconnaissance vocale"_s, u"Vitesse"_s,
            u"Sarmenta"_s, u"à voix haute"_s };
    case SettingsSection::privacy:
        break;
    }
    return { u"Confidentialité"_s, u"Accessibilité"_s, u"Trousseau"_s, u"historique"_s,
        u"Journal d'usage"_s, u"effacer"_s, u"dossier Tavio"_s };
}

} // namespace

// The tab's title is included so that its name finds all its sections: "Avancé" is a term of
// connector, tools, scripts and privacy. For general, both titles are "Général", so the list holds
// it twice.
QStringList searchTerms(SettingsSection section)
{
    return QStringList { title(section), title(tabOf(section)) } + keywords(section);
}

namespace SettingsSections {

QList<SettingsSection> visible(const Defaults& defaults)
{
    QList<SettingsSection> sections;
    for (const SettingsSection section : allSettingsSections()) {
        // The section is tested first, so the machine is asked about agents only for these two.
        // With neither agents nor scripts, nine of the twelve sections remain.
        if ((section == SettingsSection::connector || section == SettingsSection::tools)
            && !Machine::hasAgents())
            continue;
        if (section == SettingsSection::scripts && !Machine::hasScripts(defaults))
            continue;
        sections.append(section);
    }
    return sections;
}

// Without agents and scripts, the advanced tab gives just privacy.
QList<SettingsSection> panes(SettingsTab tab, const Defaults& defaults)
{
    QList<SettingsSection> sections;
    for (const SettingsSection section : visible(defaults))
        if (tabOf(section) == tab)
            sections.append(section);
    return sections;
}

bool isBlank(const QString& query)
{
    // An empty query runs no iteration and so is blank. The tab character needs its own test
    // because Unicode classes it as a control character, not a space separator. A no-break space
    // is a separator and counts as blank; a line feed is a control character and does not.
    for (const QChar c : query)
        if (c != u' ' && c != u'\t' && c.category() != QChar::Separator_Space)
            return false;
    return true;
}

QList<SettingsSection> shown(
    const QString& query, SettingsSection current, const Defaults& defaults)
{
    if (isBlank(query))
        return panes(tabOf(current), defaults);
    QList<SettingsSection> sections;
    // Starting from visible() keeps a search from revealing a section this computer hides. The
    // result can be empty, which SettingsView turns into a notice.
    for (const SettingsSection section : visible(defaults))
        if (SettingsSearch::matches(query, searchTerms(section)))
            sections.append(section);
    return sections;
}

} // namespace SettingsSections
