#include "Tavio/Launch/WindowInfo.h"
#include "Tavio/Launch/WindowManager.h"
#include "Tools/RecordingInformer.h"

#include "support/FakeWindows.h"
#include "support/TaskOutcome.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 editorPid = 4242;
constexpr quint32 editorWindow = 7;

// Three screens side by side in the desktop's coordinates; the first has a panel along its top.
const ScreenArea first { QRect(0, 0, 1000, 800), QRect(0, 40, 1000, 760) };
const ScreenArea second { QRect(1000, 0, 1000, 800), QRect(1000, 0, 1000, 800) };
const ScreenArea third { QRect(2000, 0, 1000, 800), QRect(2000, 0, 1000, 800) };

FrontApplication editor()
{
    return { u"org.gnome.TextEditor"_s, u"Éditeur de texte"_s, editorPid };
}

// The editor's window focused at that frame, on the three screens.
struct Desk {
    FakeWindows windows;
    RecordingInformer informer;

    explicit Desk(std::optional<QRect> frame = QRect(100, 100, 400, 300))
    {
        windows.setWindows({ FocusedWindow { editorWindow, u"Notes"_s, editorPid } });
        windows.setWindowFrame(editorWindow, frame);
        windows.setScreens({ first, second, third });
    }
    std::optional<bool> place(WindowAction action, std::optional<FrontApplication> app = editor())
    {
        return Tasks::result(WindowManager::perform(windows, action, app, &informer));
    }
};

} // namespace

