/*
 * Runs the family applications pane against a fake workspace and a local HTTP server, so that the
 * installed version and the latest version in a row both come from data the test wrote. Family
 * ties these together: install() supplies the installed side, serve() the feed side, and base()
 * points the pane at the server. Replies are set before the pane is built, and a test that needs
 * the feeds waits for refreshed. Rows are then found by object name and compared by the texts a
 * user would read.
 */
#include "Tavio/Settings/FamilyAppsPane.h"
#include "Tavio/Settings/SettingsRows.h"
#include "support/FakeWorkspace.h"
#include "support/HttpServer.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The smallest appcast these tests need, with one item holding one version. The version is
// inserted unescaped, so it must contain no XML markup characters.
QByteArray feed(const QString& version)
{
    return "<rss "
           "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item>"
           "<sparkle:shortVersionString>"
        + version.toUtf8() + "</sparkle:shortVersionString></item></channel></rss>";
}

// Each test declares its Family before the pane or the scroll area holding it. Locals are
// destroyed in reverse order, so the pane goes while the workspace and server it refers to still
// exist.
struct Family {
    TempEnv env;
    FakeWorkspace workspace;
    HttpServer server;

    // A desktop entry of the family's application, as its package installs it.
    void install(VunApp app, const QString& version, bool route)
    {
        // The version is written nowhere but in X-Vun-Version, so the "Installée : 1.9" checked
        // later has to come from that key.
        QByteArray text = "[Desktop Entry]\nType=Application\nName=" + scheme(app).toUtf8()
            + "\nExec=" + scheme(app).toUtf8() + "\nX-Vun-Version=" + version.toUtf8() + "\n";
        // An application without an update route has no such key at all, rather than a key set to
        // false.
        if (route)
            text += "X-VunUpdateRoute=true\n";
        const QString path = env.path(u"applications/"_s + bundleID(app) + u".desktop"_s);
        // QVERIFY returns from install() and not from the calling test: a failed write marks the
        // test as failed and skips the registration below.
        QVERIFY(env.writeFile(path, text));
        workspace.install(bundleID(app), path);
    }
    void serve(VunApp app, const HttpServer::Reply& reply)
    {
        // The path is relative to base(): a scheme of "odrin" is answered at /odrin/appcast.xml.
        server.always("GET", u"/"_s + scheme(app) + u"/appcast.xml"_s, reply);
    }
    QUrl base() const { return server.url(u"/"_s); }
};

// Gives null when the pane has no row of that name; the callers use the result directly, so they
// ask for rows that must exist.
Row* row(QWidget* pane, VunApp app)
{
    return pane->findChild<Row*>(u"app:"_s + scheme(app));
}

QStringList buttons(Row* row)
{
    // Button texts come first and status texts after them, whatever their place in the row, so
    // expected lists have to follow that order.
    QStringList texts;
    // isVisibleTo() asks whether the button would show if the row did, which leaves out hidden
    // buttons without depending on the window being on screen.
    for (QPushButton* button : row->findChildren<QPushButton*>())
        if (button->isVisibleTo(row))
            texts.append(button->text());
    for (StatusText* status : row->findChildren<StatusText*>())
        texts.append(status->statusText());
    return texts;
}

} // namespace

class FamilyAppsPaneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rows()
    {
        // Each application stands for one case: newer feed with a route, equal versions, failed
        // feed, newer feed without a route, and late feed. marjolet is left uninstalled.
        Family f;
        f.install(VunApp::odrin, u"1.9"_s, true);
        f.install(VunApp::garno, u"2.0"_s, false);
        f.install(VunApp::quennel, u"1.0"_s, false);
        f.install(VunApp::elvane, u"3.1"_s, false);
        f.install(VunApp::nyra, u"1.0"_s, false);
        // 1.9 against 1.10 tells a comparison by number from one by text: as text, 1.10 sorts
        // before 1.9 and no update would be offered.
        f.serve(VunApp::odrin, HttpServer::Reply::text(200, QString::fromUtf8(feed(u"1.10"_s))));
        f.serve(VunApp::garno, HttpServer::Reply::text(200, QString::fromUtf8(feed(u"2.0"_s))));
        f.serve(VunApp::quennel, HttpServer::Reply::text(404, u"absent"_s));
        f.serve(VunApp::elvane, HttpServer::Reply::text(200, QString::fromUtf8(feed(u"3.2"_s))));
        // The answer takes 3000 ms and the pane waits 500. Its 9.9 is far above the installed 1.0,
        // so a late answer wrongly taken into account would show as an update button.
        f.serve(VunApp::nyra,
            HttpServer::Reply::text(200, QString::fromUtf8(feed(u"9.9"_s))).delayed(3000));
        // Answers for the applications given no feed of their own, such as marjolet and tavio, so
        // that their requests end as well.
        f.server.setDefaultReply(HttpServer::Reply::text(404, u"absent"_s));
        FamilyAppsPane pane(f.workspace, f.base(), 500);
        // Connected before show(), because coming into sight is what starts the reading.
        QSignalSpy done(&pane, &FamilyAppsPane::refreshed);
        pane.show();
        QVERIFY(done.wait(15000));

        QCOMPARE(row(&pane, VunApp::odrin)->helpLabel()->text(),
            u"Installée : 1.9 · dernière : 1.10 · une mise à jour t'attend"_s);
        QCOMPARE(
            buttons(row(&pane, VunApp::odrin)), QStringList({ u"Ouvrir"_s, u"Mettre à jour"_s }));
        QCOMPARE(buttons(row(&pane, VunApp::garno)), QStringList({ u"Ouvrir"_s, u"À jour"_s }));
        // A 404 and a feed slower than the time-out: unknown, only "Ouvrir".
        for (const VunApp app : { VunApp::quennel, VunApp::nyra }) {
            QCOMPARE(buttons(row(&pane, app)), QStringList({ u"Ouvrir"_s }));
            QVERIFY(row(&pane, app)
                        ->helpLabel()
                        ->text()
                        .endsWith(u" · dernière : inconnue (hors connexion ?)"_s));
        }
        QCOMPARE(buttons(row(&pane, VunApp::marjolet)), QStringList({ u"Installer"_s }));
        // This program, run from its build folder, has no version of its own.
        QVERIFY(!buttons(row(&pane, VunApp::tavio)).contains(u"Ouvrir"_s));

        // The update route gets its link; another app is simply launched; a missing one goes
        // to its download page.
        row(&pane, VunApp::odrin)->findChild<QPushButton*>(u"update"_s)->click();
        // opened() keeps growing through the test, so last() is the result of the click just made.
        QCOMPARE(f.workspace.opened().last().url, QUrl(u"odrin://update"_s));
        row(&pane, VunApp::elvane)->findChild<QPushButton*>(u"update"_s)->click();
        QCOMPARE(f.workspace.opened().last().desktopEntry,
            f.workspace.application(bundleID(VunApp::elvane)));
        row(&pane, VunApp::marjolet)->findChild<QPushButton*>(u"install"_s)->click();
        QCOMPARE(f.workspace.opened().last().url, downloadURL(VunApp::marjolet));
        // This test wrote no setup file with chosen applications, so the list is absent rather
        // than empty.
        QVERIFY(!pane.findChild<QWidget*>(u"installList"_s));

        // Installed while away: coming back shows it without reopening.
        f.install(VunApp::marjolet, u"1.0"_s, false);
        // No feed is read again here. marjolet got a 404 earlier, so its latest version is unknown
        // and "Ouvrir" stands alone, as it does for quennel.
        pane.readInstalled();
        QCoreApplication::processEvents();
        QCOMPARE(buttons(row(&pane, VunApp::marjolet)), QStringList({ u"Ouvrir"_s }));
    }

    void feedsReadOnceInSight()
    {
        // A 404 for every feed is enough: a failed feed still counts as read, and refreshed is
        // still emitted.
        Family f;
        f.server.setDefaultReply(HttpServer::Reply::text(404, u"absent"_s));
        // Below a tall part of the page, as the settings show it under other sections.
        QScrollArea area;
        // The view is 300 high and the filler 2000, so the pane starts well outside the visible
        // part.
        area.resize(400, 300);
        // Qt parents own these objects: the layout puts them under page and setWidget() gives page
        // to the area, which deletes them all at the end of the test.
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        auto* above = new QWidget;
        above->setFixedHeight(2000);
        column->addWidget(above);
        auto* pane = new FamilyAppsPane(f.workspace, f.base(), 500);
        column->addWidget(pane);
        area.setWidget(page);
        area.setWidgetResizable(true);
        QSignalSpy done(pane, &FamilyAppsPane::refreshed);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // A count of zero proves something only once the window is exposed and the pane has had
        // time to send a request.
        QTest::qWait(300);
        QCOMPARE(f.server.requestCount(), 0);
        // Scrolled into sight, it reads every feed.
        area.ensureWidgetVisible(pane);
        QVERIFY(done.wait(15000));
        // Equality, not a minimum: a second reading of any feed would raise the count above one
        // per application.
        QCOMPARE(f.server.requestCount(), int(allVunApps().size()));
    }

    void installList()
    {
        Family f;
        f.server.setDefaultReply(HttpServer::Reply::text(404, u"absent"_s));
        f.install(VunApp::garno, u"2.0"_s, false);
        // Written before the pane is built. The order in the file gives the numbers in the titles,
        // so garno, second in the array, becomes "2. Garno".
        QVERIFY(f.env.writeFile(TavioSetup::url(), "{\"install\":[\"nyra\",\"garno\",\"odrin\"]}"));
        FamilyAppsPane pane(f.workspace, f.base(), 500);
        // The pane is not shown in this test, so the list must be complete when the constructor
        // returns.
        QWidget* list = pane.findChild<QWidget*>(u"installList"_s);
        QVERIFY(list);
        QCOMPARE(list->findChild<Row*>(u"chosen:1"_s)->titleLabel()->text(), u"1. Nyra"_s);
        QCOMPARE(list->findChild<Row*>(u"chosen:2"_s)->titleLabel()->text(), u"2. Garno"_s);
        QCOMPARE(list->findChild<Row*>(u"chosen:3"_s)->titleLabel()->text(), u"3. Odrin"_s);
        QCOMPARE(list->findChild<Row*>(u"chosen:2"_s)->helpLabel()->text(),
            u"Déjà sur cet ordinateur"_s);
        // Three chosen less the one already installed leaves two install buttons.
        QCOMPARE(list->findChildren<QPushButton*>(u"install"_s).size(), 2);
        QVERIFY(list->findChild<QLabel*>(u"footer"_s)
                    ->text()
                    .startsWith(u"Choisies pour toi dans Orbeline, dans cet ordre."_s));
        f.install(VunApp::nyra, u"1"_s, false);
        f.install(VunApp::odrin, u"1"_s, false);
        pane.readInstalled();
        QCoreApplication::processEvents();
        // The list is looked up again instead of reusing the earlier pointer, which need not stay
        // valid across readInstalled().
        QCOMPARE(
            pane.findChild<QWidget*>(u"installList"_s)->findChild<QLabel*>(u"footer"_s)->text(),
            u"Choisies pour toi dans Orbeline : tout est installé."_s);
    }
};

TAVIO_TEST(FamilyAppsPaneTest)
#include "FamilyAppsPaneTest.moc"
