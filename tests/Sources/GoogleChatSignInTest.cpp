/*
 * Runs the Google Chat sign-in end to end against a local HTTP server that plays the token
 * endpoint and a simulated browser that plays the user. A test prepares a Rig and enqueues the
 * token reply, then run() starts the sign-in coroutine; its open callback hands the authorization
 * address to the browser, whose requests go to the loopback listener, and an Outcome records how
 * the coroutine ended. The last tests drive Loopback alone, with raw sockets where the exact bytes
 * of a reply matter. Nothing here moves unless a test spins the event loop, so the waits all go
 * through qWaitFor with a limit of 5 seconds.
 */
#include "Base/Defaults.h"
#include "Sources/GoogleChatSource.h"
#include "Sources/Loopback.h"
#include "support/HttpServer.h"
#include "support/MemorySecretStore.h"
#include "support/SecretLog.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using ChatError = GoogleChatSource::ChatError;

namespace {

// A browser that first asks the loopback for its icon, then follows the redirect of its script
// ("{state}" stands for the state of the authorization address). Keeps every page it got.
struct FakeBrowser {
    // One finished reply. The status stays 0 when no HTTP answer came, because a missing attribute
    // converts to 0.
    struct Page {
        int status = 0;
        QString body;
    };

    QNetworkAccessManager network;
    std::optional<QString> redirect; // the redirect's query, or none: the user never comes back
    QList<QUrl> opened;
    QList<Page> pages;

    // Sends the redirect from the callback of the icon request, so that pages holds the icon's
    // reply at index 0 and the redirect's at index 1. The tests rely on that order.
    void open(const QUrl& address)
    {
        opened.append(address);
        const QUrlQuery query(address);
        // The address sits percent-encoded inside another address, so it has to be fully decoded
        // before it can be parsed as one itself.
        const QUrl back(query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
        const QString state = query.queryItemValue(u"state"_s, QUrl::FullyDecoded);
        // Resolving an absolute path keeps the listener's host and port. The lambda copies back
        // and state, since open() has returned by the time it runs.
        fetch(back.resolved(QUrl(u"/favicon.ico"_s)), [this, back, state] {
            // With no redirect the browser stops after the icon, and the sign-in is left waiting
            // until its own time-out.
            if (!redirect)
                return;
            QUrl target = back;
            target.setPath(u"/"_s);
            // The replacement works on a copy, so the template stays intact. The query counts as
            // already encoded: "4%2Fabc%2Bdef" goes out with its escapes, and decoding them is the
            // listener's work.
            target.setQuery(QString(*redirect).replace(u"{state}"_s, state), QUrl::StrictMode);
            fetch(target, [] {});
        });
    }

    // Records the reply whether the request succeeded or failed, then goes on with the next step.
    // The page is appended before then() runs, which keeps pages in the order of the chain.
    void fetch(const QUrl& url, std::function<void()> then)
    {
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, then] {
            pages.append({ reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                QString::fromUtf8(reply->readAll()) });
            // The reply is still emitting its signal here, so it may not be deleted directly.
            reply->deleteLater();
            then();
        });
    }
};

