/*
 * Runs the hub client against a local HTTP server and checks both ends of an exchange: what
 * arrived on the wire and what value or failure the caller got. A fresh rig is built before each
 * test; most tests point the hub at the rig's server, drive one request to its end through get()
 * or post(), then read the requests the server recorded. The pairing and keyring tests fill the
 * sources file and the secret store instead. The cache tests move the rig's clock by hand, so
 * nothing waits for real time to pass.
 */
#include "Hub/HubClient.h"
#include "Base/Uuid.h"
#include "Hub/Idempotency.h"
#include "Hub/Pairing.h"
#include "HubRig.h"
#include "Notifications/SourcesConfig.h"
#include "support/HttpServer.h"
#include "support/MemorySecretStore.h"
#include "support/SecretLog.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QFile>
#include <QSet>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;

// Needed for a Reply to be a column of a data-driven test: transportFailures_data() stores it in a
// row and QFETCH takes it out again. It has to stand at global scope, outside the anonymous
// namespace.
Q_DECLARE_METATYPE(HttpServer::Reply)

namespace {

// Has to stay the same text as the one init() gives to the log watch, or the tests would send a
// token that nobody is looking for in the log.
const QString token = u"tok-123"_s;
const QString vndApi = u"application/vnd.api+json"_s;

// Gives equal content at each call. headersPerKind() relies on this to work out the expected bytes
// a second time, and writesWithoutActionRepeatTheirKey() to make two posts identical.
Json sampleBody()
{
    Json body = Json::object();
    body.insert(u"title"_s, u"Site/app"_s);
    body.insert(u"client"_s, u"Garno"_s);
    return body;
}

// Headers the network stack adds on its own; every other one must be ours.
const QSet<QByteArray> transportHeaders { "host", "connection", "accept-encoding",
    "accept-language", "user-agent", "content-length" };

} // namespace

class HubClientTest : public QObject {
    Q_OBJECT

private:
    // Lives from init() to cleanup() only, so client() and server() may be used inside a test slot
    // but not in a _data slot, which Qt Test runs before init().
    std::unique_ptr<HubRig> m_rig;

    HubClient& client() { return *m_rig->client; }
    HttpServer& server() { return m_rig->server; }

    // Hands the hub over directly, past the sources file and its list of trusted hosts. The token
    // goes along with the address; without a usable one the client counts as not connected.
    void useServer() { m_rig->hub.point(m_rig->server.baseUrl(), token); }

    // Saves a configuration in which only the hub is set. It stores no token, so a test that wants
    // a connected client must also put one in the secret store.
    void configureHub(const QString& hub)
    {
        SourcesConfig config;
        config.hub = hub;
        SourcesConfig::save(config, SourcesConfig::url());
    }

    // Returns only when the task has ended, so the server's records can be checked right after.
    // The path is the short form: "work/home" arrives as /api/index.php/work/home. Reads go
    // through the cache, so a second get() with the same path and query may send nothing.
    TaskOutcome<QByteArray> get(const QString& path, const QMap<QString, QString>& query = {})
    {
        return Tasks::run(client().read(path, query));
    }

    // Takes the full path below the hub's base, "api/index.php/v1/..." included, unlike get().
    // Leaving the body out sends sampleBody(), while passing std::nullopt sends no body at all.
    // Without an action the request still gets an Idempotency-Key, unless the accepted type is
    // plain application/json.
    TaskOutcome<QByteArray> post(const QString& path,
        const std::optional<Json>& body = sampleBody(),
        const std::optional<QUuid>& action = std::nullopt,
        const QString& accept = u"application/vnd.api+json"_s)
    {
        return Tasks::run(client().request(path, u"POST"_s, {}, body, accept, action));
    }

private:
    // Every secret this class handles is watched in the log, test by test.
    std::optional<SecretLog> m_log;

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no cache entry,
    // clock offset or recorded request carries over. The log watch starts first, so that it also
    // covers what is logged while the rig is being built.
    void init()
    {
        m_log.emplace(QList<QByteArray> { "tok-123" });
        m_rig = std::make_unique<HubRig>();
    }

