/*
 * Drives the hub client against a local HTTP server and checks both sides: the requests it sends,
 * and the values or failures it hands back. Each test gets a new rig, whose client is not
 * connected until useServer() points it at the server with the token. Operations are run by name
 * and their results written as text, so that tables can describe very different calls in the same
 * columns. Time moves only when a test advances the rig's clock, which makes the cache ages exact.
 * The machine's time zone is set as well, since some dates depend on it.
 */
#include "Hub/HubClient.h"
#include "Hub/Idempotency.h"
#include "Hub/Pairing.h"
#include "HubRig.h"
#include "Notifications/SourcesConfig.h"
#include "support/HttpServer.h"
#include "support/MemorySecretStore.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;

namespace {

// REST and tool calls alike must carry this value in X-Joomla-Token.
const QString token = u"tok-123"_s;
const QString homePath = u"/api/index.php/v1/work"_s + u"/home"_s;
const QString ticketsPath = u"/api/index.php/v1/interactions/tickets"_s;

QByteArray fixture(const QString& name)
{
    return TestFiles::contents(QStringLiteral(CALLS_FIXTURES "/") + name);
}

// Sets the process's time zone, as the user's machine would have it, until it goes away.
class MachineZone {
public:
    // m_saved is initialised before the body runs, so it holds the zone from before the change.
    explicit MachineZone(const QByteArray& zone)
        : m_saved(qgetenv("TZ"))
    {
        set(zone);
    }
    ~MachineZone()
    {
        // A null value means that TZ was not set at all. Writing back an empty TZ would not be the
        // same, since an empty value is itself a setting, so the variable is removed instead.
        if (m_saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_saved);
        // The C library keeps the zone it last read, so it has to be told to read TZ again after
        // the change.
        tzset();
    }
    // A copy would restore the zone a second time, perhaps in the middle of another test.
    MachineZone(const MachineZone&) = delete;
    MachineZone& operator=(const MachineZone&) = delete;

    // Being static, it can switch the zone in the middle of a test. The object made by init()
    // still holds the original value and puts it back.
    static void set(const QByteArray& zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    QByteArray m_saved;
};

// Written in UTC so that the expected texts don't change with the zone a test sets.
QString utc(const QDateTime& instant)
{
    return instant.toUTC().toString(Qt::ISODate);
}

QString render(const OrbelineHome& home)
{
    QStringList tasks;
    for (const OrbelineTask& task : home.tasks)
        tasks.append(QString::number(task.id) + u' ' + task.title);
    QStringList events;
    for (const DayEvent& event : home.events)
        events.append(event.title.value_or(QString()) + u' ' + utc(event.start));
    // An absent ticket total appears as -1, which can't be mistaken for a real count of zero.
    // Passing the three texts to one arg() call also keeps a "%1" inside a title from being
    // replaced.
    return u"tâches %1 ; événements %2 ; tickets %3"_s.arg(
        tasks.join(u", "_s), events.join(u", "_s), QString::number(home.ticketTotal.value_or(-1)));
}

// Writes "mission/step title (subtitle)", so "7/3 Maquette (Site Garno)" is step 3 of mission 7. A
// target without a step has no slash.
QString render(const QList<WorkTarget>& targets)
{
    QStringList parts;
    for (const WorkTarget& target : targets) {
        QString text = QString::number(target.missionID);
        if (target.stepID)
            text += u'/' + QString::number(*target.stepID);
        text += u' ' + target.title;
        if (target.subtitle)
            text += u" ("_s + *target.subtitle + u')';
        parts.append(text);
    }
    return parts.join(u" | "_s);
}

QString render(const QList<HubClient::Mission>& missions)
{
    QStringList parts;
    for (const HubClient::Mission& mission : missions)
        parts.append(QString::number(mission.id) + u' ' + mission.title);
    return parts.join(u" | "_s);
}

QString render(const QList<WaitingMessage>& messages)
{
    QStringList parts;
    for (const WaitingMessage& message : messages)
        parts.append(message.id + u' ' + message.contact + u" : "_s + message.last);
    return parts.join(u" | "_s);
}

QString render(const QList<OrbelineTicket>& tickets)
{
    QStringList parts;
    // "?" and "-" mark a missing number and a missing priority, so an absent value shows in the
    // comparison.
    for (const OrbelineTicket& ticket : tickets)
        parts.append(ticket.number.value_or(u"?"_s) + u' ' + ticket.priority.value_or(u"-"_s));
    return parts.join(u" | "_s);
}

QString render(const QList<OpenBug>& bugs)
{
    QStringList parts;
    for (const OpenBug& bug : bugs)
        parts.append(bug.id + u' ' + bug.title + u" ("_s + bug.gravity + u')');
    return parts.join(u" | "_s);
}

// Both parts are sorted, so the text does not depend on the order in which the containers give
// their entries.
QString render(const HubClient::SendResult& result)
{
    QStringList saved = result.saved.values();
    saved.sort();
    QStringList refused;
    for (auto it = result.refused.begin(); it != result.refused.end(); ++it)
        refused.append(it.key() + u'=' + it.value());
    refused.sort();
    return u"saved %1 ; refused %2"_s.arg(saved.join(u','), refused.join(u','));
}

QString render(const CreatedProject& project)
{
    return QString::number(project.id) + u' ' + project.title + u" ("_s
        + project.client.value_or(QString()) + u") "_s + project.url.value_or(QUrl()).toString();
}

// Half an hour from 08:00 UTC on 2 June 2025. The "send" row spells out this start, end and 1800
// seconds in its expected body, so a change here must be made there too.
WorkBlock block(const QString& id, std::optional<qint64> mission, std::optional<qint64> step)
{
    const QDateTime start(QDate(2025, 6, 2), QTime(8, 0), Qt::UTC);
    return WorkBlock { id, start, start.addSecs(1800), 1800, u"Code"_s, u"Code"_s, std::nullopt,
        mission, step };
}

const QString mcpPath = u"/api/index.php/v1/mcp"_s;

// A JSON-RPC reply of the tool endpoint carrying the tool's object as text.
Reply toolReply(const QJsonObject& payload, bool isError = false, const QString& text = QString())
{
    // The tool's object is itself written as JSON and carried as a string inside the outer JSON,
    // so the client has to decode twice.
    const QString carried
        = isError ? text : QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    QJsonObject result { { u"content"_s,
        QJsonArray { QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, carried } } } } };
    // A tool that fails still answers with HTTP 200 and a result. This flag is what sets it apart
    // from a success.
    if (isError)
        result.insert(u"isError"_s, true);
    return Reply::json(
        200, QJsonObject { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, 1 }, { u"result"_s, result } });
}

