// The assistant's Google Chat connection over the real sign-in, against a Google on 127.0.0.1.
#include "AssistantRig.h"

#include "support/HttpServer.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// A browser whose user agrees at once: it follows the authorization address back to the
// loopback listener with a code.
struct AgreeingBrowser {
    // Must outlive the requests that open() starts, since the replies belong to it and the
    // redirect is fetched only while the event loop runs.
    QNetworkAccessManager network;
    // Holds each address the assistant asked for, so a test can count sign-in attempts, refused
    // ones included.
    QList<QUrl> opened;

    // Plays both the user and the redirect: it takes redirect_uri and state from the address it is
    // given and calls the listener itself. It returns before the listener has answered.
    void open(const QUrl& address)
    {
        opened.append(address);
        const QUrlQuery query(address);
        // redirect_uri is decoded in full because it becomes a URL of its own, while state stays
        // encoded because it goes straight back into a query string. Decoding state here could
        // change it, for instance if it held an encoded "&".
        QUrl back(query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
        back.setPath(u"/"_s);
        back.setQuery(u"state="_s + query.queryItemValue(u"state"_s, QUrl::FullyEncoded)
            + u"&code=4%2Fabc"_s);
        // The body of the answer is not read; the request only has to arrive. Deleting the reply
        // when it finishes keeps repeated sign-ins from piling replies up on the manager.
        QNetworkReply* reply = network.get(QNetworkRequest(back));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }
};

HttpServer::Reply tokens()
{
    return HttpServer::Reply::json(200,
        QJsonObject { { u"access_token"_s, u"ya29.a"_s }, { u"expires_in"_s, 3599 },
            { u"refresh_token"_s, u"1//r"_s } });
}

} // namespace

class AssistantGoogleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A null array means that no file is written at all. Both rows must end in the same message,
    // so an empty clientID counts as a missing one.
    void withoutClientIDOpensTheSourcesFile_data()
    {
        QTest::addColumn<QByteArray>("sources");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("an empty client id") << QByteArray(R"({"googleChat":{"clientID":""}})");
    }
    void withoutClientIDOpensTheSourcesFile()
    {
        QFETCH(QByteArray, sources);
        AssistantRig rig;
        if (!sources.isEmpty())
            rig.env.writeFile(SourcesConfig::url(), sources);
        AgreeingBrowser browser;
        AssistantServices services = rig.services();
        services.browser = [&](const QUrl& url) { browser.open(url); };
        Assistant& assistant = rig.make(services);
        assistant.connections().connectGoogleChat();
        QCOMPARE(assistant.saveError(),
            std::optional(u"Google Chat : ajoute d'abord clientID dans sources.json (voir "
                          u"docs/google-chat-setup.md)."_s));
        // In place of a sign-in page, the desktop is asked to open the file that needs the
        // clientID.
        QCOMPARE(rig.workspace.opened().size(), 1);
        QCOMPARE(rig.workspace.opened().first().url, QUrl::fromLocalFile(SourcesConfig::url()));
        // Lets the event loop run for 50 ms, so that a browser call made late would still be
        // caught by the next check.
        QTest::qWait(50);
        QVERIFY(browser.opened.isEmpty());
    }

    void signInsLeaveOneSource()
    {
        AssistantRig rig;
        rig.env.writeFile(SourcesConfig::url(), R"({"googleChat":{"clientID":"client.apps"}})");
        HttpServer google;
        AgreeingBrowser browser;
        AssistantServices services = rig.services();
        // The sign-in's addresses all lead to the local server, so the queued replies decide how
        // each exchange ends.
        services.google = { google.baseUrl(), google.baseUrl(), google.url(u"/"_s) };
        services.browser = [&](const QUrl& url) { browser.open(url); };
        Assistant& assistant = rig.make(services);
        QVERIFY(!assistant.connections().googleSignedIn());

        // A refused exchange: the reason, and no source.
        google.enqueue("POST", u"/token"_s,
            HttpServer::Reply::json(400, QJsonObject { { u"error"_s, u"invalid_grant"_s } }));
        // The call returns before the exchange is over, so the results below are waited for with
        // QTRY rather than compared at once.
        assistant.connections().connectGoogleChat();
        QTRY_VERIFY(assistant.saveError().has_value());
        QVERIFY(assistant.saveError()->startsWith(u"Google Chat : "_s));
        QVERIFY(assistant.connections().sources().isEmpty());
        QVERIFY(!assistant.connections().googleSignedIn());

        // Signing in again must not add a second source. The refused attempt has already opened
        // the browser once, so attempt 1 expects 2 addresses and attempt 2 expects 3. The first
        // success must also clear the error left by the refusal.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            // The reply is queued before connecting, so it is there when the exchange asks for it.
            google.enqueue("POST", u"/token"_s, tokens());
            assistant.connections().connectGoogleChat();
            QTRY_COMPARE(browser.opened.size(), attempt + 1);
            QTRY_VERIFY(!assistant.saveError().has_value());
            QCOMPARE(assistant.connections().sources().size(), 1);
            QVERIFY(assistant.connections().googleSignedIn());
        }
    }
};

TAVIO_TEST(AssistantGoogleTest)
#include "AssistantGoogleTest.moc"
