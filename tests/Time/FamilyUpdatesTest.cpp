#include "Family/FamilyUpdates.h"

#include "support/HttpServer.h"
#include "support/TaskOutcome.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray feed(const QByteArray& items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" "
           "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Garno</title>"
        + items + "</channel></rss>";
}

QByteArray item(const QByteArray& version)
{
    return "<item><title>Version " + version + "</title><sparkle:shortVersionString>" + version
        + "</sparkle:shortVersionString></item>";
}

// The fetched version, "<absent>", or "<unfinished>" when the fetch did not end.
QString fetched(VunApp app, QNetworkAccessManager& network, const QUrl& base,
    int timeoutMs = FamilyUpdates::fetchTimeoutMs)
{
    const auto result = Tasks::result(fetchLatestVersion(app, network, base, timeoutMs));
    if (!result)
        return u"<unfinished>"_s;
    return result->value_or(u"<absent>"_s);
}

} // namespace

class FamilyUpdatesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addresses()
    {
        QCOMPARE(appcastURL(VunApp::marjolet),
            FamilyUpdates::feedBase().resolved(QUrl(u"marjolet/appcast.xml"_s)));
        QCOMPARE(downloadURL(VunApp::marjolet),
            FamilyUpdates::downloadBase().resolved(QUrl(u"marjolet/Marjolet.zip"_s)));
        QCOMPARE(FamilyUpdates::feedBase().scheme(), u"https"_s);
        QCOMPARE(FamilyUpdates::downloadBase().scheme(), u"https"_s);
        const QUrl base(u"http://127.0.0.1:8080/flux/"_s);
        QCOMPARE(appcastURL(VunApp::odrin, base),
            QUrl(u"http://127.0.0.1:8080/flux/odrin/appcast.xml"_s));
        QCOMPARE(downloadURL(VunApp::quennel, base),
            QUrl(u"http://127.0.0.1:8080/flux/quennel/Quennel.zip"_s));
    }

    void latest_data()
    {
        QTest::addColumn<QByteArray>("appcast");
        QTest::addColumn<QString>("expected"); // empty: absent

        QTest::newRow("the highest wherever it stands")
            << feed(item("1.9") + item("1.10") + item("1.2")) << u"1.10"_s;
        QTest::newRow("attribute form with spaces around =") << feed(
            "<item><enclosure url=\"https://x/a.zip\" sparkle:shortVersionString = \"2.3\" "
            "length=\"1\"/></item>") << u"2.3"_s;
        QTest::newRow("attribute in single quotes")
            << feed("<item><enclosure sparkle:shortVersionString='2.4'/></item>") << u"2.4"_s;
        QTest::newRow("both forms")
            << feed(item("3.0") + "<item><enclosure sparkle:shortVersionString=\"3.1\"/></item>")
            << u"3.1"_s;
        QTest::newRow("pre-release captured whole")
            << feed(item("2.0") + item("2.0-beta3")) << u"2.0-beta3"_s;
        QTest::newRow("white space around the version") << feed(
            "<item><sparkle:shortVersionString>\n   4.2\n</sparkle:shortVersionString></item>")
                                                        << u"4.2"_s;
        QTest::newRow("the version ends at the first other character") << feed(
            "<item><sparkle:shortVersionString>1.2 (build 7)</sparkle:shortVersionString></item>")
                                                                       << u"1.2"_s;
        QTest::newRow("letter-first text is no version")
            << feed(item("v9.0") + item("1.1")) << u"1.1"_s;
        QTest::newRow("only letter-first texts") << feed(item("v9.0")) << QString();
        QTest::newRow("equal versions: the first") << feed(item("1.02") + item("1.2")) << u"1.02"_s;
        QTest::newRow("a comment does not count") << feed(
            "<!-- <sparkle:shortVersionString>9.9</sparkle:shortVersionString> -->" + item("1.0"))
                                                  << u"1.0"_s;
        QTest::newRow("text of another element does not count") << feed(
            "<item><description>sparkle:shortVersionString=\"9.9\"</description></item>"
            + item("1.0")) << u"1.0"_s;
        QTest::newRow("a broken-off feed keeps what came before")
            << feed(item("1.4")).left(feed(item("1.4")).indexOf("</channel>"))
                + "<item><sparkle:shortVersionString>1.1"
            << u"1.4"_s;
        QTest::newRow("invalid bytes do not stop the reading")
            << feed("<item><title>\xff\xfe</title></item>" + item("5.0")) << u"5.0"_s;
        QTest::newRow("an undeclared prefix still reads") << QByteArray(
            "<rss><item><sparkle:shortVersionString>6.1</sparkle:shortVersionString></item></rss>")
                                                          << u"6.1"_s;
        QTest::newRow("another prefix") << QByteArray(
            "<rss><item><s:shortVersionString>6.1</s:shortVersionString></item></rss>")
                                        << QString();
        QTest::newRow("no version") << feed("<item><title>Rien</title></item>") << QString();
        QTest::newRow("not XML") << QByteArray("sparkle:shortVersionString>1.0") << QString();
    }
    void latest()
    {
        QFETCH(QByteArray, appcast);
        QFETCH(QString, expected);
        const std::optional<QString> version = latestVersion(appcast);
        QCOMPARE(version.value_or(QString()), expected);
        QCOMPARE(version.has_value(), !expected.isEmpty());
    }

    void isOlder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("older");
        QTest::newRow("digits by value") << u"1.9"_s << u"1.10"_s << true;
        QTest::newRow("digits by value, reversed") << u"1.10"_s << u"1.9"_s << false;
        QTest::newRow("a leading part first") << u"1.2"_s << u"1.2.0"_s << true;
        QTest::newRow("the longer text after") << u"1.2.0"_s << u"1.2"_s << false;
        QTest::newRow("equal") << u"2.0"_s << u"2.0"_s << false;
        QTest::newRow("leading zeros are the same number") << u"1.01"_s << u"1.1"_s << false;
        QTest::newRow("leading zeros, reversed") << u"1.1"_s << u"1.01"_s << false;
        QTest::newRow("numbers past 64 bits")
            << u"1.99999999999999999999"_s << u"1.100000000000000000000"_s << true;
        QTest::newRow("letters literally") << u"2.0-alpha"_s << u"2.0-beta"_s << true;
        QTest::newRow("case-sensitive") << u"2.0-Beta"_s << u"2.0-beta"_s << true;
        QTest::newRow("a digit before a letter") << u"1.9"_s << u"1.a"_s << true;
        QTest::newRow("empty before anything") << QString() << u"0"_s << true;
    }
    void isOlder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, older);
        QCOMPARE(::isOlder(a, b), older);
    }

    void state_data()
    {
        QTest::addColumn<QString>("installed"); // "-": absent
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("state");
        QTest::newRow("neither") << u"-"_s << u"-"_s << u"notInstalled"_s;
        QTest::newRow("not installed") << u"-"_s << u"1.0"_s << u"notInstalled"_s;
        QTest::newRow("no latest") << u"1.0"_s << u"-"_s << u"unknown"_s;
        QTest::newRow("a leading part is older") << u"1.2"_s << u"1.2.0"_s << u"updateAvailable"_s;
        QTest::newRow("newer than the feed") << u"1.10"_s << u"1.9"_s << u"upToDate"_s;
        QTest::newRow("same") << u"3.1"_s << u"3.1"_s << u"upToDate"_s;
    }
    void state()
    {
        QFETCH(QString, installed);
        QFETCH(QString, latest);
        QFETCH(QString, state);
        const auto given = [](const QString& text) {
            return text == u"-" ? std::nullopt : std::optional<QString>(text);
        };
        QCOMPARE(toString(familyAppState(given(installed), given(latest))), state);
        QVERIFY(
            fromString<FamilyAppState>(state) == familyAppState(given(installed), given(latest)));
    }

    void action_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("route");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QUrl>("url");
        const QUrl garnoZip = downloadURL(VunApp::garno);
        QTest::newRow("not installed, with a route")
            << u"garno"_s << u"notInstalled"_s << true << u"browse"_s << garnoZip;
        QTest::newRow("tavio not installed") << u"tavio"_s << u"notInstalled"_s << false
                                             << u"browse"_s << downloadURL(VunApp::tavio);
        QTest::newRow("tavio with a route")
            << u"tavio"_s << u"updateAvailable"_s << true << u"checkHere"_s << QUrl();
        QTest::newRow("tavio unknown")
            << u"tavio"_s << u"unknown"_s << false << u"checkHere"_s << QUrl();
        QTest::newRow("route, update available") << u"garno"_s << u"updateAvailable"_s << true
                                                 << u"openURL"_s << QUrl(u"garno://update"_s);
        QTest::newRow("route, up to date")
            << u"nyra"_s << u"upToDate"_s << true << u"openURL"_s << QUrl(u"nyra://update"_s);
        QTest::newRow("no route") << u"odrin"_s << u"updateAvailable"_s << false << u"openApp"_s
                                  << QUrl();
        QTest::newRow("no route, unknown")
            << u"pombo"_s << u"unknown"_s << false << u"openApp"_s << QUrl();
    }
    void action()
    {
        QFETCH(QString, app);
        QFETCH(QString, state);
        QFETCH(bool, route);
        QFETCH(QString, kind);
        QFETCH(QUrl, url);
        const VunApp which = *fromString<VunApp>(app);
        // The route set holds other apps too, so only membership of this one matters.
        QSet<VunApp> routes { VunApp::elvane };
        if (route)
            routes.insert(which);
        const FamilyAction action = familyAction(which, *fromString<FamilyAppState>(state), routes);
        QCOMPARE(toString(action.kind), kind);
        QCOMPARE(action.url, url);
        QVERIFY(action == (FamilyAction { action.kind, url }));
        QVERIFY(!(FamilyAction::browse(QUrl(u"https://a/"_s))
            == FamilyAction::browse(QUrl(u"https://b/"_s))));
    }

    void updateRoute_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QVariant>("value"); // invalid: key missing
        QTest::addColumn<bool>("declares");
        QTest::newRow("no dictionary") << false << QVariant() << false;
        QTest::newRow("no key") << true << QVariant() << false;
        QTest::newRow("true") << true << QVariant(true) << true;
        QTest::newRow("false") << true << QVariant(false) << false;
        QTest::newRow("the text YES") << true << QVariant(u"YES"_s) << false;
        QTest::newRow("the text true") << true << QVariant(u"true"_s) << false;
        QTest::newRow("the number 1") << true << QVariant(1) << false;
    }
    void updateRoute()
    {
        QFETCH(bool, present);
        QFETCH(QVariant, value);
        QFETCH(bool, declares);
        QCOMPARE(updateRouteKey(), u"VunUpdateRoute"_s);
        std::optional<QVariantMap> info;
        if (present) {
            info = QVariantMap { { u"CFBundleShortVersionString"_s, u"1.0"_s } };
            if (value.isValid())
                info->insert(updateRouteKey(), value);
        }
        QCOMPARE(declaresUpdateRoute(info), declares);
    }

    void fetch()
    {
        HttpServer server;
        QNetworkAccessManager network;
        const QUrl base = server.url(u"/flux/"_s);
        server.enqueue("GET", u"/flux/garno/appcast.xml"_s,
            HttpServer::Reply::fixed(200, feed(item("1.9") + item("1.10")), "application/xml"));
        QCOMPARE(fetched(VunApp::garno, network, base), u"1.10"_s);
        const HttpServer::Request request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QVERIFY(!request.hasHeader("Authorization"));

        server.enqueue(
            "GET", u"/flux/odrin/appcast.xml"_s, HttpServer::Reply::fixed(404, "absent"));
        QCOMPARE(fetched(VunApp::odrin, network, base), u"<absent>"_s);
        server.enqueue(
            "GET", u"/flux/nyra/appcast.xml"_s, HttpServer::Reply::fixed(200, "<rss></rss>"));
        QCOMPARE(fetched(VunApp::nyra, network, base), u"<absent>"_s);

        server.enqueue("GET", u"/flux/pombo/appcast.xml"_s,
            HttpServer::Reply::fixed(200, feed(item("2.0"))).delayed(3000));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(fetched(VunApp::pombo, network, base, 300), u"<absent>"_s);
        QVERIFY(timer.elapsed() < 2500);
    }

    void fetchWithoutServer()
    {
        QUrl base;
        {
            HttpServer gone;
            base = gone.url(u"/flux/"_s);
        }
        QNetworkAccessManager network;
        QCOMPARE(fetched(VunApp::garno, network, base), u"<absent>"_s);
    }
};

TAVIO_TEST(FamilyUpdatesTest)
#include "FamilyUpdatesTest.moc"
