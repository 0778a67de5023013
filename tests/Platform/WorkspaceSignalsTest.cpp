#include "Platform/WorkspaceDesktop.h"
#include "Platform/XcbDisplay.h"

#include "support/TestMain.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Wake and unlock as the session says them: signals sent by real dbus-send processes on the test
// session's bus, which also stands for the system bus that carries logind.
class WorkspaceSignalsTest : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void markerSeen() { ++m_markers; }

private:
    static bool send(const QString& path, const QString& member, const QString& argument = {})
    {
        QStringList arguments { u"--session"_s, u"--type=signal"_s, path, member };
        if (!argument.isEmpty())
            arguments.append(argument);
        QProcess sender;
        sender.start(u"dbus-send"_s, arguments);
        return sender.waitForFinished(10000) && sender.exitStatus() == QProcess::NormalExit
            && sender.exitCode() == 0;
    }
    // The bus hands a connection its messages in the order it got them: once a marker sent
    // last has come back, every signal sent before it has been handled.
    bool settled()
    {
        const int expected = m_markers + 1;
        if (!send(u"/fr/vun/tavio/Test"_s, u"fr.vun.tavio.Test.Marker"_s))
            return false;
        return QTest::qWaitFor([&] { return m_markers == expected; }, 10000);
    }

    int m_markers = 0;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDBusConnection::sessionBus().connect(QString(), u"/fr/vun/tavio/Test"_s,
            u"fr.vun.tavio.Test"_s, u"Marker"_s, this, SLOT(markerSeen())));
    }

    void wakesAndUnlocks()
    {
        XcbDisplay display;
        WorkspaceDesktop workspace(display, QDBusConnection::sessionBus());
        QSignalSpy woke(&workspace, &Workspace::woke);
        QSignalSpy unlocked(&workspace, &Workspace::unlocked);
        const QString logind = u"/org/freedesktop/login1"_s;
        const QString sleep = u"org.freedesktop.login1.Manager.PrepareForSleep"_s;
        const QString freedesktop = u"/org/freedesktop/ScreenSaver"_s;
        const QString freedesktopChange = u"org.freedesktop.ScreenSaver.ActiveChanged"_s;
        const QString gnome = u"/org/gnome/ScreenSaver"_s;
        const QString gnomeChange = u"org.gnome.ScreenSaver.ActiveChanged"_s;

        // Going to sleep is no wake; coming back is.
        QVERIFY(send(logind, sleep, u"boolean:true"_s));
        QVERIFY(settled());
        QCOMPARE(woke.count(), 0);
        QVERIFY(send(logind, sleep, u"boolean:false"_s));
        QVERIFY(settled());
        QCOMPARE(woke.count(), 1);
        QCOMPARE(unlocked.count(), 0);

        // Locking is no unlock; the unlock that GNOME says after the freedesktop screen saver
        // counts once.
        QVERIFY(send(freedesktop, freedesktopChange, u"boolean:true"_s));
        QVERIFY(send(gnome, gnomeChange, u"boolean:true"_s));
        QVERIFY(settled());
        QCOMPARE(unlocked.count(), 0);
        QVERIFY(send(freedesktop, freedesktopChange, u"boolean:false"_s));
        QVERIFY(send(gnome, gnomeChange, u"boolean:false"_s));
        QVERIFY(settled());
        QCOMPARE(unlocked.count(), 1);

        // The next lock and unlock, through GNOME's screen saver alone.
        QVERIFY(send(gnome, gnomeChange, u"boolean:true"_s));
        QVERIFY(send(gnome, gnomeChange, u"boolean:false"_s));
        QVERIFY(settled());
        QCOMPARE(unlocked.count(), 2);

        // Same members on other interfaces or paths, or without their argument, say nothing.
        QVERIFY(send(logind, u"org.example.Manager.PrepareForSleep"_s, u"boolean:false"_s));
        QVERIFY(send(u"/org/example"_s, sleep, u"boolean:false"_s));
        QVERIFY(send(freedesktop, freedesktopChange));
        QVERIFY(send(freedesktop, freedesktopChange, u"boolean:true"_s));
        QVERIFY(send(freedesktop, u"org.freedesktop.ScreenSaver.Other"_s, u"boolean:false"_s));
        QVERIFY(settled());
        QCOMPARE(woke.count(), 1);
        QCOMPARE(unlocked.count(), 2);
        // A screen saver that was already on when we started: its first unlock counts.
        XcbDisplay later;
        WorkspaceDesktop started(later, QDBusConnection::sessionBus());
        QSignalSpy startedUnlocked(&started, &Workspace::unlocked);
        QVERIFY(send(freedesktop, freedesktopChange, u"boolean:false"_s));
        QVERIFY(settled());
        QCOMPARE(startedUnlocked.count(), 1);
        QCOMPARE(unlocked.count(), 3);
    }
};

TAVIO_TEST(WorkspaceSignalsTest)
#include "WorkspaceSignalsTest.moc"
