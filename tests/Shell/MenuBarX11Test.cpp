// The tray item in a real system tray (trayer) on the session's X display: it is embedded, and
// a click opens the menu built at that moment.
#include "MenuRig.h"

#include "Tavio/Shell/MenuBarController.h"
#include "support/TestMain.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(u"xdotool"_s, arguments) == 0;
}

// This process's one mapped window: the item's, embedded in the tray; 0 when not exactly one.
quint64 itemWindow()
{
    QProcess search;
    search.start(u"xdotool"_s,
        { u"search"_s, u"--onlyvisible"_s, u"--pid"_s,
            QString::number(QCoreApplication::applicationPid()) });
    if (!search.waitForFinished())
        return 0;
    const QStringList ids
        = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return ids.size() == 1 ? ids.first().toULongLong() : 0;
}

// Clicks a button in the middle of the item.
bool click(quint64 window, int button)
{
    return xdotool({ u"mousemove"_s, u"--window"_s, QString::number(window), u"11"_s, u"11"_s })
        && xdotool({ u"click"_s, QString::number(button) });
}

} // namespace

class MenuBarX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        if (QStandardPaths::findExecutable(u"trayer"_s).isEmpty())
            QSKIP("trayer is not installed (scripts/install-deps installs it)");
    }

    void withoutTrayShowsNothing()
    {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        MenuRig menu;
        MenuBarController controller(menu.services());
        QVERIFY(!controller.trayIcon());
        QVERIFY(!controller.menu());
    }

    void clickOpensTheMenu()
    {
        QProcess tray;
        tray.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tray.start(u"trayer"_s,
            { u"--edge"_s, u"top"_s, u"--align"_s, u"right"_s, u"--widthtype"_s, u"pixel"_s,
                u"--width"_s, u"120"_s, u"--height"_s, u"32"_s });
        QVERIFY(tray.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);

        MenuRig menu;
        for (int i = 0; i < 3; ++i)
            menu.assistant.receive(note(u"n%1"_s.arg(i), Level::dot));
        MenuBarController controller(menu.services());
        QVERIFY(controller.trayIcon());
        QCOMPARE(controller.shownCount(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.trayIcon()->geometry().isEmpty(), 10000);
        quint64 window = 0;
        QTRY_VERIFY_WITH_TIMEOUT((window = itemWindow()) != 0, 10000);

        for (int button : { 1, 3 }) {
            QVERIFY(click(window, button));
            // On a loaded machine the tray may still be settling the item: one more click then.
            if (!QTest::qWaitFor([&] { return controller.menu()->isVisible(); }, 5000))
                QVERIFY(click(window, button));
            QTRY_VERIFY_WITH_TIMEOUT(controller.menu()->isVisible(), 10000);
            const QList<QAction*> actions = controller.menu()->actions();
            QCOMPARE(actions.size(), 18);
            QCOMPARE(actions[0]->text(),
                u"Tavio "_s + AppBundle::projectVersion() + u" · tout reste sur cet ordinateur"_s);
            QCOMPARE(actions[3]->text(), u"Tout marquer comme lu (3)"_s);
            controller.menu()->close();
            QTRY_VERIFY(!controller.menu()->isVisible());
        }

        tray.kill();
        tray.waitForFinished();
    }
};

TAVIO_TEST(MenuBarX11Test)
#include "MenuBarX11Test.moc"