// The front window's title and its placement, over the windows' double.
class WindowPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("windowPid");
        QTest::addColumn<std::optional<QString>>("expected");
        const auto none = std::optional<QString>();
        QTest::newRow("plain") << u"Rapport.odt — LibreOffice"_s << editorPid
                               << std::optional(u"Rapport.odt — LibreOffice"_s);
        QTest::newRow("spaces and tabs trimmed, not line breaks")
            << u" \tRapport.odt\n "_s << editorPid << std::optional(u"Rapport.odt\n"_s);
        QTest::newRow("only spaces") << u"   "_s << editorPid << none;
        QTest::newRow("empty") << QString() << editorPid << none;
        QTest::newRow("Incognito, upper case")
            << u"Nouvel onglet - Google Chrome (INCOGNITO)"_s << editorPid << none;
        QTest::newRow("Navigation privée")
            << u"Accueil — Navigation privée — Mozilla Firefox"_s << editorPid << none;
        QTest::newRow("navigation privee, no accent")
            << u"banque - navigation privee"_s << editorPid << none;
        QTest::newRow("Private Browsing")
            << u"Mozilla Firefox Private Browsing"_s << editorPid << none;
        QTest::newRow("another process's window") << u"Rapport.odt"_s << qint64(99) << none;
        QTest::newRow("a window that names no process") << u"Rapport.odt"_s << qint64(0) << none;
    }
    void titles()
    {
        QFETCH(QString, title);
        QFETCH(qint64, windowPid);
        QFETCH(std::optional<QString>, expected);
        FakeWindows windows;
        windows.setWindows({ FocusedWindow { 3, title, windowPid } });
        const WindowText text = WindowInfo::raw(windows, editorPid);
        QCOMPARE(text.title, expected);
        QCOMPARE(text.document, std::nullopt);
    }

    void nothingWithoutWindows()
    {
        FakeWindows windows;
        QCOMPARE(WindowInfo::raw(windows, editorPid), WindowText {});
        windows.setWindows({ FocusedWindow { 3, u"Rapport.odt"_s, editorPid } });
        windows.setAvailable(false);
        QCOMPARE(WindowInfo::raw(windows, editorPid), WindowText {});
    }

    // The window goes where the placement says on the screen that holds the larger part of it.
    void placesOnItsScreen_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<WindowAction>("action");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("left half under the panel")
            << QRect(100, 100, 400, 300) << WindowAction::leftHalf << QRect(0, 40, 500, 760);
        QTest::newRow("top half: top is up")
            << QRect(100, 100, 400, 300) << WindowAction::topHalf << QRect(0, 40, 1000, 380);
        QTest::newRow("larger part on the second screen")
            << QRect(900, 100, 400, 300) << WindowAction::leftHalf << QRect(1000, 0, 500, 800);
        QTest::newRow("equal parts: the earlier screen")
            << QRect(800, 100, 400, 300) << WindowAction::leftHalf << QRect(0, 40, 500, 760);
        QTest::newRow("on no screen: the first")
            << QRect(-900, -900, 400, 300) << WindowAction::maximize << QRect(0, 40, 1000, 760);
        QTest::newRow("next screen")
            << QRect(1100, 100, 400, 300) << WindowAction::nextScreen << QRect(2100, 100, 400, 300);
        QTest::newRow("next screen from the last wraps to the first")
            << QRect(2100, 100, 400, 300) << WindowAction::nextScreen << QRect(100, 135, 400, 285);
    }
    void placesOnItsScreen()
    {
        QFETCH(QRect, window);
        QFETCH(WindowAction, action);
        QFETCH(QRect, expected);
        Desk desk(window);
        QCOMPARE(desk.place(action), std::optional(true));
        QCOMPARE(
            desk.windows.placed(), (QList<QPair<quint32, QRect>> { { editorWindow, expected } }));
        QCOMPARE(desk.windows.frame(editorWindow), std::optional(expected));
        QVERIFY(desk.informer.glances.isEmpty());
    }

    // Nothing is asked of the window manager, and nothing is said.
    void refusesWithoutAWindowToPlace()
    {
        {
            Desk desk;
            QCOMPARE(desk.place(WindowAction::leftHalf, std::nullopt), std::optional(false));
            // This process's own windows stay where they are.
            FrontApplication self { u"fr.vun.tavio"_s, u"Tavio"_s,
                QCoreApplication::applicationPid() };
            desk.windows.focus(FocusedWindow { 1, u"Tavio"_s, self.pid });
            QCOMPARE(desk.place(WindowAction::leftHalf, self), std::optional(false));
            // The focused window is another process's.
            desk.windows.focus(FocusedWindow { 2, u"Terminal"_s, 77 });
            QCOMPARE(desk.place(WindowAction::leftHalf), std::optional(false));
            desk.windows.focus(std::nullopt);
            QCOMPARE(desk.place(WindowAction::leftHalf), std::optional(false));
            QVERIFY(desk.windows.placed().isEmpty());
            QVERIFY(desk.informer.glances.isEmpty());
        }
        {
            Desk desk(std::nullopt);
            QCOMPARE(desk.place(WindowAction::leftHalf), std::optional(false));
            desk.windows.setWindowFrame(editorWindow, QRect(100, 100, 400, 300));
            desk.windows.setScreens({});
            QCOMPARE(desk.place(WindowAction::leftHalf), std::optional(false));
            desk.windows.setScreens({ first });
            QCOMPARE(desk.place(WindowAction::nextScreen), std::optional(false));
            QVERIFY(desk.windows.placed().isEmpty());
        }
    }

    // A window manager that leaves the window where it was: the placement did not happen.
    void aWindowThatStaysIsNotPlaced()
    {
        Desk desk;
        desk.windows.setStuck(true);
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(desk.place(WindowAction::rightHalf), std::optional(false));
        QVERIFY(waited.elapsed() >= WindowManager::settleTime.count());
        QCOMPARE(desk.windows.placed().size(), 1);
        // One already where it goes counts as placed, without a request.
        desk.windows.setWindowFrame(editorWindow, QRect(500, 40, 500, 760));
        QCOMPARE(desk.place(WindowAction::rightHalf), std::optional(true));
        QCOMPARE(desk.windows.placed().size(), 1);
        // A request the window manager cannot be sent.
        desk.windows.setStuck(false);
        desk.windows.setAnswers(false);
        QCOMPARE(desk.place(WindowAction::leftHalf), std::optional(false));
    }

    // A maximised window leaves that state before it is sent anywhere; one that stays
    // maximised is not placed.
    void aMaximisedWindowIsRestoredFirst()
    {
        Desk desk(first.visible);
        desk.windows.setMaximized(editorWindow, true);
        QCOMPARE(desk.place(WindowAction::leftHalf), std::optional(true));
        QCOMPARE(desk.windows.requests(), (QStringList { u"unmaximize 7"_s, u"frame 7"_s }));
        QVERIFY(!desk.windows.maximized(editorWindow));

        desk.windows.setMaximized(editorWindow, true);
        desk.windows.setStuck(true);
        QCOMPARE(desk.place(WindowAction::rightHalf), std::optional(false));
        QCOMPARE(desk.windows.requests().mid(2), QStringList { u"unmaximize 7"_s });
    }

    // A Wayland session: nothing read, nothing placed, and the assistant says why.
    void waylandSays()
    {
        Desk desk;
        desk.windows.setAvailable(false);
        QCOMPARE(desk.place(WindowAction::leftHalf), std::optional(false));
        QVERIFY(desk.windows.placed().isEmpty());
        QCOMPARE(desk.informer.glances.size(), 1);
        QCOMPARE(desk.informer.glances.at(0).title, u"Placement des fenêtres indisponible"_s);
        QCOMPARE(desk.informer.glances.at(0).body,
            u"Tavio ne range les fenêtres que dans une session X11."_s);
        QVERIFY(desk.informer.glances.at(0).evenWhenQuiet);
        // Without an assistant, only false.
        QCOMPARE(Tasks::result(
                     WindowManager::perform(desk.windows, WindowAction::center, editor(), nullptr)),
            std::optional(false));
    }

    void theDesktopIconsAreNotArranged()
    {
        RecordingInformer informer;
        WindowManager::cleanUpDesktop(informer);
        QCOMPARE(informer.glances.size(), 1);
        QCOMPARE(informer.glances.at(0).title, u"Icônes non rangées"_s);
        QCOMPARE(informer.glances.at(0).body, u"Ce bureau ne range pas ses icônes sur demande."_s);
        QVERIFY(informer.glances.at(0).evenWhenQuiet);
    }
};

TAVIO_TEST(WindowPlacementTest)
#include "WindowPlacementTest.moc"