// Builds a token in the three-part form of a JWT, with the payload as the middle part in unpadded
// base64url. The last part is fixed and not computed from the payload, so these tokens cannot
// exercise a signature check. Raw bytes are taken so that a test can choose the exact payload,
// such as an empty "sub".
QString idToken(const QByteArray& payload)
{
    return u"eyJhbGciOiJSUzI1NiJ9."_s
        + QString::fromLatin1(
            payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + u".c2ln"_s;
}

// How a sign-in ended. The fields that are set tell which exception came: kind, text and status
// belong to ChatError, loopback to LoopbackFailure. Success is done together with an empty
// failure.
struct Outcome {
    bool done = false;
    QString failure; // the description; empty on success
    std::optional<ChatError::Kind> kind;
    QString text; // badRedirect's text
    int status = -1;
    std::optional<LoopbackFailure::Kind> loopback;
};

// Turns the exceptions of the sign-in into plain values that a test can compare. The outcome is
// held by reference, so it must live until done is set. An exception of another type passes by
// these handlers and leaves done false, which run() reports as a sign-in that did not finish.
QCoro::Task<> signIn(
    GoogleChatConfig config, GoogleChatSource::SignInContext context, Outcome& outcome)
{
    try {
        co_await GoogleChatSource::signIn(std::move(config), std::move(context));
    } catch (const ChatError& error) {
        outcome.failure = error.description();
        outcome.kind = error.kind();
        outcome.text = error.text();
        outcome.status = error.status();
    } catch (const LoopbackFailure& error) {
        // Handlers are tried in order; with Failure last, the two types that carry more detail are
        // tried first.
        outcome.failure = error.description();
        outcome.loopback = error.kind();
    } catch (const Failure& error) {
        outcome.failure = error.description();
    }
    outcome.done = true;
}

// Google's token endpoint, a secret store, the defaults and the browser of one sign-in.
struct Rig {
    TempEnv env;
    HttpServer google;
    MemorySecretStore secrets;
    // Members are initialised in the order of their declaration, so env must stay above this line,
    // which already asks it for a path.
    Defaults defaults { env.path(u"defaults.json"_s) };
    FakeBrowser browser;
    // The secret holds "+", "/", "=" and "&", which would change their meaning in a form body if
    // they were sent unescaped.
    GoogleChatConfig config { .clientID = u"client.apps"_s, .clientSecret = u"s+e/c=r&t"_s };
    // Far longer than the 5 seconds run() allows, so a redirect time-out cannot be mistaken for
    // another failure. The time-out row of failures() sets it to 0.
    std::chrono::milliseconds wait = std::chrono::minutes(5);
    Outcome outcome;

    // Runs the sign-in until it has ended and the browser has at least the given number of pages.
    // Both are needed: the coroutine can be done before the browser has read its last page. A
    // value of 2 means the icon and the redirect, 0 leaves the browser out of account.
    Outcome run(int pages)
    {
        GoogleChatSource::SignInContext context {
            .secrets = secrets,
            .open = [this](const QUrl& url) { browser.open(url); },
            .defaults = defaults,
            .endpoints = { google.baseUrl(), google.baseUrl(), google.url(u"/"_s) },
            .redirectWait = wait,
        };
        // A QCoro task starts at once: the sign-in runs to its first suspension within this call,
        // and the event loop below carries it on.
        auto task = signIn(config, context, outcome);
        Q_UNUSED(task);
        // Running out of time only prints a warning. The caller then gets the outcome as it
        // stands, with done possibly still false.
        if (!QTest::qWaitFor([&] { return outcome.done && browser.pages.size() >= pages; }, 5000))
            qWarning("sign-in or browser did not finish");
        return outcome;
    }
};

// The raw reply of the listener to one request, read until the listener closes.
QByteArray rawReply(quint16 port, const QByteArray& request)
{
    // Both handlers are connected before the connection is opened, so neither signal can be
    // missed.
    QTcpSocket socket;
    QByteArray reply;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { reply += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    // The state leaves UnconnectedState with connectToHost and returns to it when the peer closes
    // or when the connection is refused. A refusal therefore gives an empty reply, which is how
    // the tests recognise a closed listener.
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000))
        qWarning("the listener did not close the connection");
    // Picks up what may still be in the socket's buffer; it stays readable after the
    // disconnection.
    return reply + socket.readAll();
}

// The outcome of one wait for the redirect, spun on the event loop.
struct Waited {
    // The parameters count only if error is null.
    bool done = false;
    Loopback::Parameters parameters;
    std::exception_ptr error;
};

// Keeps whatever exception ends the wait as a pointer, so that a test can rethrow it and look at
// its type outside the coroutine.
QCoro::Task<> collect(Loopback& loopback, std::chrono::milliseconds timeout, Waited& out)
{
    try {
        out.parameters = co_await loopback.waitForRedirect(timeout);
    } catch (...) {
        out.error = std::current_exception();
    }
    out.done = true;
}

// Runs one wait to its end. The default time-out of 0 suits tests whose result is already there: a
// stored result is delivered even then, while a wait without one would end as timed out.
Waited wait(Loopback& loopback, std::chrono::milliseconds timeout = std::chrono::milliseconds(0))
{
    Waited out;
    auto task = collect(loopback, timeout, out);
    Q_UNUSED(task);
    if (!QTest::qWaitFor([&] { return out.done; }, 5000))
        qWarning("the wait did not end");
    return out;
}

} // namespace

