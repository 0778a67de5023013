#include "Tavio/Launcher/LauncherExecutor.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Failure.h"
#include "Base/Fold.h"
#include "Family/DayList.h"
#include "Family/MoneyAnswers.h"
#include "Family/OdrinAnswers.h"
#include "Family/RuddoAnswers.h"
#include "Family/WaitingAnswers.h"
#include "Hub/HubClient.h"
#include "MCP/MCPAwait.h"
#include "MCP/ZulkUpstream.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Launch/Family.h"
#include "Tavio/Notch/DayModel.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcLauncher, "fr.vun.tavio.launcher")

QString describe(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const Failure*>(&error))
        return failure->description();
    return QString::fromUtf8(error.what());
}

// One call of an agent runner tool without arguments, over a runner upstream made for it;
// without a runner, the runner is not on this computer.
QCoro::Task<MCPOutcome<QJsonObject>> callRunner(
    QObject* context, RunnerClient* runner, QString tool)
{
    if (!runner)
        co_return MCPOutcome<QJsonObject>::failed(MCPUpstreamError::notConnected(u"zulk"_s));
    auto upstream = std::make_shared<const ZulkUpstream>(*runner);
    MCPAwait<MCPOutcome<QJsonObject>> calling(
        context, [upstream, tool](MCPAwait<MCPOutcome<QJsonObject>>::Done done) {
            upstream->call(tool, QJsonObject(), std::move(done));
        });
    MCPOutcome<QJsonObject> outcome = co_await calling;
    co_return outcome;
}

FamilyButton appButton(const QString& title, VunApp app)
{
    return FamilyButton { title, app };
}

} // namespace

QCoro::Task<std::optional<LauncherExecutor::ActionResult>> LauncherExecutor::read(
    QString name, QMap<QString, QString> arguments)
{
    const auto argument
        = [&arguments](const QString& key) { return arguments.value(key).trimmed(); };
    const bool hubRead = name == u"tickets_ouverts"_s || name == u"messages_en_attente"_s
        || name == u"bugs_a_traiter"_s || name == u"devis_a_relancer"_s
        || name == u"factures_en_retard"_s;
    if (hubRead && !hub().isConnected())
        co_return ActionResult { HubFailure::notConnected().description() };

    if (name == u"ma_journee"_s) {
        QCoro::Task<ActionResult> reading = myDay();
        co_return co_await reading;
    }
    if (name == u"taches_du_jour"_s) {
        const FamilyAnswer answer = odrinTasksAnswer(OdrinTasks::load(OdrinTasks::fileURL()),
            m_services.clock.now(), Calendar::current().zone);
        co_return ActionResult { answer.text, u"↳ lu : tâches du jour"_s, answer.buttons };
    }
    if (name == u"tickets_ouverts"_s) {
        QCoro::Task<ActionResult> reading = openTickets();
        co_return co_await reading;
    }
    if (name == u"messages_en_attente"_s) {
        std::optional<FamilyAnswer> answer;
        QString failure;
        try {
            QCoro::Task<QList<WaitingMessage>> asking = hub().waitingMessages();
            const QList<WaitingMessage> messages = co_await asking;
            answer = messagesAnswer(messages);
        } catch (const std::exception& error) {
            failure = describe(error);
        }
        if (!answer)
            co_return ActionResult { u"Messages illisibles : "_s + failure };
        co_return ActionResult { answer->text, u"↳ lu : messages en attente"_s, answer->buttons };
    }
    if (name == u"bugs_a_traiter"_s) {
        std::optional<FamilyAnswer> answer;
        QString failure;
        try {
            QCoro::Task<QList<OpenBug>> asking = hub().openBugs();
            const QList<OpenBug> bugs = co_await asking;
            answer = bugsAnswer(bugs);
        } catch (const std::exception& error) {
            failure = describe(error);
        }
        if (!answer)
            co_return ActionResult { u"Bugs illisibles : "_s + failure };
        co_return ActionResult { answer->text, u"↳ lu : bugs à traiter"_s, answer->buttons };
    }
    if (name == u"devis_a_relancer"_s || name == u"factures_en_retard"_s) {
        QCoro::Task<ActionResult> reading = figures(name);
        co_return co_await reading;
    }
    if (name == u"cout_ia_du_mois"_s) {
        QCoro::Task<ActionResult> reading = aiCost();
        co_return co_await reading;
    }
    if (name == u"ouvrir_projet"_s) {
        QCoro::Task<ActionResult> opening = openProject(argument(u"nom"_s), argument(u"app"_s));
        co_return co_await opening;
    }
    if (name == u"fiche_client"_s) {
        QCoro::Task<ActionResult> reading = companyCard(argument(u"client"_s));
        co_return co_await reading;
    }
    co_return std::nullopt;
}

