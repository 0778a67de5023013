#include "Tavio/Launcher/LauncherExecutor.h"

#include "Tavio/Launcher/LauncherApps.h"
#include "Tavio/Launcher/LauncherChat.h"
#include "Tavio/Launcher/LauncherForms.h"
#include "Tavio/Launcher/LauncherSearch.h"
#include "Tavio/Launcher/LauncherState.h"

#include "Base/BestMatch.h"
#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Failure.h"
#include "Base/Fold.h"
#include "Hub/HubClient.h"
#include "Launch/ReminderParser.h"
#include "Launch/ReminderWording.h"
#include "Launch/WindowAction.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Launch/Notes.h"
#include "Tavio/Launch/WindowManager.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// An argument's value, trimmed; the empty text when absent.
QString argument(const QMap<QString, QString>& arguments, const QString& key)
{
    return arguments.value(key).trimmed();
}

QString describe(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const Failure*>(&error))
        return failure->description();
    return QString::fromUtf8(error.what());
}

QStringList linkNames(const QList<QuickLink>& links)
{
    QStringList names;
    for (const QuickLink& link : links)
        names.append(link.name);
    return names;
}

// Only web addresses from the hub are opened.
bool isWebAddress(const QUrl& url)
{
    return url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s)
        && !url.host().isEmpty();
}

} // namespace

LauncherExecutor::LauncherExecutor(LauncherState& state, const LauncherApps& apps,
    LauncherSearch& search, LauncherForms& forms, LauncherChat& chat, Services services,
    QObject* parent)
    : ActionPerformer(parent)
    , m_state(state)
    , m_apps(apps)
    , m_search(search)
    , m_forms(forms)
    , m_chat(chat)
    , m_services(services)
{
}

LauncherExecutor::~LauncherExecutor() = default;

HubClient& LauncherExecutor::hub() const
{
    return m_services.hub;
}

QCoro::Task<QString> LauncherExecutor::perform(QString name, QMap<QString, QString> arguments)
{
    QPointer<LauncherExecutor> self(this);
    QCoro::Task<ActionResult> acting = act(name, arguments);
    const ActionResult result = co_await acting;
    // The model may have changed, or gone, while the action waited.
    if (self)
        self->complete(result);
    co_return result.text;
}

void LauncherExecutor::perform(const QString& action, const QMap<QString, QString>& arguments,
    TavioActionsUpstream::PerformDone done)
{
    // Awaited nowhere: the coroutine answers through done, and never throws.
    [](QPointer<LauncherExecutor> self, QString name, QMap<QString, QString> given,
        TavioActionsUpstream::PerformDone answer) -> QCoro::Task<> {
        if (!self) {
            answer(std::nullopt);
            co_return;
        }
        QCoro::Task<QString> running = self->perform(name, given);
        const QString result = co_await running;
        answer(result);
    }(QPointer<LauncherExecutor>(this), action, arguments, std::move(done));
}

void LauncherExecutor::complete(const ActionResult& result)
{
    if (!m_chat.asking() || m_chat.turns().isEmpty()
        || m_chat.turns().last().role() != Turn::Role::assistant)
        return;
    QList<Turn> turns = m_chat.turns();
    Turn& last = turns.last();
    if (result.trace)
        last.actions.append(*result.trace);
    // Compared with the buttons already there only, not with each other.
    const QList<FamilyButton> before = last.buttons;
    for (const FamilyButton& button : result.buttons)
        if (!before.contains(button))
            last.buttons.append(button);
    m_chat.setTurns(turns);
}