    // Undoes init() in reverse order: the rig and its client go while the log is still being
    // watched.
    void cleanup()
    {
        m_rig.reset();
        m_log.reset();
    }

    // The key does not depend on the body: a write without a body still carries one, while the
    // tool endpoint sends a body and no key.
    void headersPerKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("accept");
        QTest::addColumn<bool>("hasBody");
        QTest::addColumn<bool>("hasKey");
        QTest::newRow("read") << u"read"_s << QByteArray("application/vnd.api+json") << false
                              << false;
        QTest::newRow("JSON:API write")
            << u"write"_s << QByteArray("application/vnd.api+json") << true << true;
        QTest::newRow("write without body")
            << u"bare write"_s << QByteArray("application/vnd.api+json") << false << true;
        QTest::newRow("tool endpoint")
            << u"tool"_s << QByteArray("application/json") << true << false;
    }

    void headersPerKind()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, accept);
        QFETCH(bool, hasBody);
        QFETCH(bool, hasKey);
        useServer();
        const QUuid action = QUuid::createUuid();

        TaskOutcome<QByteArray> outcome;
        QString path;
        // Here path is what must appear on the wire, so it is written in full even for the read,
        // where get() receives the short form and the client adds "api/index.php/".
        if (kind == u"read"_s) {
            path = u"api/index.php/work"_s + u"/home"_s;
            outcome = get(u"work/home"_s);
        } else if (kind == u"write"_s) {
            path = u"api/index.php/v1/work"_s + u"/missions/create"_s;
            outcome = post(path, sampleBody(), action);
        } else if (kind == u"bare write"_s) {
            path = u"api/index.php/v1/work"_s + u"/missions/7/capture"_s;
            outcome = post(path, std::nullopt, action);
        } else {
            path = u"api/index.php/v1/mcp"_s;
            outcome = post(path, sampleBody(), std::nullopt, u"application/json"_s);
        }
        QVERIFY(outcome.value);
        QCOMPARE(server().requestCount(), 1);
        const HttpServer::Request request = server().lastRequest();

        QCOMPARE(request.method, kind == u"read"_s ? QByteArray("GET") : QByteArray("POST"));
        QCOMPARE(request.path, u"/"_s + path);
        QCOMPARE(request.header("X-Joomla-Token"), token.toUtf8());
        QCOMPARE(request.header("Accept"), accept);
        QCOMPARE(request.hasHeader("Content-Type"), hasBody);
        // The bytes must be exactly those of Idempotency::body(), since the key is computed over
        // them. Another way of writing the same JSON would give a key that does not belong to the
        // body sent. With no body, the Content-Type header must be absent as well.
        if (hasBody) {
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(request.body, Idempotency::body(sampleBody()));
        } else {
            QVERIFY(request.body.isEmpty());
        }
        QCOMPARE(request.hasHeader("Idempotency-Key"), hasKey);
        if (hasKey) {
            // A request made without a body is given to key() as no value rather than as an empty
            // byte array, just as post() received it.
            const std::optional<QByteArray> body
                = hasBody ? std::optional(request.body) : std::nullopt;
            QCOMPARE(request.header("Idempotency-Key"),
                Idempotency::key(action, u"POST"_s, path, body).toUtf8());
        }
        // Looks from the other side, so that a header nobody planned fails the test. Names are
        // lowered first because HTTP header names ignore case and the set is in lower case.
        // Content-Type and Idempotency-Key count as ours only in the rows that expect them.
        for (const HttpServer::Header& header : request.headers) {
            const QByteArray name = header.first.toLower();
            const bool ours = name == "x-joomla-token" || name == "accept"
                || (hasBody && name == "content-type") || (hasKey && name == "idempotency-key");
            QVERIFY2(ours || transportHeaders.contains(name), "unexpected header " + header.first);
        }
    }

    // Without an action the key follows from the request alone, so two equal posts share it. A
    // fresh action changes the key although path and body stay the same, which is how a caller
    // marks an equal write as a separate one.
    void writesWithoutActionRepeatTheirKey()
    {
        useServer();
        const QString path = u"api/index.php/v1/notes"_s;
        QVERIFY(post(path).value);
        QVERIFY(post(path).value);
        QVERIFY(post(path, sampleBody(), QUuid::createUuid()).value);
        const QList<HttpServer::Request>& requests = server().requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].header("Idempotency-Key"), requests[1].header("Idempotency-Key"));
        QVERIFY(requests[2].header("Idempotency-Key") != requests[0].header("Idempotency-Key"));
    }

    void noCookieGoesBack()
    {
        // The two reads use different paths so that the second cannot come from the cache; the
        // count of 2 confirms that it reached the server. Path=/ makes the cookie valid for the
        // second path too, so a client that kept cookies would send it back.
        useServer();
        server().enqueue(
            Reply::json(200, QByteArray("{}")).withHeader("Set-Cookie", "session=abc; Path=/"));
        QVERIFY(get(u"work/home"_s).value);
        QVERIFY(get(u"work/figures"_s).value);
        QCOMPARE(server().requestCount(), 2);
        QVERIFY(!server().lastRequest().hasHeader("Cookie"));
    }

    void queryIsSortedAndEncoded()
    {
        useServer();
        QVERIFY(
            get(u"interactions/tickets"_s, { { u"status"_s, u"open"_s }, { u"limit"_s, u"100"_s } })
                .value);
        // The map is written with status first, yet limit leads on the wire because a QMap is
        // walked in key order. The order in which a caller lists the parameters thus never changes
        // the URL.
        QCOMPARE(server().lastRequest().target,
            QByteArray("/api/index.php/interactions/tickets?limit=100&status=open"));

        // Each odd character could spoil a query: a bare + can be read as a space, & and = would
        // split the value, and # would start a fragment. The checks are that the value decodes to
        // the same text, that the plus travels as %2B, and that one parameter has not become two.
        const QString odd = u"a+b&c=d é/#"_s;
        QVERIFY(get(u"vundocs/documents"_s, { { u"q"_s, odd } }).value);
        const HttpServer::Request request = server().lastRequest();
        QCOMPARE(request.queryValue(u"q"_s), odd);
        QVERIFY(request.target.contains("%2B"));
        QCOMPARE(request.query.queryItems().size(), 1);
    }

    // For a hub that lives below the root of its site: the request path is appended to /hub.
    // Resolving it as an absolute path would drop that part.
    void baseKeepsItsPath()
    {
        m_rig->hub.point(server().url(u"/hub"_s), token);
        QVERIFY(get(u"work/home"_s).value);
        QCOMPARE(server().lastRequest().path, u"/hub/api/index.php/work"_s + u"/home"_s);
    }

    // The title sent by the hub is shown only for some statuses: 413 and 422 put "Orbeline refuse"
    // before it, 503 "Orbeline a une erreur". With 400, 401, 403 and 409 the same title is ignored
    // and a fixed sentence is used. The column said is true where the hub's own words appear.
    void statusFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("said");
        QTest::addColumn<QString>("text");

        const QByteArray titled = R"({"errors":[{"title":"Le titre est vide"}]})";
        QTest::newRow("401 even with a title")
            << 401 << titled << false << u"Reconnecte-toi à Orbeline : ton accès a expiré."_s;
        QTest::newRow("403") << 403 << titled << false
                             << u"Orbeline refuse : ce compte n'a pas le droit de faire ça."_s;
        QTest::newRow("404") << 404 << QByteArray() << false
                             << u"Orbeline ne sait pas encore faire ça (mise à jour à venir)."_s;
        QTest::newRow("409")
            << 409 << titled << false
            << u"Relie ton compte de messagerie dans Orbeline \u203A Messagerie, puis réessaie."_s;
        QTest::newRow("422 titled")
            << 422 << titled << true << u"Orbeline refuse : Le titre est vide"_s;
        // An empty errors list counts as no title. 422 then has a sentence of its own, while 503
        // falls back to the general one that names the status.
        QTest::newRow("422 untitled") << 422 << QByteArray(R"({"errors":[]})") << false
                                      << u"Orbeline a refusé les données (nom vide ?)."_s;
        QTest::newRow("413 titled")
            << 413 << titled << true << u"Orbeline refuse : Le titre est vide"_s;
        QTest::newRow("503 titled")
            << 503 << titled << true << u"Orbeline a une erreur : Le titre est vide"_s;
        QTest::newRow("503 untitled")
            << 503 << QByteArray("<html></html>") << false << u"Orbeline a répondu 503."_s;
        // This title is treated as if there were none: the text is the general one and the kind is
        // http, not said.
        QTest::newRow("500 not found")
            << 500 << QByteArray(R"({"errors":[{"title":"Resource not found"}]})") << false
            << u"Orbeline a répondu 500."_s;
        QTest::newRow("400") << 400 << titled << false << u"Orbeline a répondu 400."_s;
        // With no Location there is nowhere to go, so the redirect itself is reported as the
        // failure.
        QTest::newRow("302 without a place")
            << 302 << QByteArray() << false << u"Orbeline a répondu 302."_s;
    }

    void statusFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, said);
        QFETCH(QString, text);
        useServer();
        // The empty method and path make this reply apply to whatever is asked, so a repeated
        // request would be answered, and counted, too.
        server().always("", QString(), Reply::json(status, body));

        const TaskOutcome<QByteArray> outcome = post(u"api/index.php/v1/work"_s + u"/time"_s);
        const std::optional<HubFailure> failure = outcome.failure<HubFailure>();
        QVERIFY(failure);
        QVERIFY(failure->kind() == (said ? HubFailure::Kind::said : HubFailure::Kind::http));
        QCOMPARE(failure->status(), status);
        QCOMPARE(failure->description(), text);
        // Leaves time for a late second attempt to reach the server before the count is read.
        QTest::qWait(50);
        QCOMPARE(server().requestCount(), 1); // never retried
    }

    // A 2xx reply is a success whatever it holds: an empty body, HTML or raw bytes are handed over
    // unchanged, and making sense of them is left to the caller.
    void successGivesTheBytes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("200 empty") << 200 << QByteArray();
        QTest::newRow("201 not JSON") << 201 << QByteArray("<html>ok</html>");
        QTest::newRow("204") << 204 << QByteArray();
        // The length has to be given because the data starts with a zero byte; without it the
        // QByteArray would end there and the row would test an empty body.
        QTest::newRow("299 binary") << 299 << QByteArray("\x00\xff\x01", 3);
    }

    void successGivesTheBytes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        useServer();
        server().always("", QString(), Reply::fixed(status, body, "application/octet-stream"));
        const TaskOutcome<QByteArray> outcome = post(u"api/index.php/v1/notes"_s);
        QVERIFY(outcome.value);
        QCOMPARE(*outcome.value, body);
    }

    // In the rows with %1 the port of the rig's server is filled in, so a client that accepted
    // such an address would show up in the request count. Most rows have a token in the store,
    // which leaves the address as the only reason for refusal.
    void notConnected_data()
    {
        QTest::addColumn<QString>("hub"); // written to the sources file; empty: none
        QTest::addColumn<QString>("testBase"); // a hub handed in; empty: the paired one
        QTest::addColumn<QString>("testToken"); // stored with the hub handed in
        QTest::addColumn<bool>("hubToken"); // a token in the secret store

        // The rows are built around the first trusted host, so they follow the list when it
        // changes. The list must hold at least one host for this to be valid.
        const QString T = *Pairing::trustedHubs().constBegin();
        QTest::newRow("no hub") << QString() << QString() << QString() << true;
        QTest::newRow("http hub") << u"http://"_s + T << QString() << QString() << true;
        // The scheme has to be written in lower case, whereas capitals in the host are accepted,
        // as connected_data() shows.
        QTest::newRow("HTTPS written in capitals")
            << u"HTTPS://"_s + T << QString() << QString() << true;
        QTest::newRow("untrusted hub")
            << u"https://127.0.0.1:%1"_s << QString() << QString() << true;
        QTest::newRow("look-alike suffix")
            << u"https://"_s + T + u".evil.example"_s << QString() << QString() << true;
        QTest::newRow("look-alike prefix") << u"https://x"_s + T << QString() << QString() << true;
        QTest::newRow("trailing dot")
            << u"https://"_s + T + u"."_s << QString() << QString() << true;
        // In this address the trusted name is only the user part before the @; the host that would
        // be contacted is 127.0.0.1. A check that merely looks for the name at the start would let
        // it through.
        QTest::newRow("trusted name as user")
            << u"https://"_s + T + u"@127.0.0.1:%1"_s << QString() << QString() << true;
        QTest::newRow("not a URL") << u"https://exa mple"_s << QString() << QString() << true;
        QTest::newRow("trusted hub, no token")
            << u"https://"_s + T << QString() << QString() << false;
        QTest::newRow("hub handed in by name")
            << QString() << u"http://localhost:%1"_s << token << true;
        QTest::newRow("hub handed in on another address")
            << QString() << u"http://127.0.0.2:%1"_s << token << true;
        QTest::newRow("hub handed in over ftp")
            << QString() << u"ftp://127.0.0.1:%1"_s << token << true;
        // hubToken is false here because notConnected() fills the store after handing in the hub,
        // and a good token put there would defeat the blank one.
        QTest::newRow("hub handed in, blank token")
            << QString() << u"http://127.0.0.1:%1"_s << u" "_s << false;
    }

    void notConnected()
    {
        QFETCH(QString, hub);
        QFETCH(QString, testBase);
        QFETCH(QString, testToken);
        QFETCH(bool, hubToken);
        const QString port = QString::number(server().port());
        // Only texts with a %1 go through arg(), since QString warns when there is no place marker
        // to replace.
        if (!hub.isEmpty())
            configureHub(hub.contains(u"%1"_s) ? hub.arg(port) : hub);
        if (!testBase.isEmpty())
            m_rig->hub.point(QUrl(testBase.arg(port)), testToken);
        if (hubToken)
            m_rig->secrets.put(u"tavio"_s, u"hub"_s, token.toUtf8());

        // The three answers have to agree: isConnected() says no, and a read and a write both fail
        // as not connected without a request being sent.
        QVERIFY(!client().isConnected());
        const TaskOutcome<QByteArray> read = get(u"work/home"_s);
        QVERIFY(read.failure<HubFailure>() == HubFailure::notConnected());
        QCOMPARE(
            read.failure<HubFailure>()->description(), u"Tavio n'est pas connecté à Orbeline."_s);
        QVERIFY(
            post(u"api/index.php/v1/notes"_s).failure<HubFailure>() == HubFailure::notConnected());
        QTest::qWait(50);
        QCOMPARE(server().requestCount(), 0);
    }

    void connected_data()
    {
        QTest::addColumn<QString>("hub");
        const QString T = *Pairing::trustedHubs().constBegin();
        QTest::newRow("as paired") << u"https://"_s + T;
        // Capitals in the host, an explicit port and a path with a closing slash do not stop a hub
        // from being trusted; the comparison concerns the host name.
        QTest::newRow("host in capitals, port and path")
            << u"https://"_s + T.toUpper() + u":8443/orbeline/"_s;
    }

    void connected()
    {
        QFETCH(QString, hub);
        configureHub(hub);
        // Blanks and a line end around the stored token do no harm. The test stops at
        // isConnected(), because a real request would go out to the trusted host itself.
        m_rig->secrets.put(u"tavio"_s, u"hub"_s, "  " + token.toUtf8() + "\n");
        QVERIFY(client().isConnected());
        // The answer changes on the same client at once, so it is worked out at each call and not
        // remembered from the one before.
        m_rig->secrets.setReachable(false);
        QVERIFY(!client().isConnected());
    }

    // A keyring that cannot give the token: locked, it still holds the pairing; silent, it
    // cannot tell. Either way nothing is sent and the failure says why, not "not connected".
    void keyringStates_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("locked"); // else unreachable
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("text");
        QTest::newRow("locked") << true << true << true << u"Le trousseau est verrouillé"_s;
        // A locked keyring can still tell that it holds no token, so this is the plain "not
        // connected" case and not a keyring failure.
        QTest::newRow("locked, no token")
            << false << true << false << u"Tavio n'est pas connecté à Orbeline."_s;
        QTest::newRow("unreachable")
            << true << false << false
            << u"Le trousseau de la session est inaccessible (aucun service de secrets)"_s;
    }

    void keyringStates()
    {
        QFETCH(bool, stored);
        QFETCH(bool, locked);
        QFETCH(bool, connected);
        QFETCH(QString, text);
        configureHub(u"https://"_s + *Pairing::trustedHubs().constBegin());
        if (stored)
            m_rig->secrets.put(u"tavio"_s, u"hub"_s, token.toUtf8());
        if (locked)
            m_rig->secrets.setLocked(true);
        else
            m_rig->secrets.setReachable(false);

        QCOMPARE(client().isConnected(), connected);
        // No endpoint is given in any of these rows, not even the locked one, where isConnected()
        // is true. Being connected therefore does not mean that the token can be read right now.
        QVERIFY(!client().mcpEndpoint());
        const auto read = get(u"work/home"_s).failure<HubFailure>();
        const auto write = post(u"api/index.php/v1/notes"_s).failure<HubFailure>();
        QVERIFY(read && write);
        QCOMPARE(read->description(), text);
        QVERIFY(*write == *read);
        // The kind follows stored, not connected: in the unreachable row isConnected() is false,
        // yet the failure is of the keyring kind.
        QVERIFY(
            read->kind() == (stored ? HubFailure::Kind::keyring : HubFailure::Kind::notConnected));

        // Both states are lifted, whichever the row had set. The same client must recover at once,
        // which shows that an earlier keyring failure is not kept.
        m_rig->secrets.setLocked(false);
        m_rig->secrets.setReachable(true);
        QCOMPARE(client().isConnected(), stored);
    }

    // The address, path and body stay the same and only the token changes between the two posts,
    // so a client that held on to the first token would send it again here.
    void tokenIsReadForEveryRequest()
    {
        useServer();
        QVERIFY(post(u"api/index.php/v1/notes"_s).value);
        m_rig->hub.point(server().baseUrl(), u"other"_s);
        QVERIFY(post(u"api/index.php/v1/notes"_s).value);
        QCOMPARE(server().lastRequest().header("X-Joomla-Token"), QByteArray("other"));
    }

    void redirectElsewhereIsRefused()
    {
        // A second server on the same machine has another port and so is another origin. Following
        // the redirect would carry the request, with its token header, away from the hub.
        HttpServer elsewhere;
        useServer();
        server().always("", u"/api/index.php/work"_s + u"/home"_s,
            Reply::fixed(302).withHeader("Location", elsewhere.url(u"/steal"_s).toEncoded()));
        const TaskOutcome<QByteArray> outcome = get(u"work/home"_s);
        QVERIFY(outcome.failure<HubFailure>() == HubFailure::http(302));
        QTest::qWait(50);
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    // The target is on the hub's own origin, so the redirect is followed within the same read and
    // the token is sent again on the second request. The caller sees only the final body.
    void redirectOnTheHubIsFollowed()
    {
        useServer();
        server().enqueue("GET", u"/api/index.php/work"_s + u"/home"_s,
            Reply::fixed(302).withHeader("Location", server().url(u"/moved/home"_s).toEncoded()));
        server().enqueue(
            "GET", u"/moved/home"_s, Reply::json(200, QByteArray(R"({"moved":true})")));
        const TaskOutcome<QByteArray> outcome = get(u"work/home"_s);
        QVERIFY(outcome.value);
        QCOMPARE(*outcome.value, QByteArray(R"({"moved":true})"));
        QCOMPARE(server().requestCount(), 2);
        QCOMPARE(server().lastRequest().header("X-Joomla-Token"), token.toUtf8());
    }

    void silentServerTimesOut()
    {
        useServer();
        // Must come before the request, which would otherwise wait for the client's normal limit.
        // The held request is let go at the end, once the failure has been checked.
        m_rig->shortenTimeout(300);
        server().always("", QString(), Reply::hold());
        const TaskOutcome<QByteArray> outcome = get(u"work/home"_s);
        const std::optional<TransportFailure> failure = outcome.failure<TransportFailure>();
        QVERIFY(failure);
        QVERIFY(failure->isTimeout());
        QCOMPARE(failure->description(), u"Le serveur n’a pas répondu à temps."_s);
        server().release();
    }

    void transportFailures_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("connection dropped") << Reply::drop();
        // The status is 200, but only 10 of the 100 bytes arrive. A good status is not enough: a
        // body cut short must end as a transport failure and not as a shorter value.
        QTest::newRow("body cut short") << Reply::cut(200, QByteArray(100, 'x'), 10);
    }

    void transportFailures()
    {
        QFETCH(Reply, reply);
        useServer();
        server().always("", QString(), reply);
        const TaskOutcome<QByteArray> outcome = get(u"work/home"_s);
        QVERIFY(!outcome.value);
        QVERIFY(outcome.failure<TransportFailure>());
        QVERIFY(!outcome.failure<TransportFailure>()->description().isEmpty());
    }

    // Qt's transport sends a request once more when the connection closes before any byte of
    // the reply; a write resent that way must keep its key, so the hub applies it once.
    void transportResendKeepsTheKey()
    {
        useServer();
        server().always("POST", QString(), Reply::drop());
        QVERIFY(post(u"api/index.php/v1/work"_s + u"/time"_s, sampleBody(), QUuid::createUuid())
                    .failure<TransportFailure>());
        // The exact number is left open because the resend is up to Qt. The check that the key is
        // not empty matters: if no key were sent, the comparisons below would match empty values
        // and pass.
        QVERIFY(server().requestCount() >= 1);
        const QByteArray key = server().requests().first().header("Idempotency-Key");
        QVERIFY(!key.isEmpty());
        for (const HttpServer::Request& request : server().requests())
            QCOMPARE(request.header("Idempotency-Key"), key);
    }

    void certificateErrorsAreNotIgnored()
    {
        // A TLS server whose self-signed certificate no authority vouches for.
        QFile certFile(QStringLiteral(HUB_FIXTURES "/selfsigned-cert.pem"));
        QFile keyFile(QStringLiteral(HUB_FIXTURES "/selfsigned-key.pem"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        QSslServer tlsServer;
        tlsServer.setSslConfiguration(tls);
        // Counts the handshakes that complete on the server's side. Zero means that the client
        // broke off before any request, and with it the token, could be sent. The counter is
        // attached when a handshake starts, early enough not to miss its end.
        int encrypted = 0;
        connect(&tlsServer, &QSslServer::startedEncryptionHandshake, this, [&](QSslSocket* socket) {
            connect(socket, &QSslSocket::encrypted, this, [&] { ++encrypted; });
        });
        QVERIFY(tlsServer.listen(QHostAddress::LocalHost));

        // The address itself is one the client accepts, which leaves the certificate as the only
        // cause of the failure.
        m_rig->hub.point(QUrl(u"https://127.0.0.1:%1"_s.arg(tlsServer.serverPort())), token);
        const TaskOutcome<QByteArray> outcome = get(u"work/home"_s);
        const std::optional<TransportFailure> failure = outcome.failure<TransportFailure>();
        QVERIFY(failure);
        QVERIFY(failure->error() == QNetworkReply::SslHandshakeFailedError);
        QVERIFY(failure->description().startsWith(u"Connexion sécurisée impossible"_s));
        QCOMPARE(encrypted, 0);
    }

    void unwritableBodySendsNothing()
    {
        useServer();
        Json body = Json::object();
        // JSON has no way to write NaN, so the body cannot be turned into bytes and the task fails
        // before anything is sent. The failure is a general one and not a HubFailure, because the
        // hub had no part in it.
        body.insert(u"seconds"_s, Json(std::numeric_limits<double>::quiet_NaN()));
        const TaskOutcome<QByteArray> outcome = post(u"api/index.php/v1/work"_s + u"/time"_s, body);
        QVERIFY(outcome.threw<Failure>());
        QVERIFY(!outcome.threw<HubFailure>());
        QTest::qWait(50);
        QCOMPARE(server().requestCount(), 0);
    }

    void readCacheLastsJustUnder120s()
    {
        useServer();
        int served = 0;
        // Each reply carries its own running number, so the body tells which request it came from
        // and a cached answer shows as a repeated number.
        server().handle("GET", QString(), [&served](const HttpServer::Request&) {
            return Reply::json(200, QByteArray::number(++served));
        });
        const QMap<QString, QString> query { { u"limit"_s, u"5"_s } };
        QCOMPARE(get(u"work/home"_s, query).value, QByteArray("1"));
        // The clock counts milliseconds: at 119999 the entry still answers, and one more makes
        // 120000, where it has expired. The hit in between does not extend its life. The read
        // without a query took number 2, so the renewed one gets 3.
        m_rig->clock->advance(119999);
        QCOMPARE(get(u"work/home"_s, query).value, QByteArray("1"));
        QCOMPARE(server().requestCount(), 1);
        // Another query is another entry.
        QCOMPARE(get(u"work/home"_s).value, QByteArray("2"));
        m_rig->clock->advance(1);
        QCOMPARE(get(u"work/home"_s, query).value, QByteArray("3"));
        QCOMPARE(server().requestCount(), 3);
    }

    void readCacheAnswersBeforeTheConnection()
    {
        useServer();
        QVERIFY(get(u"work/home"_s).value);
        // The cache is asked before the connection is checked, so a fresh entry answers even
        // without a token. At 119 seconds it still does; at 119 + 2 = 121 it has expired and the
        // missing token comes to light.
        m_rig->secrets.remove(u"tavio"_s, u"hub"_s); // the token is removed
        m_rig->clock->advanceSeconds(119);
        QCOMPARE(get(u"work/home"_s).value, QByteArray(R"({"data":[]})"));
        m_rig->clock->advanceSeconds(2);
        QVERIFY(get(u"work/home"_s).failure<HubFailure>() == HubFailure::notConnected());
    }

    void failedReadKeepsTheCache()
    {
        useServer();
        // The replies are used in this order, one for each request. After 121 seconds the old body
        // is no longer served in place of the error: the caller gets the 500.
        server().enqueue("GET", QString(), Reply::json(200, QByteArray("old")));
        server().enqueue("GET", QString(), Reply::json(500, QByteArray()));
        server().enqueue("GET", QString(), Reply::json(200, QByteArray("new")));
        QCOMPARE(get(u"work/home"_s).value, QByteArray("old"));
        m_rig->clock->advanceSeconds(121);
        QVERIFY(get(u"work/home"_s).failure<HubFailure>() == HubFailure::http(500));
        // The failure stored nothing fresh: the next read goes to the hub again.
        QCOMPARE(get(u"work/home"_s).value, QByteArray("new"));
        QCOMPARE(server().requestCount(), 3);
    }

    // The key is sorted like the query on the wire but is not encoded: spaces, & and é stay as
    // they are. It is therefore meant for looking things up, not for building a URL. The question
    // mark stays even when there are no parameters.
    void readKeyIsPlainText()
    {
        QCOMPARE(HubClient::readKey(u"interactions/tickets"_s,
                     { { u"status"_s, u"open"_s }, { u"limit"_s, u"100"_s } }),
            u"interactions/tickets?limit=100&status=open"_s);
        QCOMPARE(HubClient::readKey(u"vundocs/documents"_s, { { u"q"_s, u"a b&c=é"_s } }),
            u"vundocs/documents?q=a b&c=é"_s);
        QCOMPARE(HubClient::readKey(u"work/home"_s, {}), u"work/home?"_s);
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc file included after the class; without it the
// slots would have no meta-object and the test would not link.
TAVIO_TEST(HubClientTest)
#include "HubClientTest.moc"