Reply toolError(const QString& text)
{
    return toolReply({}, true, text);
}

// Here the call itself is refused: the reply has an "error" member and no "result", again under
// HTTP 200. The client reports this case in other words than a failed tool.
Reply rpcError(int code, const QString& message)
{
    return Reply::json(200,
        QJsonObject { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, 1 },
            { u"error"_s, QJsonObject { { u"code"_s, code }, { u"message"_s, message } } } });
}

// Decoded and sorted, so neither the encoding of the brackets in "page[limit]" nor the order of
// the items affects the comparison.
QString decodedQuery(const HttpServer::Request& request)
{
    QStringList items;
    for (const auto& [key, value] : request.query.queryItems(QUrl::FullyDecoded))
        items.append(key + u'=' + value);
    items.sort();
    return items.join(u'&');
}

} // namespace

class HubCallsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HubRig> m_rig;
    std::unique_ptr<MachineZone> m_zone;

    HubClient& client() { return *m_rig->client; }
    HttpServer& server() { return m_rig->server; }

    // Kept out of init() so that a test can leave the client without a hub and check how it
    // behaves unconnected.
    void useServer() { m_rig->hub.point(m_rig->server.baseUrl(), token); }

    // Points the client at the server again after the restart, so a test that calls this needs no
    // useServer() of its own.
    void restartClock(const QDateTime& start)
    {
        m_rig->restartClock(start);
        useServer();
    }

    // Counts one path alone, which lets a test follow the cache of one reply while other requests
    // go out.
    int hits(const QString& path) const
    {
        int count = 0;
        for (const HttpServer::Request& request : m_rig->server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    // Runs one operation by name and writes what it gave as text.
    QCoro::Task<QString> perform(QString operation)
    {
        // The operation's name is a parameter by value, so the coroutine keeps its own copy while
        // it is suspended at a co_await. A reference could outlive the string it was given.
        if (operation == u"home"_s)
            co_return render(co_await client().home());
        if (operation == u"targets"_s)
            co_return render(co_await client().targets(false));
        if (operation == u"missions"_s)
            co_return render(co_await client().missions());
        if (operation == u"waitingMessages"_s)
            co_return render(co_await client().waitingMessages());
        if (operation == u"openTickets"_s)
            co_return render(co_await client().openTickets());
        if (operation == u"openBugs"_s)
            co_return render(co_await client().openBugs());
        // QJsonObject keeps its keys sorted, so the text has "overdue" before "revenue" whatever
        // order the reply had.
        if (operation == u"figures"_s)
            co_return QString::fromUtf8(
                QJsonDocument(co_await client().figures()).toJson(QJsonDocument::Compact));
        if (operation == u"companyCard"_s)
            co_return (co_await client().companyCard(u"Garno"_s)).value_or(u"(rien)"_s);
        if (operation == u"ticketsClosedToday"_s)
            co_return (co_await client().ticketsClosedToday()).join(u" | "_s);
        if (operation == u"lateTickets"_s)
            co_return (co_await client().lateTickets()).join(u" | "_s);
        if (operation == u"documents"_s)
            co_return QString::fromUtf8(co_await client().documents());
        if (operation == u"contactEmail"_s)
            co_return (co_await client().contactEmail(u"42"_s)).value_or(u"(rien)"_s);
        // One block has a mission and step, the other has neither, so a single call shows which
        // blocks are sent.
        if (operation == u"send"_s) {
            QList<WorkBlock> blocks;
            blocks.append(block(u"tavio-1-0"_s, 7, 3));
            blocks.append(block(u"tavio-1-1"_s, std::nullopt, std::nullopt));
            co_return render(co_await client().send(blocks));
        }
        // The spaces around the title are deliberate: the expected body has "Site", which shows
        // that the client trims it.
        if (operation == u"createProject"_s)
            co_return render(co_await client().createProject(u" Site "_s, u"Garno"_s));
        // postNote gives no value, so "ok" stands for having ended without a failure.
        if (operation == u"postNote"_s) {
            co_await client().postNote(7, u"Compte rendu"_s, u"Tout va bien"_s);
            co_return u"ok"_s;
        }
        // A misspelt name in a table stops the whole run instead of passing as an ordinary
        // failure.
        qFatal("unknown operation");
    }

    TaskOutcome<QString> call(const QString& operation) { return Tasks::run(perform(operation)); }

    // A failure of another kind gives a fixed text, so a comparison with a hub message fails
    // legibly instead of dereferencing an empty optional.
    QString description(const TaskOutcome<QString>& outcome)
    {
        const std::optional<HubFailure> failure = outcome.failure<HubFailure>();
        return failure ? failure->description() : u"(pas d’échec du hub)"_s;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each row of its data, so no cached reply,
    // counted request or moved clock carries over.
    void init()
    {
        m_rig = std::make_unique<HubRig>();
        m_zone = std::make_unique<MachineZone>("UTC");
    }

    void cleanup()
    {
        // The rig goes first, so the client no longer exists when the machine's own zone comes
        // back.
        m_rig.reset();
        m_zone.reset();
    }

    // Each row gives one operation with the complete request it must send and the text its reply
    // must turn into. Home, targets and missions have the same request and fixture, so those rows
    // differ only in what is read from the reply.
    void operations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("accept");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result");

        const QByteArray api = "application/vnd.api+json";
        const QByteArray none;
        // The event is at 07:00 UTC, which is 09:00 in Paris in summer, the zone in which the
        // hub's times are read.
        QTest::newRow("home") << u"home"_s << QByteArray("GET") << homePath << QString() << api
                              << none << fixture(u"home.json"_s)
                              << u"tâches 3 Maquette, 4 Relecture ; événements Point client "
                                 "2025-06-03T07:00:00Z ; tickets 5"_s;
        QTest::newRow("targets")
            << u"targets"_s << QByteArray("GET") << homePath << QString() << api << none
            << fixture(u"home.json"_s)
            << u"7/3 Maquette (Site Garno) | 9/4 Relecture | 7 Refonte du site (Garno) | 12 Boutique"_s;
        // The step of 9 has no mission title, and 7 keeps the first title met.
        QTest::newRow("missions") << u"missions"_s << QByteArray("GET") << homePath << QString()
                                  << api << none << fixture(u"home.json"_s)
                                  << u"7 Site Garno | 12 Boutique"_s;
        QTest::newRow("waiting messages")
            << u"waitingMessages"_s << QByteArray("GET")
            << u"/api/index.php/v1/interactions/chat/conversations"_s << QString() << api << none
            << fixture(u"conversations.json"_s)
            << u"c1 Léa Martin : Vous avez reçu le devis ? | c3 Zoé : Rappelle-moi"_s;
        // Open, closed and late tickets use the same path and limit, and the client sorts them
        // itself. This is what lets them share one cached reply.
        QTest::newRow("open tickets")
            << u"openTickets"_s << QByteArray("GET") << ticketsPath << u"page[limit]=100"_s << api
            << none << fixture(u"tickets.json"_s) << u"T-3 urgent | T-1 low"_s;
        QTest::newRow("open bugs")
            << u"openBugs"_s << QByteArray("GET") << u"/api/index.php/v1/interactions/bugs"_s
            << u"limit=100&status=open"_s << api << none << fixture(u"bugs.json"_s)
            << u"b2 Paiement bloqué (critical) | b1 Bouton gris (low)"_s;
        QTest::newRow("figures") << u"figures"_s << QByteArray("GET")
                                 << u"/api/index.php/v1/work"_s + u"/figures"_s << QString() << api
                                 << none << fixture(u"figures.json"_s)
                                 << uR"({"overdue":{"items":[]},"revenue":{"month":1200.5}})"_s;
        QTest::newRow("tickets closed today")
            << u"ticketsClosedToday"_s << QByteArray("GET") << ticketsPath << u"page[limit]=100"_s
            << api << none << fixture(u"tickets.json"_s) << u"T-2 · Wifi"_s;
        QTest::newRow("late tickets")
            << u"lateTickets"_s << QByteArray("GET") << ticketsPath << u"page[limit]=100"_s << api
            << none << fixture(u"tickets.json"_s) << u"T-3 · Messagerie"_s;
        // The date is 180 days before 2 June 2025, at midnight in the zone set by init(). The
        // reply comes back byte for byte, without being parsed into a list.
        QTest::newRow("documents")
            << u"documents"_s << QByteArray("GET") << u"/api/index.php/v1/vundocs/documents"_s
            << u"modified_since=2024-12-04T00:00:00Z"_s << api << none
            << QByteArray(R"({"data":[{"id":"1"}]})") << uR"({"data":[{"id":"1"}]})"_s;
        QTest::newRow("contact e-mail")
            << u"contactEmail"_s << QByteArray("GET") << u"/api/index.php/v1/humans/companies/42"_s
            << QString() << api << none << fixture(u"company.json"_s) << u"compta@garno.fr"_s;
        // Only the block with a mission goes; the reply's ids must be texts.
        QTest::newRow("send")
            << u"send"_s << QByteArray("POST") << u"/api/index.php/v1/work"_s + u"/time"_s
            << QString() << api
            << QByteArray(
                   R"({"blocks":[{"app":"Code","client_id":"tavio-1-0","end":"2025-06-02T08:30:00Z","mission_id":7,"seconds":1800,"start":"2025-06-02T08:00:00Z","step_id":3,"theme":"Code"}]})")
            << QByteArray(
                   R"({"data":{"saved":[{"client_id":"tavio-1-0"},{"client_id":8}],"refused":[]}})")
            << u"saved tavio-1-0 ; refused "_s;
        // The escaped slashes in the reply's address are plain JSON for "/", so the URL reads
        // normally in the result.
        QTest::newRow("create project")
            << u"createProject"_s << QByteArray("POST")
            << u"/api/index.php/v1/work"_s + u"/missions/create"_s << QString() << api
            << QByteArray(R"({"client":"Garno","title":"Site"})")
            << QByteArray(
                   R"({"data":{"type":"missions","id":"55","attributes":{"id":55,"title":"Site","client":"Garno","url":"https:\/\/hub.example\/m\/55"}}})")
            << u"55 Site (Garno) https://hub.example/m/55"_s;
        // The reply to a note is not read. Even HTML counts as success as long as the status is a
        // good one.
        QTest::newRow("note")
            << u"postNote"_s << QByteArray("POST") << u"/api/index.php/v1/notes"_s << QString()
            << api
            << QByteArray(
                   R"({"content":"Tout va bien","scope":"mission","scope_id":7,"title":"Compte rendu"})")
            << QByteArray("<html>ignored</html>") << u"ok"_s;
    }

    void operations()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QByteArray, accept);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        useServer();
        // Registered for the row's exact method and path, so the expected result can only come
        // from a request that matches both.
        server().always(method, path, Reply::json(200, reply));

        const TaskOutcome<QString> outcome = call(operation);
        // Checked before the value is used, and with the failure's own text, so that a failing row
        // says why.
        QVERIFY2(outcome.value, qPrintable(description(outcome)));
        QCOMPARE(*outcome.value, result);
        // One operation costs exactly one request here, without a retry or a preliminary call.
        QCOMPARE(server().requestCount(), 1);
        const HttpServer::Request request = server().lastRequest();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(decodedQuery(request), query);
        QCOMPARE(request.header("Accept"), accept);
        QCOMPARE(request.header("X-Joomla-Token"), token.toUtf8());
        QCOMPARE(request.body, body);
        // A request without a body must not announce a content type, and only the POST requests
        // carry an idempotency key.
        QCOMPARE(request.hasHeader("Content-Type"), !body.isEmpty());
        QCOMPARE(request.hasHeader("Idempotency-Key"), method == "POST");
    }

    void homeTargetsAndMissionsShareOneRequest()
    {
        useServer();
        // Queued first, this unreadable body reads as an empty home rather than a failure: no
        // tasks, no events and no ticket total, hence the -1 below. It is also cached, which is
        // why the three calls make one request.
        server().enqueue("GET", homePath, Reply::json(200, QByteArray("not JSON")));
        server().always("GET", homePath, Reply::json(200, fixture(u"home.json"_s)));

        QCOMPARE(call(u"home"_s).value, u"tâches  ; événements  ; tickets -1"_s);
        QCOMPARE(call(u"targets"_s).value, QString());
        QCOMPARE(call(u"missions"_s).value, QString());
        QCOMPARE(hits(homePath), 1);

        // An empty list is kept like any other for six hours, past the home reply's 120 s.
        m_rig->clock->advanceSeconds(200);
        QCOMPARE(call(u"missions"_s).value, QString());
        QCOMPARE(hits(homePath), 1);

        // A refresh reads the home reply again, which is fetched only once it is 120 s old.
        QVERIFY(Tasks::run(client().home()).value);
        QCOMPARE(hits(homePath), 2);
        // The home reply is now 30 s old, so the forced refresh parses the targets again from the
        // cache. The count stays at 2, which shows that "true" does not by itself cause a request.
        m_rig->clock->advanceSeconds(30);
        QCOMPARE(render(*Tasks::run(client().targets(true)).value),
            u"7/3 Maquette (Site Garno) | 9/4 Relecture | 7 Refonte du site (Garno) | 12 Boutique"_s);
        // Each answer from the cache leaves the cached reply whole.
        QCOMPARE(call(u"home"_s).value, call(u"home"_s).value);
        // Checks the content too, since two equal answers could both be damaged.
        QVERIFY(call(u"home"_s).value->startsWith(u"tâches 3 Maquette"_s));
        QCOMPARE(hits(homePath), 2);
        // 30 + 100 s makes the home reply 130 s old, over its 120 s, so this time the refresh has
        // to fetch it again.
        m_rig->clock->advanceSeconds(100);
        QVERIFY(Tasks::run(client().targets(true)).value);
        QCOMPARE(hits(homePath), 3);

        // Six hours after the last parse the targets are read anew.
        m_rig->clock->advanceSeconds(21599);
        // Six hours are 21,600 s: at 21,599 s the targets are still kept, and the next second
        // makes them expire. The home reply has long expired by then, so reading the targets anew
        // costs a request.
        QVERIFY(Tasks::run(client().targets(false)).value);
        QCOMPARE(hits(homePath), 3);
        m_rig->clock->advanceSeconds(1);
        QVERIFY(Tasks::run(client().targets(false)).value);
        QCOMPARE(hits(homePath), 4);
    }

    void failedHomeFetchKeepsTheTargets()
    {
        useServer();
        // One good reply, then 503 for the rest: the targets are parsed once and can't be renewed.
        server().enqueue("GET", homePath, Reply::json(200, fixture(u"home.json"_s)));
        server().always("GET", homePath, Reply::json(503, QByteArray()));
        QVERIFY(call(u"targets"_s).value);
        // One second past the 120 s of the home reply, so the next call has to go to the server
        // and meets the 503.
        m_rig->clock->advanceSeconds(121);
        QCOMPARE(description(call(u"home"_s)), u"Orbeline a répondu 503."_s);
        const TaskOutcome<QList<WorkTarget>> refresh = Tasks::run(client().targets(true));
        QVERIFY(refresh.failure<HubFailure>() == HubFailure::http(503));
        // The failed refresh has not emptied the targets. They still give the missions, without a
        // request of their own.
        QCOMPARE(call(u"missions"_s).value, u"7 Site Garno | 12 Boutique"_s);
        // One success and two failures make three: a failed fetch is not cached, so the refresh
        // tried again.
        QCOMPARE(hits(homePath), 3);
    }

    void ticketOperationsShareOneRequest()
    {
        useServer();
        server().always("GET", ticketsPath, Reply::json(200, fixture(u"tickets.json"_s)));
        QCOMPARE(call(u"lateTickets"_s).value, u"T-3 · Messagerie"_s);
        // The age runs from the fetch, not from the last use. The calls made at 60 s do not extend
        // it, and the reply is fetched again at 120 s.
        m_rig->clock->advanceSeconds(60);
        QCOMPARE(call(u"ticketsClosedToday"_s).value, u"T-2 · Wifi"_s);
        QCOMPARE(call(u"openTickets"_s).value, u"T-3 urgent | T-1 low"_s);
        QCOMPARE(hits(ticketsPath), 1);
        m_rig->clock->advanceSeconds(60);
        QVERIFY(call(u"lateTickets"_s).value);
        QCOMPARE(hits(ticketsPath), 2);
    }

    void projectCreationEmptiesOnlyTheTargets()
    {
        useServer();
        server().enqueue("GET", homePath, Reply::json(200, fixture(u"home.json"_s)));
        server().always("GET", homePath, Reply::json(200, fixture(u"home-later.json"_s)));
        const QString created = u"/api/index.php/v1/work"_s + u"/missions/create"_s;
        // Both creations are accepted with 201, but only the second names a project, and its id
        // alone is enough.
        server().enqueue("POST", created, Reply::json(201, QByteArray()));
        server().enqueue("POST", created, Reply::json(201, QByteArray(R"({"data":{"id":40}})")));

        const QString before = call(u"missions"_s).value.value_or(QString());
        QCOMPARE(before, u"7 Site Garno | 12 Boutique"_s);
        m_rig->clock->advanceSeconds(121);
        QVERIFY(call(u"home"_s).value); // a fresher home reply; the targets stay as parsed
        QCOMPARE(call(u"missions"_s).value, before);

        // A creation the hub answers without a project keeps the targets.
        const TaskOutcome<QString> unreadable = call(u"createProject"_s);
        // The 500 is the client's own verdict: the server answered 201, but with no project to
        // read. The caller gets the same kind of failure as for a real error status.
        QVERIFY(unreadable.failure<HubFailure>() == HubFailure::http(500));
        QCOMPARE(description(unreadable), u"Orbeline a répondu 500."_s);
        QCOMPARE(call(u"missions"_s).value, before);

        // A readable one makes the next targets come from the home reply still in its cache.
        QVERIFY(call(u"createProject"_s).value);
        QCOMPARE(call(u"missions"_s).value, u"7 Refonte du site | 40 Nouveau projet"_s);
        QCOMPARE(hits(homePath), 2);
    }

    void unreadableListIs502_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("reply");
        // Each body lacks the shape its operation needs. "[1,2]" is even valid JSON, but figures
        // must be an object.
        QTest::newRow("conversations") << u"waitingMessages"_s << QByteArray(R"({"data":{}})");
        QTest::newRow("tickets") << u"openTickets"_s << QByteArray("<html></html>");
        QTest::newRow("bugs") << u"openBugs"_s << QByteArray(R"({"items":[]})");
        QTest::newRow("figures") << u"figures"_s << QByteArray("[1,2]");
    }

    void unreadableListIs502()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, reply);
        useServer();
        server().always("GET", QString(), Reply::json(200, reply));
        // The second pass comes 60 s later and fails in the same way without a new request: an
        // unreadable reply is cached like a good one and judged again at each call. Only the first
        // pass reaches the server.
        for (int i = 0; i < 2; ++i) {
            const TaskOutcome<QString> outcome = call(operation);
            QVERIFY(outcome.failure<HubFailure>() == HubFailure::http(502));
            QCOMPARE(description(outcome), u"Orbeline a répondu 502."_s);
            m_rig->clock->advanceSeconds(60);
        }
        QCOMPARE(server().requestCount(), 1);
    }

    void companyCard_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<int>("missions"); // 200: the list; else how the call fails
        QTest::addColumn<qint64>("chosen"); // 0: none
        QTest::addColumn<bool>("withProjects");

        const QStringList several { u"Garnier Frères"_s, u"Garno"_s, u"Lumen"_s };
        // The companies found are numbered from 101, so 102 is "Garno". It is chosen over "Garnier
        // Frères", which comes first, and despite the small "g" in the name asked for.
        QTest::newRow("best match") << u"garno"_s << several << 200 << qint64(102) << true;
        // When the search gives a single company, it is taken even though its name does not match.
        QTest::newRow("lone company, other name")
            << u"Zébulon"_s << QStringList { u"Garno"_s } << 200 << qint64(101) << true;
        // With several companies and no match, none is guessed, and the result is nothing rather
        // than a failure.
        QTest::newRow("several, none matches")
            << u"Zébulon"_s << several << 200 << qint64(0) << false;
        QTest::newRow("none found") << u"Garno"_s << QStringList() << 200 << qint64(0) << false;
        // The missions are an extra. Whether the call is refused, the tool fails or the hub
        // answers 503, the card still comes out, without its projects.
        QTest::newRow("missions call refused")
            << u"Garno"_s << several << -32601 << qint64(102) << false;
        QTest::newRow("missions tool failed") << u"Garno"_s << several << 1 << qint64(102) << false;
        QTest::newRow("missions hub error") << u"Garno"_s << several << 503 << qint64(102) << false;
    }

    void companyCard()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, found);
        QFETCH(int, missions);
        QFETCH(qint64, chosen);
        QFETCH(bool, withProjects);
        useServer();
        QJsonArray companies;
        // The ids are given as texts, while the later requests must send them as numbers: "102"
        // comes back as "id":102.
        for (qsizetype i = 0; i < found.size(); ++i)
            companies.append(
                QJsonObject { { u"id"_s, QString::number(101 + i) }, { u"name"_s, found.at(i) } });
        const QJsonObject company { { u"company"_s,
            QJsonObject { { u"name"_s, u"Garno"_s }, { u"industry"_s, u"Bâtiment"_s } } } };
        // Only the first mission is running, which gives the card a project that the test can look
        // for by name.
        const QJsonObject running { { u"missions"_s,
            QJsonArray { QJsonObject { { u"title"_s, u"Refonte"_s }, { u"status"_s, u"active"_s } },
                QJsonObject { { u"title"_s, u"Ancien"_s }, { u"status"_s, u"completed"_s } } } } };
        // All three tools are called through one path, so the handler tells them apart by the name
        // in the request's body.
        server().handle("POST", mcpPath, [&](const HttpServer::Request& request) {
            const QString tool
                = request.json().object().value(u"params"_s).toObject().value(u"name"_s).toString();
            if (tool == u"humans_search_companies"_s)
                return toolReply(QJsonObject { { u"companies"_s, companies } });
            if (tool == u"humans_get_company"_s)
                return toolReply(company);
            if (missions == 200)
                return toolReply(running);
            if (missions == 1)
                return toolError(u"liste indisponible"_s);
            if (missions < 0)
                return rpcError(missions, u"outil inconnu"_s);
            return Reply::json(missions, QByteArray());
        });

        const TaskOutcome<std::optional<QString>> outcome = Tasks::run(client().companyCard(name));
        QVERIFY(outcome.value);
        // Without a chosen company the call ends after the search, so no company or missions are
        // asked for.
        if (chosen == 0) {
            QVERIFY(!*outcome.value);
            QCOMPARE(server().requestCount(), 1);
            return;
        }
        // The leading "::" calls the free function, since this test method has the same name. It
        // writes the expected text, so what is checked here is which replies reach it, not its
        // wording.
        QCOMPARE(*outcome.value,
            ::companyCard(company, withProjects ? std::optional(running) : std::nullopt));
        QCOMPARE(outcome.value->value_or(QString()).contains(u"Refonte"_s), withProjects);

        const QList<HttpServer::Request>& requests = server().requests();
        // Search, company and missions, in that order. The count is 3 even when the missions fail,
        // so that call is made once and not repeated.
        QCOMPARE(requests.size(), 3);
        const QString id = QString::number(chosen);
        // Keys sorted, "/" written "\/", as every hub body.
        const QStringList expected {
            uR"({"id":1,"jsonrpc":"2.0","method":"tools\/call","params":{"arguments":{"limit":10,"query":"%1"},"name":"humans_search_companies"}})"_s
                .arg(name),
            uR"({"id":1,"jsonrpc":"2.0","method":"tools\/call","params":{"arguments":{"id":%1},"name":"humans_get_company"}})"_s
                .arg(id),
            uR"({"id":1,"jsonrpc":"2.0","method":"tools\/call","params":{"arguments":{"client_company_id":%1,"limit":25},"name":"work_list_missions"}})"_s
                .arg(id),
        };
        for (int i = 0; i < 3; ++i) {
            const HttpServer::Request& request = requests.at(i);
            QCOMPARE(QString::fromUtf8(request.body), expected.at(i));
            QCOMPARE(request.header("Accept"), QByteArray("application/json"));
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(request.header("X-Joomla-Token"), token.toUtf8());
            // Tool calls are POST requests as well, but they go without the key that the REST
            // writes carry.
            QVERIFY(!request.hasHeader("Idempotency-Key"));
        }
    }

    void companyCardFailures_data()
    {
        QTest::addColumn<QString>("failing"); // the tool whose call fails
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::newRow("search refused") << u"humans_search_companies"_s << u"rpc"_s
                                        << u"Orbeline a refusé la demande (outil inconnu)."_s;
        QTest::newRow("search tool error")
            << u"humans_search_companies"_s << u"tool"_s
            << u"Orbeline n'a pas pu répondre : recherche impossible"_s;
        QTest::newRow("search unreadable") << u"humans_search_companies"_s << u"unreadable"_s
                                           << u"Réponse de Orbeline illisible."_s;
        QTest::newRow("search expired") << u"humans_search_companies"_s << u"401"_s
                                        << u"Reconnecte-toi à Orbeline : ton accès a expiré."_s;
        QTest::newRow("company refused") << u"humans_get_company"_s << u"rpc"_s
                                         << u"Orbeline a refusé la demande (outil inconnu)."_s;
        QTest::newRow("company hub error")
            << u"humans_get_company"_s << u"503"_s << u"Orbeline a répondu 503."_s;
        QTest::newRow("company connection dropped")
            << u"humans_get_company"_s << u"drop"_s << QString();
    }

    void companyCardFailures()
    {
        QFETCH(QString, failing);
        QFETCH(QString, how);
        QFETCH(QString, text);
        useServer();
        const QJsonObject found { { u"companies"_s,
            QJsonArray { QJsonObject { { u"id"_s, 7 }, { u"name"_s, u"Garno"_s } } } } };
        server().handle("POST", mcpPath, [&](const HttpServer::Request& request) {
            const QString tool
                = request.json().object().value(u"params"_s).toObject().value(u"name"_s).toString();
            // The tools that are not under test must succeed. The search finds one company, so the
            // rows about humans_get_company really get as far as that call.
            if (tool != failing)
                return toolReply(tool == u"humans_search_companies"_s ? found : QJsonObject());
            if (how == u"rpc"_s)
                return rpcError(-32601, u"outil inconnu"_s);
            if (how == u"tool"_s)
                return toolError(u"recherche impossible"_s);
            // A well-formed JSON-RPC reply whose result has no content, which must be reported as
            // unreadable and not as an empty card.
            if (how == u"unreadable"_s)
                return Reply::json(200, QByteArray(R"({"jsonrpc":"2.0","id":1,"result":{}})"));
            if (how == u"drop"_s)
                return Reply::drop();
            return Reply::json(how.toInt(), QByteArray());
        });
        const TaskOutcome<std::optional<QString>> outcome
            = Tasks::run(client().companyCard(u"Garno"_s));
        QVERIFY(!outcome.value);
        // A dropped connection comes through as its own type of failure, not as a hub failure, so
        // there is no text to compare.
        if (how == u"drop"_s) {
            QVERIFY(outcome.failure<TransportFailure>());
            return;
        }
        // Refusals and errors of a tool arrive as McpFailure, HTTP statuses as HubFailure. Either
        // is accepted here, and the text tells the cases apart.
        const std::optional<McpFailure> mcp = outcome.failure<McpFailure>();
        const std::optional<HubFailure> hub = outcome.failure<HubFailure>();
        QVERIFY(mcp || hub);
        QCOMPARE(mcp ? mcp->description() : hub->description(), text);
    }

    void failuresReachTheCaller_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status"); // 0: no hub configured
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");

        // The hub's own title is quoted for 422 and 500, but a 401 keeps its fixed text even with
        // this body. Without a title, 422 has a default wording and 503 gives just the number.
        const QByteArray titled = R"({"errors":[{"title":"Le titre est vide"}]})";
        QTest::newRow("home, expired")
            << u"home"_s << 401 << titled << u"Reconnecte-toi à Orbeline : ton accès a expiré."_s;
        QTest::newRow("late tickets, forbidden")
            << u"lateTickets"_s << 403 << QByteArray()
            << u"Orbeline refuse : ce compte n'a pas le droit de faire ça."_s;
        QTest::newRow("documents, hub error")
            << u"documents"_s << 500 << titled << u"Orbeline a une erreur : Le titre est vide"_s;
        QTest::newRow("send, refused data")
            << u"send"_s << 422 << titled << u"Orbeline refuse : Le titre est vide"_s;
        QTest::newRow("project, no mailbox")
            << u"createProject"_s << 409 << QByteArray()
            << u"Relie ton compte de messagerie dans Orbeline \u203A Messagerie, puis réessaie."_s;
        QTest::newRow("note, unavailable")
            << u"postNote"_s << 503 << QByteArray() << u"Orbeline a répondu 503."_s;
        QTest::newRow("missions, not connected")
            << u"missions"_s << 0 << QByteArray() << u"Tavio n'est pas connecté à Orbeline."_s;
        QTest::newRow("bugs, expired") << u"openBugs"_s << 401 << QByteArray()
                                       << u"Reconnecte-toi à Orbeline : ton accès a expiré."_s;
        QTest::newRow("conversations, not found")
            << u"waitingMessages"_s << 404 << QByteArray()
            << u"Orbeline ne sait pas encore faire ça (mise à jour à venir)."_s;
        QTest::newRow("card, refused data") << u"companyCard"_s << 422 << QByteArray()
                                            << u"Orbeline a refusé les données (nom vide ?)."_s;
        QTest::newRow("figures, not connected")
            << u"figures"_s << 0 << QByteArray() << u"Tavio n'est pas connecté à Orbeline."_s;
        QTest::newRow("closed tickets, not connected")
            << u"ticketsClosedToday"_s << 0 << QByteArray()
            << u"Tavio n'est pas connecté à Orbeline."_s;
    }

    void failuresReachTheCaller()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        // Status 0 leaves the client without a hub, so the operation has to fail on its own.
        if (status != 0)
            useServer();
        // With the method and path left empty, one registration answers whichever operation the
        // row names.
        server().always("", QString(), Reply::json(status, body));
        QCOMPARE(description(call(operation)), text);
        // An unconnected client sends nothing, and a failed call is not tried again.
        QCOMPARE(server().requestCount(), status == 0 ? 0 : 1);
    }

    void transportFailuresReachTheCaller()
    {
        useServer();
        server().always("", QString(), Reply::drop());
        // One read and one write, so that both kinds of request are seen to pass the failure on.
        QVERIFY(call(u"home"_s).failure<TransportFailure>());
        QVERIFY(call(u"send"_s).failure<TransportFailure>());
    }

    void contactEmail_data()
    {
        QTest::addColumn<int>("status"); // 0: not connected; -1: the connection drops
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("email"); // "(rien)": nothing
        QTest::addColumn<bool>("throws");

        // The value is inserted as raw JSON, so a row writes its own quotes for a text and can
        // also give a bare number.
        const auto email = [](const char* value) {
            return QByteArray(R"({"data":{"attributes":{"contact_email":)") + value + "}}}";
        };
        QTest::newRow("spaces and tab trimmed")
            << 200 << fixture(u"company.json"_s) << u"compta@garno.fr"_s << false;
        // Only spaces and tabs are trimmed, and only at the ends. The space before the final CR
        // stays, because the CR stands outside it.
        QTest::newRow("line breaks kept")
            << 200 << email(R"("\ncompta@garno.fr \r")") << u"\ncompta@garno.fr \r"_s << false;
        QTest::newRow("no at sign")
            << 200 << email(R"(" compta.garno.fr ")") << u"(rien)"_s << false;
        QTest::newRow("not a text") << 200 << email("42") << u"(rien)"_s << false;
        QTest::newRow("no attributes")
            << 200 << QByteArray(R"({"data":{"contact_email":"a@b.fr"}})") << u"(rien)"_s << false;
        QTest::newRow("not JSON") << 200 << QByteArray("a@b.fr") << u"(rien)"_s << false;
        // Apart from expired access, a failure here means "no address known": 404, 403, 500, a
        // dropped connection and a missing hub all give nothing without throwing.
        QTest::newRow("not found") << 404 << QByteArray() << u"(rien)"_s << false;
        QTest::newRow("forbidden") << 403 << QByteArray() << u"(rien)"_s << false;
        QTest::newRow("hub error")
            << 500 << QByteArray(R"({"errors":[{"title":"Base indisponible"}]})") << u"(rien)"_s
            << false;
        QTest::newRow("not connected") << 0 << QByteArray() << u"(rien)"_s << false;
        QTest::newRow("connection dropped") << -1 << QByteArray() << u"(rien)"_s << false;
        // The exception to the rule: it is thrown, so the caller can ask the user to reconnect
        // instead of showing a contact without an address.
        QTest::newRow("expired") << 401 << QByteArray() << QString() << true;
    }

    void contactEmail()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, email);
        QFETCH(bool, throws);
        if (status != 0)
            useServer();
        server().always("", QString(), status == -1 ? Reply::drop() : Reply::json(status, body));
        const TaskOutcome<QString> outcome = call(u"contactEmail"_s);
        // The failure is checked by type and status as well as by text, since the text alone could
        // come from another source.
        if (throws) {
            QVERIFY(outcome.failure<HubFailure>() == HubFailure::http(401));
            QCOMPARE(description(outcome), u"Reconnecte-toi à Orbeline : ton accès a expiré."_s);
        } else {
            QCOMPARE(outcome.value, email);
        }
    }

    void contactEmailSendsOnlyNumbers_data()
    {
        QTest::addColumn<QString>("company");
        QTest::newRow("empty") << QString();
        // The company's id becomes the last part of the request path, so a text with "/", "?" or
        // "%" could change which address is called. Such a text must be turned down before a
        // request is made.
        QTest::newRow("climbing the path") << u"42/../../work"_s + u"/time"_s;
        QTest::newRow("a query") << u"42?page=1"_s;
        QTest::newRow("encoded slash") << u"42%2F7"_s;
        QTest::newRow("a space") << u"4 2"_s;
        QTest::newRow("a sign") << u"-42"_s;
        // A pattern ending in "$" would accept this one, because "$" also matches just before a
        // final line break.
        QTest::newRow("a line break") << u"42\n"_s;
        // Unicode counts these and the fullwidth ones as digits, and so does QChar::isDigit(). The
        // check has to be limited to 0 to 9.
        QTest::newRow("other digits") << u"٤٢"_s;
        QTest::newRow("fullwidth digits") << u"４２"_s;
    }

    void contactEmailSendsOnlyNumbers()
    {
        QFETCH(QString, company);
        useServer();
        server().always("", QString(), Reply::json(200, fixture(u"company.json"_s)));
        const TaskOutcome<std::optional<QString>> outcome
            = Tasks::run(client().contactEmail(company));
        QVERIFY(outcome.value);
        QVERIFY(!*outcome.value);
        // Gives a request sent by mistake time to arrive. Without the wait, a count of 0 could
        // simply be too early.
        QTest::qWait(20);
        QCOMPARE(server().requestCount(), 0);
    }

    void writesCarryTheirKeys()
    {
        useServer();
        // Readable for each of the three writes: it names a project for the creation, and it
        // reports no block saved or refused for the sends.
        server().setDefaultReply(Reply::json(200, QByteArray(R"({"data":{"id":9}})")));
        const QList<WorkBlock> blocks { block(u"tavio-1-0"_s, 7, std::nullopt) };
        const QList<WorkBlock> unbooked { block(u"tavio-1-0"_s, std::nullopt, std::nullopt) };
        // The order of these calls fixes the indexes used below: 0 and 1 are the same send, 2 and
        // 3 the sends with nothing to book, 4 and 5 the projects, 6 and 7 the notes.
        QVERIFY(Tasks::run(client().send(blocks)).value);
        QVERIFY(Tasks::run(client().send(blocks)).value);
        QVERIFY(Tasks::run(client().send(unbooked)).value);
        QVERIFY(Tasks::run(client().send({})).value);
        for (int i = 0; i < 2; ++i)
            QVERIFY(Tasks::run(client().createProject(u"Site"_s, u"Garno"_s)).value);
        for (int i = 0; i < 2; ++i)
            QVERIFY(Tasks::run(client().postNote(7, u"Titre"_s, u"Même texte"_s)).value);

        const QList<HttpServer::Request>& requests = server().requests();
        QCOMPARE(requests.size(), 8);
        const auto key = [&](int i) { return requests[i].header("Idempotency-Key"); };
        for (int i = 0; i < 8; ++i)
            QVERIFY(!key(i).isEmpty());
        // The key of a send depends on its content, so sending the same blocks again gives the
        // same key and can be recognised as a repeat.
        QCOMPARE(key(0), key(1));
        // The path goes into the key without its leading "/", unlike the path the request shows.
        // Adding it would give another key.
        QCOMPARE(key(0),
            Idempotency::key(
                std::nullopt, u"POST"_s, u"api/index.php/v1/work"_s + u"/time"_s, requests[0].body)
                .toUtf8());
        // Blocks without a mission still send an empty list, under the key of that body.
        QCOMPARE(requests[2].body, QByteArray(R"({"blocks":[]})"));
        QCOMPARE(requests[3].body, requests[2].body);
        QCOMPARE(key(2), key(3));
        QVERIFY(key(2) != key(0));
        // Two creations with the same title and client are two separate wishes, so each call gets
        // a new key even though the bodies are equal. Notes behave the same way.
        QVERIFY(key(4) != key(5));
        QCOMPARE(requests[4].body, requests[5].body);
        QVERIFY(key(6) != key(7));
        QCOMPARE(requests[6].body, requests[7].body);
    }

    void sendReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result");

        // A refusal without a reason gets "refusé", so a refused block still has something to
        // show.
        QTest::newRow("data wrapper, default reason")
            << 200
            << QByteArray(R"({"data":{"saved":[{"client_id":"A"}],"refused":[{"client_id":"B"}]}})")
            << u"saved A ; refused B=refusé"_s;
        // The same lists are accepted without the "data" wrapper around them.
        QTest::newRow("top level")
            << 200
            << QByteArray(
                   R"({"saved":[{"client_id":"A"},{"client_id":"C"}],"refused":[{"client_id":"B","reason":"mission close"}]})")
            << u"saved A,C ; refused B=mission close"_s;
        // A number as client_id, another key and a bare text are each skipped without failing the
        // reply, which leaves both lists empty.
        QTest::newRow("ids must be texts")
            << 200
            << QByteArray(
                   R"({"data":{"saved":[{"client_id":1},{"id":"A"},"A"],"refused":[{"client_id":2,"reason":"x"}]}})")
            << u"saved  ; refused "_s;
        // The last entry for a block replaces the earlier one, and a reason that is not a text
        // counts as missing.
        QTest::newRow("later refusal wins")
            << 200
            << QByteArray(
                   R"({"refused":[{"client_id":"B","reason":"premier"},{"client_id":"B","reason":"second"},{"client_id":"C","reason":3}]})")
            << u"saved  ; refused B=second,C=refusé"_s;
        // "data" is only followed when it is an object. Otherwise the lists are looked for at the
        // top level, where A is found.
        QTest::newRow("data not an object")
            << 200 << QByteArray(R"({"data":[1],"saved":[{"client_id":"A"}]})")
            << u"saved A ; refused "_s;
        QTest::newRow("members of another type")
            << 200 << QByteArray(R"({"saved":{"client_id":"A"},"refused":"B"})")
            << u"saved  ; refused "_s;
        // A good status with an unreadable body is not a failure, but nothing is reported as saved
        // either, so the caller can't take the blocks for accepted.
        QTest::newRow("not JSON") << 201 << QByteArray("<html>ok</html>") << u"saved  ; refused "_s;
        QTest::newRow("empty") << 204 << QByteArray() << u"saved  ; refused "_s;
    }

    void sendReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        useServer();
        server().always("POST", QString(), Reply::json(status, reply));
        QCOMPARE(call(u"send"_s).value, result);
    }

    void parisDatesWhateverTheMachineZone()
    {
        MachineZone::set("Pacific/Kiritimati"); // UTC+14: already 3 June at noon
        // 22:00 UTC is midnight in Paris, where 3 June is just beginning, and 12:00 on 3 June on
        // this machine. Both agree on the day here, so only the tickets' own times can tell the
        // zones apart.
        restartClock(QDateTime(QDate(2025, 6, 2), QTime(22, 0), Qt::UTC));
        server().always("GET", homePath, Reply::json(200, fixture(u"home.json"_s)));
        // "Today" is the machine's day, but the hub's times are in Paris time. Read as local
        // times, the two tickets would swap: T-5 would fall on 2 June and be left out, and T-6 on
        // 3 June and be listed.
        server().always("GET", ticketsPath,
            Reply::json(200,
                QByteArray(
                    R"({"data":[{"id":"5","attributes":{"ticket_number":"T-5","subject":"Paris","ticket_status":"resolved","resolved_at":"2025-06-02 20:00:00"}},{"id":"6","attributes":{"ticket_number":"T-6","subject":"Local","ticket_status":"closed","closed_date":"2025-06-03 15:00:00"}}]})")));

        const TaskOutcome<OrbelineHome> home = Tasks::run(client().home());
        QVERIFY(home.value && home.value->events.size() == 1);
        // Compared as an instant: 09:00 in Paris is 07:00 UTC. Read in the machine's zone, the
        // same text would mean 19:00 UTC on the day before.
        QCOMPARE(home.value->events.first().start,
            QDateTime(QDate(2025, 6, 3), QTime(9, 0), QTimeZone("Europe/Paris")));
        // 20:00 in Paris is 08:00 on the 3rd here; 15:00 on the 3rd in Paris is the 4th here.
        QCOMPARE(call(u"ticketsClosedToday"_s).value, u"T-5 · Paris"_s);
    }

    void documentsQueryChangesAtLocalMidnight()
    {
        MachineZone::set("America/New_York"); // UTC-4 in June, UTC-5 in December
        restartClock(QDateTime(QDate(2025, 6, 2), QTime(4, 30), Qt::UTC)); // 00:30 there
        // Local midnight on 2 June is 04:00 UTC. Going back 180 times 86,400 s keeps that 04:00,
        // although New York is at UTC-5 in December; stepping back by calendar days would give
        // 05:00 instead.
        const auto since = [this] {
            const TaskOutcome<QByteArray> outcome = Tasks::run(client().documents());
            return outcome.value ? server().lastRequest().queryValue(u"modified_since"_s)
                                 : u"(échec)"_s;
        };
        // 180 days of 86,400 s before local midnight, written in UTC.
        QCOMPARE(since(), u"2024-12-04T04:00:00Z"_s);
        // One second less than 23 hours after 00:30 is still the same local day, although the UTC
        // date has already changed to 3 June. The query must not move with the UTC date.
        m_rig->clock->advanceSeconds(23 * 3600 - 1); // 23:29:59 there
        QCOMPARE(since(), u"2024-12-04T04:00:00Z"_s);
        // The same query was sent twice, so documents are fetched at each call and not kept by the
        // client.
        QCOMPARE(server().requestCount(), 2);
        m_rig->clock->advanceSeconds(3600); // 00:29:59 the next day
        QCOMPARE(since(), u"2024-12-05T04:00:00Z"_s);
    }

    void mcpEndpoint()
    {
        // No hub is set up at this point, so there is no address to give.
        QVERIFY(!client().mcpEndpoint());

        // This hub lives under a path and ends in "/". The endpoint must keep the path and join
        // the rest without doubling the slash.
        m_rig->hub.point(server().url(u"/hub/"_s), token);
        std::optional<HubClient::McpEndpoint> endpoint = client().mcpEndpoint();
        QVERIFY(endpoint);
        QCOMPARE(endpoint->url, server().url(u"/hub/api/index.php/v1/mcp"_s));
        QCOMPARE(endpoint->headers, (QMap<QString, QString> { { u"X-Joomla-Token"_s, token } }));

        // A token of spaces counts as no token, so an otherwise good address gives no endpoint.
        m_rig->hub.point(server().baseUrl(), u"  "_s);
        QVERIFY(!client().mcpEndpoint());
        m_rig->hub.point(QUrl(u"http://hub.example.org"_s), token);
        QVERIFY(!client().mcpEndpoint());

        // The paired hub, with its token from the secret store.
        m_rig->hub.unpoint();
        // Removes any stored token, so the next check shows that a configured hub is not enough by
        // itself.
        m_rig->secrets.remove(u"tavio"_s, u"hub"_s);
        // Any host from the list will do, so the test takes the first one instead of naming it and
        // needs no change when the list does.
        const QString trusted = *Pairing::trustedHubs().constBegin();
        SourcesConfig config;
        config.hub = u"https://"_s + trusted + u"/orbeline"_s;
        SourcesConfig::save(config, SourcesConfig::url());
        QVERIFY(!client().mcpEndpoint());
        // Stored with a line break at the end, as a token saved from a file might be. The header
        // must carry "secret" without it, since a line break can't be part of a header value.
        m_rig->secrets.put(u"tavio"_s, u"hub"_s, "secret\n");
        endpoint = client().mcpEndpoint();
        QVERIFY(endpoint);
        QCOMPARE(endpoint->url.toString(),
            u"https://"_s + trusted + u"/orbeline/api/index.php/v1/mcp"_s);
        QCOMPARE(endpoint->headers.value(u"X-Joomla-Token"_s), u"secret"_s);
        // Giving out the endpoint is a purely local answer: the whole test has not sent a single
        // request.
        QCOMPARE(server().requestCount(), 0);
    }
};

TAVIO_TEST(HubCallsTest)
#include "HubCallsTest.moc"