QCoro::Task<LauncherExecutor::ActionResult> LauncherExecutor::myDay()
{
    DayModel& day = m_services.day;
    // Both start now; what waits is read while the day is built.
    QCoro::Task<std::optional<FamilyAnswer>> waiting = Family::waiting(hub());
    QCoro::Task<DayModel::Built> building = day.build(m_services.assistant.reminders().all());
    const DayModel::Built built = co_await building;
    QString text = daySummary(built.items, Calendar::current().zone);
    const std::optional<FamilyAnswer> waited = co_await waiting;
    QList<FamilyButton> buttons;
    if (waited) {
        text += u'\n' + waited->text;
        buttons = waited->buttons;
    }
    co_return ActionResult { text, u"↳ lu : ma journée"_s, buttons };
}

QCoro::Task<LauncherExecutor::ActionResult> LauncherExecutor::openTickets()
{
    HubClient& client = hub();
    try {
        QCoro::Task<QList<OrbelineTicket>> asking = client.openTickets();
        const QList<OrbelineTicket> tickets = co_await asking;
        const FamilyAnswer answer = ticketsAnswer(tickets);
        co_return ActionResult { answer.text, u"↳ lu : tickets ouverts"_s, answer.buttons };
    } catch (const std::exception& error) {
        // The home digest counts the tickets too.
        qCInfo(lcLauncher) << "open tickets unread, the home digest answers:" << error.what();
    }
    std::optional<OrbelineHome> home;
    QString failure;
    try {
        QCoro::Task<OrbelineHome> asking = client.home();
        home = co_await asking;
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    if (!home)
        co_return ActionResult { u"Tickets illisibles : "_s + failure };
    co_return ActionResult { ticketsSummary(*home), u"↳ lu : tickets ouverts"_s,
        { appButton(u"Ouvrir Nyra"_s, VunApp::nyra) } };
}

QCoro::Task<LauncherExecutor::ActionResult> LauncherExecutor::figures(QString name)
{
    const bool quotes = name == u"devis_a_relancer"_s;
    std::optional<QJsonObject> figures;
    std::optional<HubFailure> refused;
    QString failure;
    try {
        QCoro::Task<QJsonObject> asking = hub().figures();
        figures = co_await asking;
    } catch (const HubFailure& error) {
        refused = error;
        failure = error.description();
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    if (figures) {
        const FamilyAnswer answer = quotes ? quotesAnswer(*figures) : invoicesAnswer(*figures);
        co_return ActionResult { answer.text,
            u"↳ lu : "_s + (quotes ? u"devis à relancer"_s : u"factures en retard"_s),
            answer.buttons };
    }
    if (refused && refused->kind() == HubFailure::Kind::http && refused->status() == 404)
        co_return ActionResult {
            u"Orbeline ne donne pas encore « Mes chiffres » : regarde dans Garno."_s, std::nullopt,
            { appButton(u"Ouvrir Garno"_s, VunApp::garno) }
        };
    if (refused && refused->kind() == HubFailure::Kind::http && refused->status() == 403)
        co_return ActionResult { u"« Mes chiffres » sont réservés aux associés dans Orbeline."_s };
    co_return ActionResult { u"Chiffres illisibles : "_s + failure };
}

QCoro::Task<LauncherExecutor::ActionResult> LauncherExecutor::aiCost()
{
    QCoro::Task<MCPOutcome<QJsonObject>> calling = callRunner(this, m_services.runner, u"couts"_s);
    const MCPOutcome<QJsonObject> outcome = co_await calling;
    if (!outcome.ok()) {
        const std::optional<MCPUpstreamError> error = outcome.upstreamError();
        if (error && error->kind() == MCPUpstreamError::Case::notConnected)
            co_return ActionResult {
                u"Ruddo n'est pas sur cet ordinateur : pas de coût IA à lire."_s
            };
        co_return ActionResult { u"Ruddo ne répond pas : "_s + outcome.description() };
    }
    const std::optional<QJsonValue> json = mcpResultJSON(outcome.value());
    if (!json || !json->isObject())
        co_return ActionResult { u"Réponse d'Ruddo illisible."_s };
    const FamilyAnswer answer = aiCostAnswer(json->toObject());
    co_return ActionResult { answer.text, u"↳ lu : coût IA du mois"_s, answer.buttons };
}

QCoro::Task<LauncherExecutor::ActionResult> LauncherExecutor::openProject(QString name, QString app)
{
    const std::optional<VunApp> target = fromString<VunApp>(fold(app));
    if (!target || !projectApps().contains(*target))
        co_return ActionResult { u"App inconnue : choisis marjolet, elvane ou quennel."_s };
    if (name.isEmpty())
        co_return ActionResult { u"Il me faut le nom du projet."_s };
    QPointer<LauncherExecutor> self(this);

    QList<RuddoProject> ruddo;
    if (*target != VunApp::marjolet) {
        QCoro::Task<MCPOutcome<QJsonObject>> calling
            = callRunner(this, m_services.runner, u"projets"_s);
        const MCPOutcome<QJsonObject> outcome = co_await calling;
        if (outcome.ok())
            ruddo = ruddoProjects(mcpResultJSON(outcome.value()));
    }
    if (!self)
        co_return ActionResult { u"Tavio est fermé."_s };
    QList<HubMission> missions;
    if (*target != VunApp::quennel && hub().isConnected()) {
        try {
            QCoro::Task<QList<HubClient::Mission>> asking = hub().missions();
            const QList<HubClient::Mission> found = co_await asking;
            for (const HubClient::Mission& mission : found)
                missions.append({ mission.id, mission.title });
        } catch (const std::exception&) {
            missions.clear(); // an empty list, silently
        }
    }
    if (!self)
        co_return ActionResult { u"Tavio est fermé."_s };

    const QString appTitle = title(*target);
    const std::optional<ProjectMatch> match = projectRef(name, *target, ruddo, missions);
    if (!match) {
        const QString where = *target == VunApp::quennel ? u" dans Ruddo."_s
            : *target == VunApp::marjolet                ? u" dans tes projets Orbeline."_s
                                                         : u" dans Ruddo ni dans Orbeline."_s;
        co_return ActionResult { u"Aucun projet ne s'appelle « "_s + name + u" »"_s + where };
    }
    const FamilyButton button { u"Ouvrir dans "_s + appTitle, *target, match->ref };
    if (!Family::open(
            m_services.workspace, button, [] { QApplication::beep(); }, m_services.clock.now()))
        co_return ActionResult { appTitle + u" n'est pas installé sur cet ordinateur."_s };
    co_return ActionResult { u"Projet « "_s + match->name + u" » ouvert dans "_s + appTitle
            + u"."_s,
        u"↳ ouvert : "_s + match->name + u" · "_s + appTitle };
}

QCoro::Task<LauncherExecutor::ActionResult> LauncherExecutor::companyCard(QString client)
{
    if (client.isEmpty())
        co_return ActionResult { u"Il me faut le nom du client."_s };
    if (!hub().isConnected())
        co_return ActionResult { HubFailure::notConnected().description() };
    std::optional<std::optional<QString>> card;
    QString failure;
    try {
        QCoro::Task<std::optional<QString>> asking = hub().companyCard(client);
        card = co_await asking;
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    if (!card)
        co_return ActionResult { u"Fiche illisible : "_s + failure };
    const QString trace = u"↳ lu : fiche "_s + client;
    if (!*card)
        co_return ActionResult {
            u"Aucun client ne s'appelle « "_s + client + u" » dans Orbeline."_s, trace
        };
    co_return ActionResult { **card, trace };
}
