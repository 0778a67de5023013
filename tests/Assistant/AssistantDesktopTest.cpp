// The assistant on the desktop's own workspace: the session's unlock, as dbus-send says it.
#include "AssistantRig.h"

#include "Platform/WorkspaceDesktop.h"
#include "Platform/XcbDisplay.h"
#include "support/TestMain.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// Only the desktop is real here, listening on the session bus; the other services stay the rig's
// doubles. A session bus and dbus-send are therefore needed to run it.
class AssistantDesktopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unlockRunsTheMorningThenTheMoneyCheck()
    {
        AssistantRig rig;
        XcbDisplay display;
        WorkspaceDesktop desktop(display, QDBusConnection::sessionBus());
        rig.make(AssistantServices { desktop, rig.idle, rig.focus, rig.sounds, rig.secrets,
            rig.session, rig.hub, rig.defaults, rig.clock, rig.notifications, rig.sleeper,
            &rig.voice, &rig.summaries });
        // Launch can ask for summaries too; clearing leaves those the unlock asks for.
        rig.summaries.calls.clear();

        QProcess sender;
        // A screen saver no longer active stands for the unlock.
        sender.start(u"dbus-send"_s,
            { u"--session"_s, u"--type=signal"_s, u"/org/freedesktop/ScreenSaver"_s,
                u"org.freedesktop.ScreenSaver.ActiveChanged"_s, u"boolean:false"_s });
        QVERIFY(sender.waitForFinished(10000));
        QCOMPARE(sender.exitCode(), 0);
        // The signal arrives through the event loop, so the comparison is retried for up to 10 s.
        // Order counts: morning, then money.
        QTRY_COMPARE_WITH_TIMEOUT(
            rig.summaries.calls, QStringList({ u"morning"_s, u"money"_s }), 10000);
    }
};

TAVIO_TEST(AssistantDesktopTest)
#include "AssistantDesktopTest.moc"
