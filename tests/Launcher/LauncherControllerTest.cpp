// The launcher's controller on the offscreen platform: presenting and hiding, the keys while
// shown, the voice commands over a real assistant, and the screen captures.
#include "ControllerRig.h"

#include "Tavio/Chat/Capture.h"
#include "support/FakeCaptureTools.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

// The tests share a pattern: reset() picks the mode, present() shows the panel with a new view,
// hide() takes the view away, and voice() may do any of this from a phrase. Window activation is
// delivered by the event loop, so a check that depends on the active window first waits for it.
class LauncherControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The frame is 720 by 520, centred across the screen, its top 18 % of the height down: 0.18 ×
    // 1080 = 194.4, so 194. The screen's origin is added to both: on the second screen x is 1920 +
    // (1280 - 720) / 2 = 2200 and y is 0.18 × 800 = 144.
    void frameOnScreens_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("frame");
        QTest::newRow("1920×1080") << QRect(0, 0, 1920, 1080) << QRect(600, 194, 720, 520);
        QTest::newRow("second screen") << QRect(1920, 0, 1280, 800) << QRect(2200, 144, 720, 520);
        // Here the origin counts vertically: 1080 + 0.18 × 900 = 1242.
        QTest::newRow("below another") << QRect(0, 1080, 1440, 900) << QRect(360, 1242, 720, 520);
    }
    void frameOnScreens()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, frame);
        QCOMPARE(LauncherPanel::frame(screen), frame);
    }

    // present() builds a new view each time and notes which application was in front, so that the
    // launcher knows where the user came from.
    void presentsAFreshViewAndHides()
    {
        ControllerRig r;
        LauncherController& controller = r.make();
        r.launcher.rig.workspace.bringToFront(
            FrontApplication { u"org.gnome.gedit"_s, u"Gedit"_s, 42 });
        controller.reset(LauncherMode::search);
        controller.present();
        QVERIFY(controller.isVisible());
        QCOMPARE(r.panel().geometry(),
            LauncherPanel::frame(QGuiApplication::primaryScreen()->geometry()));
        QVERIFY(QTest::qWaitForWindowActive(&r.panel()));
        // A QPointer turns null when its widget is deleted, which lets the test see the old view
        // go.
        QPointer<QWidget> first = r.panel().content();
        QVERIFY(first && r.field());
        QCOMPARE(r.model().previousApp->id, u"org.gnome.gedit"_s);

        // Shown again from our own window: a new view, the application remembered before kept.
        r.launcher.rig.workspace.bringToFront(
            FrontApplication { u"fr.vun.tavio"_s, u"Tavio"_s, QCoreApplication::applicationPid() });
        controller.present();
        QVERIFY(r.panel().content() != first);
        // The old view leaves the panel at once but may be deleted later by the event loop, hence
        // the retry.
        QTRY_VERIFY(!first);
        QCOMPARE(r.views, 2);
        // Had our own window been noted instead, the launcher would have forgotten the user's
        // application.
        QCOMPARE(r.model().previousApp->id, u"org.gnome.gedit"_s);

        controller.hide();
        QVERIFY(!controller.isVisible());
        // Hiding drops the view as well, so no old query or selection can come back with the next
        // present().
        QVERIFY(!r.panel().content());
    }

    // The shortcut hides the panel only when it is already showing the clipboard. From search mode
    // or from hidden it leads to the clipboard.
    void clipboardShortcutTwice()
    {
        ControllerRig r;
        LauncherController& controller = r.make();
        // From search mode the shortcut switches to the clipboard, then hides it.
        controller.reset(LauncherMode::search);
        controller.present();
        controller.toggleClipboard();
        QVERIFY(controller.isVisible());
        QVERIFY(r.model().mode() == LauncherMode::clipboard);
        controller.toggleClipboard();
        QVERIFY(!controller.isVisible());
        // Hidden, it opens the clipboard again.
        controller.toggleClipboard();
        QVERIFY(controller.isVisible());
        QVERIFY(r.model().mode() == LauncherMode::clipboard);
    }

    // A search counts as fruitless when the panel is hidden in search mode with a query that is
    // not blank and has no rows. Each row after the first breaks one of these conditions.
    void searchesWithoutResult_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("query");
        QTest::addColumn<qint64>("counted");
        QTest::newRow("nothing found") << int(LauncherMode::search) << u"zqxwvj"_s << qint64(1);
        QTest::newRow("empty query") << int(LauncherMode::search) << QString() << qint64(0);
        QTest::newRow("blank query") << int(LauncherMode::search) << u"   "_s << qint64(0);
        QTest::newRow("ask mode") << int(LauncherMode::ask) << u"zqxwvj"_s << qint64(0);
        // This word finds rows with nothing set up for it, which makes it the counterpart of the
        // first row.
        QTest::newRow("rows found") << int(LauncherMode::search) << u"minuteur"_s << qint64(0);
    }
    void searchesWithoutResult()
    {
        QFETCH(int, mode);
        QFETCH(QString, query);
        QFETCH(qint64, counted);
        ControllerRig r;
        LauncherController& controller = r.make();
        controller.reset(LauncherMode(mode));
        controller.present();
        r.model().setQuery(query);
        controller.hide();
        QCOMPARE(r.noResults(), counted);
        // Hidden already: nothing more.
        controller.hide();
        QCOMPARE(r.noResults(), counted);
    }

    // The keys go to the window and not to a chosen widget, so they take the normal route through
    // focus. The panel must be active first.
    void keysGoToTheModelWhileShown()
    {
        ControllerRig r;
        LauncherController& controller = r.make();
        controller.reset(LauncherMode::search);
        controller.present();
        QVERIFY(QTest::qWaitForWindowActive(&r.panel()));
        // Typing reaches the field; Tab is the model's (ask mode), Escape hides the panel.
        for (const char letter : { 'n', 'o', 't', 'e' })
            QTest::keyClick(r.panel().windowHandle(), letter);
        // The text is held both in the field and in the model, and the two must agree.
        QCOMPARE(r.field()->text(), u"note"_s);
        QCOMPARE(r.model().query(), u"note"_s);
        QTest::keyClick(r.panel().windowHandle(), Qt::Key_Tab);
        QVERIFY(r.model().mode() == LauncherMode::ask);
        // Escape: back to the list, the query cleared, then closed.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(r.panel().windowHandle(), Qt::Key_Escape);
        QVERIFY(!controller.isVisible());
    }

    // The panel hides when it loses activation to a window that is not its own. The menu and the
    // dialog belong to it through their parents. The last widget has no parent and hides the panel
    // although it lives in the same process.
    void anotherWindowHidesIt()
    {
        ControllerRig r;
        LauncherController& controller = r.make();
        controller.reset(LauncherMode::search);
        controller.present();
        QVERIFY(QTest::qWaitForWindowActive(&r.panel()));

        // A popup of our own keeps it.
        QMenu menu(&r.panel());
        // The menu is declared after the rig, so it is destroyed first and leaves the panel's
        // children. In the other order the panel would delete an object that lives on the stack.
        menu.addAction(u"Aujourd’hui"_s);
        menu.popup(r.panel().geometry().center());
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        // The check is that nothing happens, so there is no condition to wait for, only time for a
        // mistaken hide to take effect.
        QTest::qWait(50);
        QVERIFY(controller.isVisible());
        menu.close();
        // Makes the panel active again, so that the next window really takes the activation from
        // it.
        r.panel().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&r.panel()));

        // So does a window of its own over it, as a date picker is.
        // The view owns it, and it goes with the view.
        auto* picker = new QDialog(r.panel().content());
        picker->resize(200, 200);
        picker->show();
        picker->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(picker));
        QTest::qWait(50);
        QVERIFY(controller.isVisible());
        picker->close();
        r.panel().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&r.panel()));

        // Without a parent, this window has no tie to the panel.
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!controller.isVisible());
    }

    // Each row is a phrase and the state it must leave. An empty glance means that no message was
    // told. Where shown is false, mode and query are not compared and only fill their columns.
    void voiceIntents_data()
    {
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<bool>("running"); // a work session runs before
        QTest::addColumn<bool>("odrin"); // the notes app takes its links
        QTest::addColumn<QString>("glance");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("runsAfter");

        const int search = int(LauncherMode::search);
        const int ask = int(LauncherMode::ask);
        QTest::newRow("nothing heard") << u"  "_s << false << false << u"Je n'ai rien entendu"_s
                                       << false << search << QString() << false;
        // Only the words after the verb become the query. The next row keeps the whole phrase,
        // because a question is asked just as it was spoken.
        QTest::newRow("search") << u"cherche rapport annuel"_s << false << false << QString()
                                << true << search << u"rapport annuel"_s << false;
        QTest::newRow("open nothing becomes a question")
            << u"ouvre zqxwvj"_s << false << false << QString() << true << ask << u"ouvre zqxwvj"_s
            << false;
        QTest::newRow("question") << u"quel temps fait-il"_s << false << false << QString() << true
                                  << ask << u"quel temps fait-il"_s << false;
        // The explicit verbs do not toggle. "démarre" on a running timer must leave it running and
        // say so, where a plain toggle would stop it.
        QTest::newRow("start while running")
            << u"démarre le minuteur"_s << true << false << u"Le minuteur tourne déjà"_s << false
            << search << QString() << true;
        QTest::newRow("stop while stopped")
            << u"arrête le minuteur"_s << false << false << u"Le minuteur est déjà arrêté"_s
            << false << search << QString() << false;
        QTest::newRow("start") << u"démarre le minuteur"_s << false << false << QString() << false
                               << search << QString() << true;
        // The bare word has no direction, so it reverses the state: running before, stopped after.
        QTest::newRow("toggle") << u"minuteur"_s << true << false << QString() << false << search
                                << QString() << false;
        QTest::newRow("voice note without Odrin")
            << u"note vocale"_s << false << false << u"Odrin n'est pas installé"_s << false
            << search << QString() << false;
        QTest::newRow("voice note") << u"note vocale"_s << false << true << QString() << false
                                    << search << QString() << false;
    }
    void voiceIntents()
    {
        QFETCH(QString, spoken);
        QFETCH(bool, running);
        QFETCH(bool, odrin);
        QFETCH(QString, glance);
        QFETCH(bool, shown);
        QFETCH(int, mode);
        QFETCH(QString, query);
        QFETCH(bool, runsAfter);
        ControllerRig r;
        FakeWorkspace& workspace = r.launcher.rig.workspace;
        // A handler for the odrin scheme is what makes the notes app count as installed.
        if (odrin)
            workspace.setHandler(u"odrin"_s, u"/usr/share/applications/odrin.desktop"_s);
        LauncherController& controller = r.make();
        if (running)
            r.assistant().timer().toggle();
        // Confirms the starting state, so that the last check on the timer shows what the phrase
        // itself did.
        QCOMPARE(r.assistant().timer().tracker().isRunning(), running);

        controller.voice(spoken);
        QCOMPARE(r.told(), glance);
        QCOMPARE(controller.isVisible(), shown);
        if (shown) {
            QCOMPARE(int(r.model().mode()), mode);
            // A question is asked of the local model, absent here: it stays in the field.
            QCOMPARE(r.model().query(), query);
            // Only ask mode may leave an error; a search that brings up the panel must not.
            QCOMPARE(r.model().chat().askError().has_value(), mode == int(LauncherMode::ask));
        }
        QCOMPARE(r.assistant().timer().tracker().isRunning(), runsAfter);
        QStringList opened;
        for (const FakeWorkspace::Opened& each : workspace.opened())
            opened.append(each.url.toString());
        // Works both ways: the recording link is opened in the one row that has a handler, and in
        // no other row.
        QCOMPARE(opened.contains(u"odrin://record"_s), odrin);
    }

    // "ouvre" followed by a name that matches runs the first result directly. With no match the
    // phrase becomes a question, as in voiceIntents.
    void openSpokenNameRunsTheFirstMatch()
    {
        ControllerRig r;
        TempEnv& env = r.launcher.rig.env;
        const QString entry = env.data() + u"/applications/gedit.desktop"_s;
        // Written before the controller is made, in the data folder of the test's environment, so
        // the application is there to be found.
        QVERIFY(
            env.writeFile(entry, "[Desktop Entry]\nType=Application\nName=Gedit\nExec=gedit\n"));
        LauncherController& controller = r.make();
        controller.voice(u"ouvre gedit"_s);
        // Opened without showing the launcher.
        QVERIFY(!controller.isVisible());
        // No turn was added, so the phrase was not also sent as a question.
        QVERIFY(r.model().chat().turns().isEmpty());
        QStringList entries;
        // Anything opened without a desktop entry becomes an empty string in the list and fails
        // the comparison, so this entry must be the only thing opened.
        for (const FakeWorkspace::Opened& opened : r.launcher.rig.workspace.opened())
            entries.append(opened.desktopEntry.value_or(QString()));
        QCOMPARE(entries, QStringList { entry });
    }

    // The voice.reply setting only silences the confirmation: the reminder is created in both
    // rows.
    void spokenReminder_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("spoken");
        QTest::newRow("spoken") << QString()
                                << QStringList { u"C'est noté, je te le rappelle demain à 9 h."_s };
        QTest::newRow("replies off") << u"never"_s << QStringList();
    }
    void spokenReminder()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, spoken);
        ControllerRig r;
        if (!reply.isEmpty())
            r.launcher.rig.defaults.set(u"voice.reply"_s, reply);
        LauncherController& controller = r.make();
        controller.voice(u"rappelle-moi demain à 9h d'appeler la banque"_s);
        QCOMPARE(r.assistant().reminders().all().size(), 1);
        // The phrase is taken apart: "demain à 9h" gives the moment, and the text keeps neither
        // that nor the linking "d'".
        QCOMPARE(r.assistant().reminders().all().constFirst().text, u"appeler la banque"_s);
        // Speech may start after voice() has returned, hence the retry.
        QTRY_COMPARE(r.spoken(), spoken);
        QVERIFY(!controller.isVisible());
    }

    // The phrase names no moment. Nothing is stored on a guess; the launcher opens its reminder
    // form and explains why.
    void unparsedReminderOpensTheForm()
    {
        ControllerRig r;
        LauncherController& controller = r.make();
        controller.voice(u"rappelle-moi d'appeler la banque"_s);
        QVERIFY(r.assistant().reminders().all().isEmpty());
        QVERIFY(controller.isVisible());
        QVERIFY(r.model().mode() == LauncherMode::newReminder);
        QCOMPARE(r.model().flash(),
            u"Je n'ai pas compris quand. Écris le rappel, choisis le moment, puis ↵."_s);
        // The explanation is only shown. No setting turns speech off here, so the silence belongs
        // to this case.
        QVERIFY(r.spoken().isEmpty());
    }

    // Capturing for a question hides the panel, runs the tool once, then comes back in ask mode
    // with the picture attached.
    void captureThenAsk()
    {
        ControllerRig r;
        FakeCaptureTools tools({ u"maim"_s });
        LauncherController& controller = r.make();
        controller.reset(LauncherMode::search);
        controller.present();
        r.model().capture(true);
        // Hidden before the zone is drawn.
        QVERIFY(!controller.isVisible());
        // The panel returns only when the tool is done, later than the call to capture(), so this
        // has to be waited for.
        QTRY_VERIFY(controller.isVisible());
        QVERIFY(r.model().mode() == LauncherMode::ask);
        // The provider changes along with the mode, because the local model refuses a picture, as
        // localSessionLife shows.
        QVERIFY(r.model().chat().provider() == Provider::claude);
        QVERIFY(r.model().chat().attachment());
        const QString path = r.model().chat().attachment()->toLocalFile();
        QVERIFY(QFileInfo(path).size() > 0);
        // A picture meant for a question goes to the runtime directory, while the spoken "capture"
        // saves to the desktop.
        QCOMPARE(QFileInfo(path).absolutePath(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
        QCOMPARE(tools.runs().size(), 1);
    }

    // The panel stays hidden in all three rows: a picture saved to the desktop needs no question,
    // and a cancelled or empty capture leaves nothing to ask about.
    void captureToTheDesktopOrNothing_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("thenAsk");
        QTest::addColumn<int>("desktopFiles");
        QTest::newRow("spoken capture to the desktop")
            << int(FakeCaptureTools::Outcome::picture) << false << 1;
        QTest::newRow("cancelled question") << int(FakeCaptureTools::Outcome::cancel) << true << 0;
        QTest::newRow("failed question") << int(FakeCaptureTools::Outcome::empty) << true << 0;
    }
    void captureToTheDesktopOrNothing()
    {
        QFETCH(int, outcome);
        QFETCH(bool, thenAsk);
        QFETCH(int, desktopFiles);
        ControllerRig r;
        FakeCaptureTools tools({ u"maim"_s });
        tools.setOutcome(FakeCaptureTools::Outcome(outcome));
        LauncherController& controller = r.make();
        controller.reset(LauncherMode::search);
        controller.present();
        if (thenAsk)
            r.model().capture(true);
        else
            controller.voice(u"capture"_s);
        QVERIFY(!controller.isVisible());
        QTRY_COMPARE(tools.runs().size(), 1);
        // A recorded run does not mean that its result has been handled. The wait leaves time for
        // the file to be written, or for the panel to come back by mistake.
        QTest::qWait(100);
        QVERIFY(!controller.isVisible());
        QVERIFY(!r.model().chat().attachment());
        // The folder is taken from desktopURL(), so the test looks where the capture code saves,
        // whatever the desktop folder is called.
        const QDir desktop
            = QFileInfo(Capture::desktopURL(r.launcher.rig.clock).toLocalFile()).dir();
        QCOMPARE(desktop.entryList({ u"Capture Tavio *.png"_s }, QDir::Files).size(), desktopFiles);
    }
};

TAVIO_TEST(LauncherControllerTest)
#include "LauncherControllerTest.moc"