QCoro::Task<LauncherExecutor::ActionResult> LauncherExecutor::act(
    QString name, QMap<QString, QString> arguments)
{
    if (name == u"liste_liens"_s) {
        m_search.reloadLinks();
        if (m_search.links().isEmpty())
            co_return ActionResult { u"Aucun lien rapide."_s };
        co_return ActionResult { u"Liens : "_s + linkNames(m_search.links()).join(u", "_s) };
    }
    if (name == u"ouvrir_lien"_s)
        co_return openLinkAction(argument(arguments, u"nom"_s));
    if (name == u"ouvrir_app"_s) {
        const QString wanted = argument(arguments, u"nom"_s);
        QStringList names;
        for (const LauncherApp& app : m_apps.list())
            names.append(app.name);
        const std::optional<qsizetype> match = bestMatch(wanted, names);
        if (!match)
            co_return ActionResult { u"Aucune app installée ne s'appelle « "_s + wanted
                + u" »."_s };
        const LauncherApp app = m_apps.list().at(*match);
        // The launch is not awaited and its outcome is not checked.
        m_services.workspace.open(QUrl(), app.url.toLocalFile());
        co_return ActionResult { u"App « "_s + app.name + u" » ouverte."_s,
            u"↳ ouvert : "_s + app.name };
    }
    if (name == u"minuteur"_s)
        co_return timerAction(argument(arguments, u"action"_s));
    if (name == u"rappel"_s)
        co_return reminderAction(argument(arguments, u"texte"_s), argument(arguments, u"quand"_s));
    if (name == u"note"_s)
        co_return noteAction(
            argument(arguments, u"titre"_s), argument(arguments, u"contenu"_s), false);
    if (name == u"fenetre"_s) {
        QCoro::Task<ActionResult> placing = windowAction(argument(arguments, u"position"_s));
        co_return co_await placing;
    }
    if (name == u"presse_papiers"_s) {
        m_search.enterList(LauncherMode::clipboard);
        co_return ActionResult { u"Historique du presse-papiers affiché."_s,
            u"↳ presse-papiers"_s };
    }
    if (name == u"chercher_fichiers"_s) {
        m_forms.backToSearch();
        const QString text = argument(arguments, u"texte"_s);
        m_state.setQuery(text);
        co_return ActionResult { u"Recherche « "_s + text + u" » affichée dans le lanceur."_s,
            u"↳ recherche : "_s + text };
    }
    if (name == u"creer_projet"_s) {
        QCoro::Task<ActionResult> creating
            = createProject(argument(arguments, u"nom"_s), argument(arguments, u"client"_s));
        co_return co_await creating;
    }
    QCoro::Task<std::optional<ActionResult>> reading = read(name, arguments);
    if (const std::optional<ActionResult> result = co_await reading)
        co_return *result;
    if (name == u"note_odrin"_s)
        co_return noteAction(
            argument(arguments, u"titre"_s), argument(arguments, u"contenu"_s), true);
    co_return ActionResult { u"Action inconnue : "_s + name + u"."_s };
}

LauncherExecutor::ActionResult LauncherExecutor::openLinkAction(const QString& name)
{
    m_search.reloadLinks();
    const QStringList names = linkNames(m_search.links());
    const std::optional<qsizetype> match = bestMatch(name, names);
    if (!match)
        return { u"Aucun lien ne correspond à « "_s + name + u" ». Liens : "_s
            + names.join(u", "_s) };
    const QuickLink link = m_search.links().at(*match);
    if (!link.argumentNames().isEmpty()) {
        m_forms.setPendingLink(link);
        m_state.setMode(LauncherMode::argument);
        m_state.setQuery(QString());
        return { u"Le lien « "_s + link.name
                + u" » attend du texte : je l'ai affiché, Nilo va le remplir."_s,
            u"↳ à remplir : "_s + link.name };
    }
    if (!m_forms.openLink(link, {}, false))
        return { u"Le lien « "_s + link.name + u" » a une adresse invalide."_s };
    return { u"Lien « "_s + link.name + u" » ouvert."_s, u"↳ ouvert : "_s + link.name };
}

LauncherExecutor::ActionResult LauncherExecutor::timerAction(const QString& action)
{
    const bool start = fold(action).startsWith(u"dem"_s);
    const bool running = m_services.assistant.timer().tracker().isRunning();
    if (!start && !running)
        return { u"Le minuteur est déjà arrêté."_s };
    if (start && running)
        return { u"Le minuteur tourne déjà."_s };
    m_services.assistant.timer().toggle();
    if (start)
        return { u"Minuteur démarré."_s, u"↳ minuteur démarré"_s };
    return { u"Minuteur arrêté."_s, u"↳ minuteur arrêté"_s };
}