class GoogleChatSignInTest : public QObject {
    Q_OBJECT
private:
    // Every secret this class handles is watched in the log, test by test.
    std::optional<SecretLog> m_log;

private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function and each data row, so the watch
    // starts anew each time. The values are the access and refresh tokens of signsIn() and the
    // client secret of Rig.
    void init() { m_log.emplace(QList<QByteArray> { "ya29.a", "1//r+f/x", "s+e/c=r&t" }); }
    void cleanup() { m_log.reset(); }

    void signsIn()
    {
        Rig rig;
        // An older user is stored first, so that the check at the end shows a replacement and not
        // just a first write.
        rig.defaults.set(u"gchat.me"_s, u"users/old"_s);
        // The code comes twice and the first one must win. It also arrives escaped, and has to be
        // decoded exactly once to become "4/abc+def".
        rig.browser.redirect = u"state={state}&code=4%2Fabc%2Bdef&code=second&scope=x"_s;
        rig.google.enqueue("POST", u"/token"_s,
            HttpServer::Reply::json(200,
                QJsonObject { { u"access_token"_s, u"ya29.a"_s }, { u"expires_in"_s, 3599 },
                    { u"refresh_token"_s, u"1//r+f/x"_s },
                    { u"id_token"_s, idToken("{\"sub\":\"1234\"}") } }));

        const Outcome outcome = rig.run(2);
        QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));

        // The authorization address, its items in order.
        QCOMPARE(rig.browser.opened.size(), 1);
        const QUrl authorization = rig.browser.opened.first();
        QCOMPARE(authorization.path(), u"/o/oauth2/v2/auth"_s);
        const QUrlQuery query(authorization);
        QStringList names;
        for (const auto& item : query.queryItems())
            names.append(item.first);
        QCOMPARE(names,
            QStringList({ u"client_id"_s, u"redirect_uri"_s, u"response_type"_s, u"scope"_s,
                u"code_challenge"_s, u"code_challenge_method"_s, u"state"_s, u"access_type"_s,
                u"prompt"_s }));
        auto item
            = [&](const QString& name) { return query.queryItemValue(name, QUrl::FullyDecoded); };
        const QString redirect = item(u"redirect_uri"_s);
        // QUrl gives -1 for an address without a port, so this fails unless the listener put a
        // real one into the address.
        QVERIFY(QUrl(redirect).port() > 0);
        // Rebuilding the address from its port shows that nothing else is in it, not even a
        // trailing slash.
        QCOMPARE(redirect, u"http://127.0.0.1:%1"_s.arg(QUrl(redirect).port()));
        QCOMPARE(item(u"scope"_s), GoogleChat::scopes().join(u' '));
        QCOMPARE(item(u"code_challenge_method"_s), u"S256"_s);
        QCOMPARE(item(u"state"_s).size(), 43);
        QCOMPARE(item(u"access_type"_s), u"offline"_s);
        QCOMPARE(item(u"prompt"_s), u"consent"_s);

        // The icon gets the 404 and the wait goes on; the redirect gets the confirmation.
        QCOMPARE(rig.browser.pages.at(0).status, 404);
        QCOMPARE(rig.browser.pages.at(0).body, u"Not found"_s);
        QCOMPARE(rig.browser.pages.at(1).status, 200);
        QVERIFY(rig.browser.pages.at(1).body.contains(u"Tavio est connecté à Google Chat."_s));

        // The exchange: every field, the first code, and no "+" left to read as a space.
        QCOMPARE(rig.google.requestCount(), 1);
        const HttpServer::Request token = rig.google.lastRequest();
        QCOMPARE(token.method, QByteArray("POST"));
        QCOMPARE(token.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(token.formValue(u"client_id"_s), u"client.apps"_s);
        QCOMPARE(token.formValue(u"client_secret"_s), u"s+e/c=r&t"_s);
        QCOMPARE(token.formValue(u"code"_s), u"4/abc+def"_s);
        QCOMPARE(token.formValue(u"grant_type"_s), u"authorization_code"_s);
        QCOMPARE(token.formValue(u"redirect_uri"_s), redirect);
        // The test cannot know the random verifier, so it derives the challenge from the verifier
        // sent to the token endpoint and compares it with the one in the authorization address.
        QCOMPARE(GoogleChat::codeChallenge(token.formValue(u"code_verifier"_s)),
            item(u"code_challenge"_s));
        // The raw body is checked as well, because formValue() decodes and would not show how the
        // characters were sent: "s+e/c=r&t" must travel as "s%2Be%2Fc%3Dr%26t".
        QVERIFY(token.body.contains("client_secret=s%2Be%2Fc%3Dr%26t"));
        QVERIFY(!token.body.contains('+'));

        QCOMPARE(rig.secrets.read(u"tavio"_s, u"google"_s), QByteArray("1//r+f/x"));
        // The "sub" of the ID token, 1234, is stored with "users/" in front, the form in which the
        // API names a sender.
        QCOMPARE(rig.defaults.string(u"gchat.me"_s), u"users/1234"_s);

        // The listener is closed.
        QVERIFY(rawReply(QUrl(redirect).port(), "GET /?code=x HTTP/1.1\r\n\r\n").isEmpty());
    }

    // An ID token with an empty "sub" must not overwrite the stored user, and the sign-in still
    // succeeds.
    void idTokenWithoutUserKeepsMe()
    {
        Rig rig;
        // Without a client secret the field must be left out of the request altogether, not sent
        // empty. The last check looks for its name in the body.
        rig.config.clientSecret.reset();
        rig.defaults.set(u"gchat.me"_s, u"users/old"_s);
        rig.browser.redirect = u"code=c&state={state}"_s;
        rig.google.enqueue("POST", u"/token"_s,
            HttpServer::Reply::json(200,
                QJsonObject { { u"access_token"_s, u"a"_s }, { u"refresh_token"_s, u"r"_s },
                    { u"id_token"_s, idToken("{\"sub\":\"\"}") } }));
        QVERIFY(rig.run(2).failure.isEmpty());
        QCOMPARE(rig.secrets.read(u"tavio"_s, u"google"_s), QByteArray("r"));
        QCOMPARE(rig.defaults.string(u"gchat.me"_s), u"users/old"_s);
        QVERIFY(!rig.google.lastRequest().body.contains("client_secret"));
    }

    // Each row breaks the sign-in at one point: the redirect, the exchange, the store or the wait.
    // The token status does double duty, as the reply to enqueue and as the sign that one exchange
    // is expected.
    void failures_data()
    {
        QTest::addColumn<QString>("redirect"); // empty: none
        QTest::addColumn<int>("tokenStatus"); // 0: no exchange expected
        QTest::addColumn<QByteArray>("tokenBody");
        QTest::addColumn<bool>("storeReachable");
        QTest::addColumn<QString>("text"); // badRedirect's text, "http <status>", "timed out" or ""
        QTest::addColumn<QString>("page"); // in the browser's last page; empty: no page

        const QByteArray tokens = "{\"access_token\":\"a\",\"refresh_token\":\"r\"}";
        QTest::newRow("wrong state") << u"code=c&state=other"_s << 0 << QByteArray() << true
                                     << u"state mismatch"_s << u"ne correspond pas à la demande"_s;
        QTest::newRow("no state") << u"code=c"_s << 0 << QByteArray() << true << u"state mismatch"_s
                                  << u"ne correspond pas à la demande"_s;
        // The state is judged before anything else: an error that comes with a wrong state is
        // reported as a state mismatch, not as a refusal.
        QTest::newRow("error with a wrong state")
            << u"error=access_denied&state=x"_s << 0 << QByteArray() << true << u"state mismatch"_s
            << u"ne correspond pas"_s;
        QTest::newRow("access refused")
            << u"error=access_denied&state={state}"_s << 0 << QByteArray() << true
            << u"access_denied"_s << u"Google a refusé l’accès (access_denied)."_s;
        // The failure keeps the decoded text "<b>no", while the page shows it escaped.
        QTest::newRow("error text is escaped")
            << u"error=%3Cb%3Eno&state={state}"_s << 0 << QByteArray() << true << u"<b>no"_s
            << u"(&lt;b&gt;no)"_s;
        // An empty error counts as no error, so the missing code is what gets reported.
        QTest::newRow("no code") << u"error=&state={state}"_s << 0 << QByteArray() << true
                                 << u"no code"_s << u"pas donné de code"_s;
        QTest::newRow("no refresh token")
            << u"code=c&state={state}"_s << 200 << QByteArray("{\"access_token\":\"a\"}") << true
            << u"no refresh token"_s << u"jeton de renouvellement"_s;
        QTest::newRow("refused exchange")
            << u"code=c&state={state}"_s << 400 << QByteArray("{\"error\":\"invalid_grant\"}")
            << true << u"http 400"_s << u"statut HTTP 400"_s;
        QTest::newRow("undecodable exchange")
            << u"code=c&state={state}"_s << 200 << QByteArray("<html>") << true << QString()
            << u"illisible"_s;
        // The exchange itself succeeds here; the sign-in fails afterwards, when the refresh token
        // cannot be stored.
        QTest::newRow("keyring refuses")
            << u"code=c&state={state}"_s << 200 << tokens << false << QString() << u"trousseau"_s;
        QTest::newRow("time-out") << QString() << 0 << QByteArray() << true << u"timed out"_s
                                  << QString();
    }

    void failures()
    {
        QFETCH(QString, redirect);
        QFETCH(int, tokenStatus);
        QFETCH(QByteArray, tokenBody);
        QFETCH(bool, storeReachable);
        QFETCH(QString, text);
        QFETCH(QString, page);

        Rig rig;
        if (!redirect.isEmpty())
            rig.browser.redirect = redirect;
        else
            rig.wait = std::chrono::milliseconds(0);
        // With a status of 0 nothing is enqueued, and the request count below confirms that the
        // token endpoint was not called.
        if (tokenStatus)
            rig.google.enqueue(
                "POST", u"/token"_s, HttpServer::Reply::json(tokenStatus, tokenBody));
        rig.secrets.setReachable(storeReachable);

        const Outcome outcome = rig.run(redirect.isEmpty() ? 0 : 2);
        QVERIFY(outcome.done);
        QVERIFY(!outcome.failure.isEmpty());
        // The expected text also picks the field to look at: the loopback's kind, the HTTP status
        // or the text of a ChatError. An empty text leaves just the general checks and the page.
        if (text == u"timed out"_s)
            QVERIFY(outcome.loopback == LoopbackFailure::Kind::timedOut);
        else if (text.startsWith(u"http "_s))
            QCOMPARE(u"http %1"_s.arg(outcome.status), text);
        else if (!text.isEmpty())
            QCOMPARE(outcome.text, text);
        // One exchange at most: a refused or unreadable reply is not tried again.
        QCOMPARE(rig.google.requestCount(), tokenStatus ? 1 : 0);

        // The reply to the redirect reports failures of the later steps too, such as the exchange
        // or the store.
        if (!page.isEmpty()) {
            const FakeBrowser::Page& last = rig.browser.pages.last();
            QVERIFY2(last.body.contains(u"La connexion à Google Chat n'a pas abouti."_s),
                qPrintable(last.body));
            QVERIFY2(last.body.contains(page), qPrintable(last.body));
            QVERIFY(last.body.contains(u"Tu peux fermer cet onglet et réessayer depuis Tavio."_s));
            QVERIFY(!last.body.contains(u"<b>"_s));
        }
        // The store is made reachable again before it is examined. A failed sign-in must leave
        // neither a secret nor a user behind.
        rig.secrets.setReachable(true);
        QCOMPARE(rig.secrets.count(), 0);
        QVERIFY(!rig.defaults.contains(u"gchat.me"_s));
    }

    // The redirect may arrive before anyone waits for it. The listener keeps its parameters, and a
    // later wait gets them even with a time-out of 0.
    void redirectBeforeTheWaitCounts()
    {
        const auto loopback = Loopback::start(u"S"_s);
        FakeBrowser browser;
        browser.fetch(
            QUrl(u"http://127.0.0.1:%1/?state=S&code=early"_s.arg(loopback->port())), [] {});
        QVERIFY(QTest::qWaitFor([&] { return loopback->hasResult(); }, 5000));
        const Waited early = wait(*loopback);
        QVERIFY(!early.error);
        QCOMPARE(early.parameters.value(u"code"_s), u"early"_s);
        // The browser's page waits for the exchange's outcome.
        QVERIFY(browser.pages.isEmpty());
        // Releases the held reply. Until this call the browser has no page, since the listener
        // cannot yet know whether the sign-in will succeed.
        loopback->respond(true);
        QVERIFY(QTest::qWaitFor([&] { return !browser.pages.isEmpty(); }, 5000));
        QCOMPARE(browser.pages.first().body.toUtf8(), Loopback::confirmationPage());
    }

    // A refusal settles the result and is answered at once, without respond(). A valid redirect
    // that comes later gets its own page but cannot turn the refusal into a success.
    void firstResultWins()
    {
        const auto loopback = Loopback::start(u"S"_s);
        const QByteArray refused
            = rawReply(loopback->port(), "GET /?error=access_denied&state=S HTTP/1.1\r\n\r\n");
        // The failure page is still served with status 200; the refusal shows in its text.
        QVERIFY(refused.startsWith("HTTP/1.1 200 OK\r\n"));
        const QByteArray later
            = rawReply(loopback->port(), "GET /?code=c&state=S HTTP/1.1\r\n\r\n");
        QVERIFY(later.contains(u"déjà servi"_s.toUtf8()));
        const Waited first = wait(*loopback);
        QVERIFY(first.error);
        try {
            std::rethrow_exception(first.error);
        } catch (const LoopbackFailure& error) {
            QVERIFY(error.kind() == LoopbackFailure::Kind::badRedirect);
            QCOMPARE(error.detail(), u"access_denied"_s);
            QCOMPARE(error.description(), u"Google a refusé l’accès (access_denied)."_s);
        }
    }

    // Checks the replies byte by byte. Content-Length is 9 for the nine bytes of "Not found", and
    // the connection is closed after the reply, which rawReply() needs in order to end.
    void rawReplies()
    {
        const auto loopback = Loopback::start(u"S"_s);
        QCOMPARE(rawReply(loopback->port(), "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
            QByteArray("HTTP/1.1 404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\n"
                       "Content-Length: 9\r\nConnection: close\r\n\r\nNot found"));
        // Bytes that are no UTF-8, and no request line at all, are no redirect either.
        QVERIFY(rawReply(loopback->port(), "GET /?code=\xff&state=S HTTP/1.1\r\n\r\n")
                    .startsWith("HTTP/1.1 404"));
        QVERIFY(rawReply(loopback->port(), "\r\n\r\n").startsWith("HTTP/1.1 404"));
        // None of the three rejected requests settled the result, so the listener still accepts
        // the redirect below.
        QVERIFY(!loopback->hasResult());

        const QByteArray failure = Loopback::failurePage(u"<i>"_s);
        // The body must be exactly the failure page, and its length is counted in bytes: the
        // accented letters and the curved apostrophe take more than one byte each in UTF-8, so a
        // count of characters would be too small.
        const QByteArray reply
            = rawReply(loopback->port(), "GET /?state=S&error=%3Ci%3E HTTP/1.1\r\n\r\n");
        QVERIFY(reply.endsWith(
            "\r\n\r\n" + Loopback::failurePage(u"Google a refusé l’accès (<i>)."_s)));
        QVERIFY(reply.contains("Content-Length: "
            + QByteArray::number(
                Loopback::failurePage(u"Google a refusé l’accès (<i>)."_s).size())));
        QVERIFY(failure.contains("&lt;i&gt;"));
    }

    // A cancellation that comes before the wait must still end it. The time-out of five minutes is
    // beyond the 5 seconds wait() allows, so the end cannot come from there.
    void cancelEndsTheWait()
    {
        const auto loopback = Loopback::start(u"S"_s);
        // The port is read while the listener is open, for the request that must be refused
        // afterwards.
        const quint16 port = loopback->port();
        loopback->cancel();
        try {
            std::rethrow_exception(wait(*loopback, std::chrono::minutes(5)).error);
        } catch (const LoopbackFailure& error) {
            QVERIFY(error.kind() == LoopbackFailure::Kind::cancelled);
        }
        QVERIFY(rawReply(port, "GET /?code=c&state=S HTTP/1.1\r\n\r\n").isEmpty());
    }
};

TAVIO_TEST(GoogleChatSignInTest)
#include "GoogleChatSignInTest.moc"
