#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Hub/HubClient.h"
#include "Platform/WorkspaceDesktop.h"
#include "Platform/XcbDisplay.h"
#include "Tavio/Tools/UsageRecorder.h"
#include "support/MemorySecretStore.h"
#include "support/OtherWindow.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDBusConnection>
#include <QTest>

using namespace Qt::StringLiterals;

// The recorder on the session's display: a window brought to the front counts by its
// application's Name.
class UsageRecorderX11Test : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsTheFrontApplication()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        TempEnv env;
        const QString shared = env.path(u"share"_s);
        QVERIFY(env.writeFile(u"share/applications/org.example.Scribe.desktop"_s,
            "[Desktop Entry]\nType=Application\nName=Scribe\nExec=scribe\n"
            "StartupWMClass=Scribe\n"));
        env.setVariable("XDG_DATA_DIRS", shared.toUtf8());
        XcbDisplay display;
        WorkspaceDesktop workspace(display, QDBusConnection::sessionBus());
        Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
        MemorySecretStore secrets;
        SystemClock clock;
        HubClient hub { secrets, clock };
        UsageRecorder recorder(workspace, defaults, clock, hub, UsageRecorder::hourly,
            { env.path(u"usage.json"_s), env.path(u"setup.json"_s), [] {} });
        recorder.setEnabled(true);

        OtherWindow scribe(QByteArrayLiteral("scribe\0Scribe\0"));
        scribe.activate();
        const auto elsewhere = [&recorder] {
            const auto& days = recorder.journal().days;
            return days.isEmpty() ? 0 : days.last().elsewhere.value(u"Scribe"_s);
        };
        QTRY_COMPARE(elsewhere(), 1);
        QCOMPARE(UsageJournal::load(env.path(u"usage.json"_s)), recorder.journal());
    }
};

TAVIO_TEST(UsageRecorderX11Test)
#include "UsageRecorderX11Test.moc"