LauncherExecutor::ActionResult LauncherExecutor::reminderAction(
    const QString& text, const QString& when)
{
    const QDateTime now = m_services.clock.now();
    const Calendar calendar = Calendar::current();
    const std::optional<ParsedReminder> parsed = parseReminder(when + u' ' + text, now, calendar);
    if (parsed && !text.isEmpty()) {
        if (!m_services.assistant.reminders().add(text, parsed->due))
            return { u"Rappel non enregistré (reminders.json illisible)."_s };
        return { u"Rappel « "_s + text + u" » créé pour "_s
                + reminderSpoken(parsed->due, now, calendar) + u"."_s,
            u"↳ rappel : "_s + text + u" · "_s + reminderWhen(parsed->due, now, calendar) };
    }
    m_forms.startNewReminder(u"Je n'ai pas compris quand. Choisis le moment, puis ↵."_s);
    m_state.setQuery(text);
    return { u"Je n'ai pas compris « "_s + when
            + u" » : j'ai ouvert le formulaire de rappel pour que Nilo choisisse le moment."_s,
        u"↳ formulaire de rappel"_s };
}

LauncherExecutor::ActionResult LauncherExecutor::noteAction(
    const QString& title, const QString& body, bool odrin)
{
    const QString named = title.isEmpty() ? u"Note"_s : title;
    Notes notes(m_services.workspace, m_services.defaults, m_services.clock);
    try {
        if (!odrin) {
            notes.create(named, body);
            return { u"Note « "_s + named + u" » créée et ouverte."_s, u"↳ note : "_s + named };
        }
        if (!notes.createInOdrin(named, body))
            return { u"Odrin n'est pas installé sur cet ordinateur."_s };
        return { u"Note « "_s + named + u" » créée dans le Bac à sable d'Odrin et ouverte."_s,
            u"↳ note Odrin : "_s + named };
    } catch (const std::exception& error) {
        return { u"Note non créée : "_s + describe(error) };
    }
}

QCoro::Task<LauncherExecutor::ActionResult> LauncherExecutor::windowAction(QString position)
{
    std::optional<WindowAction> placement = fromString<WindowAction>(position);
    if (!placement) {
        const QString folded = fold(position);
        for (const WindowAction action : allWindowActions())
            if (fold(title(action)) == folded) {
                placement = action;
                break;
            }
    }
    if (!placement)
        co_return ActionResult { u"Position inconnue : "_s + position + u"."_s };
    bool placed = false;
    if (Windows* windows = m_services.windows) {
        QCoro::Task<bool> placing = WindowManager::perform(
            *windows, *placement, m_state.previousApp, &m_services.assistant, this);
        placed = co_await placing;
    }
    if (!placed)
        co_return ActionResult { u"Aucune fenêtre à placer (ou Accessibilité non autorisée)."_s };
    const QString named = title(*placement);
    co_return ActionResult { u"Fenêtre placée : "_s + named + u"."_s, u"↳ fenêtre : "_s + named };
}

QCoro::Task<LauncherExecutor::ActionResult> LauncherExecutor::createProject(
    QString name, QString client)
{
    if (name.isEmpty())
        co_return ActionResult { u"Il me faut le nom du projet."_s };
    HubClient& client_ = hub();
    if (!client_.isConnected())
        co_return ActionResult { HubFailure::notConnected().description() };
    QPointer<LauncherExecutor> self(this);
    std::optional<CreatedProject> project;
    QString failure;
    try {
        QCoro::Task<CreatedProject> creating = client_.createProject(name, client);
        project = co_await creating;
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    if (!project)
        co_return ActionResult { u"Projet non créé : "_s + failure };
    QString suffix;
    if (project->client)
        suffix = u" pour "_s + *project->client;
    else if (!client.isEmpty())
        suffix = u" (client « "_s + client
            + u" » introuvable ou ambigu dans Orbeline : à rattacher à la main)"_s;
    QString trace = u"↳ projet créé : "_s + project->title;
    if (project->client)
        trace += u" · "_s + *project->client;
    if (self && project->url && isWebAddress(*project->url))
        self->m_services.workspace.open(*project->url);
    co_return ActionResult {
        u"Projet « "_s + project->title + u" » créé dans Orbeline"_s + suffix + u"."_s, trace
    };
}
