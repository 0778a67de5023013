#include "Tavio/Shell/Backends.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Platform/ActiveWindowX11.h"
#include "Platform/FocusStatusDesktop.h"
#include "Platform/Idle.h"
#include "Platform/SoundPlayerQt.h"
#include "Platform/Workspace.h"
#include "Platform/XcbDisplay.h"

#include "support/OtherWindow.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDBusConnection>
#include <QDir>
#include <QTest>

#include <cstring>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The sockets this process holds open, its X connections among them.
int openSockets()
{
    int count = 0;
    const QStringList fds = QDir(u"/proc/self/fd"_s)
                                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& fd : fds) {
        char target[64] = {};
        const QByteArray link = "/proc/self/fd/" + fd.toLatin1();
        if (::readlink(link.constData(), target, sizeof target - 1) > 0
            && std::strncmp(target, "socket:", 7) == 0)
            ++count;
    }
    return count;
}

} // namespace

class BackendsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneConnectionForTheX11Backends()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        TempEnv env;
        QVERIFY(env.writeFile(env.data() + u"/applications/dev.zaro.Zaro-Stable.desktop"_s,
            "[Desktop Entry]\nType=Application\nName=Zaro\nExec=zaro\nStartupWMClass=Zaro\n"));
        OtherWindow terminal(QByteArrayLiteral("zaro\0Zaro\0"));
        terminal.activate();
        {
            // Waits on a connection of its own, made and gone before the count.
            XcbDisplay display;
            ActiveWindowX11 active(display);
            QTRY_COMPARE(active.windowClass().value_or(WindowClass {}).className, u"Zaro"_s);
        }

        // The workspace also hears the buses, whose connections the process shares: made before
        // the count.
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QDBusConnection::systemBus();
        const int before = openSockets();
        Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
        SystemClock clock;
        Backends backends(defaults, clock);
        // The idle reader connects first; the workspace's front window reader then finds its
        // atoms on that connection all the same.
        QVERIFY(backends.idle().secondsSinceLastInput());
        QCOMPARE(frontID(backends.workspace()).value_or(QString()), u"dev.zaro.Zaro-Stable"_s);
        QCOMPARE(openSockets(), before + 1);
    }

    void madeOnce()
    {
        TempEnv env;
        Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
        SystemClock clock;
        Backends backends(defaults, clock);
        FocusStatus& focus = backends.focusStatus();
        QCOMPARE(&backends.focusStatus(), &focus);
        QVERIFY(dynamic_cast<FocusStatusDesktop*>(&focus));
        SoundPlayer& sounds = backends.soundPlayer();
        QCOMPARE(&backends.soundPlayer(), &sounds);
        QVERIFY(dynamic_cast<SoundPlayerQt*>(&sounds));
    }
};

TAVIO_TEST(BackendsTest)
#include "BackendsTest.moc"
