#include "Base/Defaults.h"
#include "Base/InternalNotifications.h"
#include "Launch/RecentRefs.h"
#include "MCP/MCPAsk.h"
#include "Notifications/Welcome.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Shell/AppDelegate.h"
#include "Tavio/Shell/NotchController.h"
#include "Tavio/Support/OnboardingOpener.h"

#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

class CountingOnboarding final : public OnboardingOpener {
public:
    void show() override { ++shown; }
    int shown = 0;
};

QUrl refLink(const QString& id)
{
    return QUrl(u"tavio://open?ref=vun:note/%1"_s.arg(id));
}

QStringList recordedRefs()
{
    QStringList refs;
    for (const RecentRef& entry : RecentRefs::standard().load())
        refs.append(entry.ref.description());
    return refs;
}

MCPAsk ask(const QString& summary)
{
    return { u"codex"_s, u"tavio_send"_s, summary };
}

} // namespace

// The application as it starts, routes its links and quits, on the session's display. One
// delegate, the owner of every service, serves the in-process cases in their order; the
// executable serves the others.
class AppTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempEnv> m_env;
    CountingOnboarding m_onboarding;
    std::unique_ptr<AppDelegate> m_delegate;
    int m_quits = 0;
    QElapsedTimer m_sinceQuit;
    qint64 m_quitAt = -1;

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TempEnv>();
        // Opened references go nowhere: no browser is started for an unknown scheme.
        qputenv("BROWSER", "true");
        m_delegate
            = std::make_unique<AppDelegate>(ShellWindows { nullptr, nullptr, &m_onboarding });
        m_delegate->quit = [this] {
            ++m_quits;
            m_quitAt = m_sinceQuit.elapsed();
        };
    }

    void cleanupTestCase() { m_delegate.reset(); }

    void launchRoutesEarlyLinksInOrderThenOpensTheFirstRun()
    {
        QVERIFY(m_delegate->canRestartNow());
        m_delegate->open({ refLink(u"a1"_s), refLink(u"b2"_s) });
        QCOMPARE(m_delegate->controller(), nullptr);
        QVERIFY(recordedRefs().isEmpty());

        m_delegate->finishLaunching();
        QVERIFY(m_delegate->controller());
        // The rest follows the notch's first frame, on the event loop.
        QVERIFY(!m_delegate->started());
        QVERIFY(!m_delegate->controller()->windows().launcher);
        QVERIFY(recordedRefs().isEmpty());
        QTRY_VERIFY(m_delegate->started());
        // Oldest first: the newest recorded is the second.
        QCOMPARE(recordedRefs(), (QStringList { u"vun:note/b2"_s, u"vun:note/a1"_s }));
        QCOMPARE(m_onboarding.shown, 1);
        QVERIFY(m_delegate->defaults().number(Welcome::sinceKey));
        QVERIFY(Defaults(Defaults::defaultPath()).number(Welcome::sinceKey));
        // Run from the build folder: no autostart file.
        QVERIFY(!QFile::exists(m_env->config() + u"/autostart/fr.vun.tavio.desktop"_s));

        // Later links are routed at once.
        m_delegate->open({ refLink(u"c3"_s) });
        QCOMPARE(recordedRefs().value(0), u"vun:note/c3"_s);
    }

    // A pairing link goes to the pairing, which refuses one without its code; the update link
    // and other hosts open nothing.
    void routesByHost()
    {
        QSignalSpy failed(&m_delegate->notifications(), &InternalNotifications::tavioPairingFailed);
        const QStringList before = recordedRefs();
        m_delegate->open({ QUrl(u"tavio://pair"_s) });
        QTRY_COMPARE(failed.count(), 1);
        m_delegate->open({ QUrl(u"tavio://update"_s), QUrl(u"tavio://autre?ref=vun:note/x1"_s),
            QUrl(u"tavio:?ref=vun:note/x2"_s) });
        QCOMPARE(failed.count(), 1);
        QCOMPARE(recordedRefs(), before);
    }

    // The tray's test interruption comes up as a toast card in its own panel.
    void aTestInterruptionShowsACard()
    {
        Assistant& assistant = m_delegate->controller()->assistant();
        assistant.notices().sendTest(Level::interrupt);
        QCOMPARE(assistant.notices().toasts().cards.size(), 1);
        const QString id = assistant.notices().toasts().cards.constFirst().id();
        QWidget* panel = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == u"toastPanel"_s)
                panel = widget;
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible());
        QVERIFY(panel->findChild<QWidget*>(u"card:"_s + id));
        assistant.notices().dismissToast(id);
        QVERIFY(assistant.notices().toasts().cards.isEmpty());
    }

    void theInstallGuardWaitsForTheTimer()
    {
        Assistant& assistant = m_delegate->controller()->assistant();
        QVERIFY(m_delegate->canRestartNow());
        assistant.timer().toggle();
        QVERIFY(!m_delegate->canRestartNow());
        assistant.timer().toggle();
        QVERIFY(m_delegate->canRestartNow());
    }

    void quitRefusesWaitingAgentsFirst()
    {
        Assistant& assistant = m_delegate->controller()->assistant();
        QList<bool> answers;
        for (const QString& id : { u"one"_s, u"two"_s })
            assistant.approvals().confirmMCP(
                ask(id), [&answers](bool allowed) { answers.append(allowed); });
        QTRY_COMPARE(assistant.approvals().asks().count(), qsizetype(2));
        QVERIFY(!m_delegate->canRestartNow());

        m_sinceQuit.start();
        m_delegate->requestQuit();
        QCOMPARE(answers, (QList<bool> { false, false }));
        QCOMPARE(m_quits, 0);
        m_delegate->requestQuit();
        QTRY_COMPARE(m_quits, 1);
        QVERIFY2(m_quitAt >= 450, qPrintable(QString::number(m_quitAt)));
        QTest::qWait(700);
        QCOMPARE(m_quits, 1);
    }

    // The executable: one instance per user, which later starts hand their links to. A second
    // launch keeps the first launch's date.
    void aSecondStartHandsItsLinksOver()
    {
        TempEnv env;
        Defaults written(env.config() + u"/Tavio/defaults.json"_s);
        written.set(Welcome::sinceKey, 1.5e9);
        written.set(u"onboarding.done"_s, true);
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(QStringLiteral(TAVIO_EXECUTABLE), { refLink(u"early"_s).toString() });
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(recordedRefs().contains(u"vun:note/early"_s), 20000);

        QProcess second;
        second.start(QStringLiteral(TAVIO_EXECUTABLE), { refLink(u"later"_s).toString() });
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(recordedRefs().value(0), u"vun:note/later"_s, 10000);
        QCOMPARE(first.state(), QProcess::Running);

        // A termination signal quits it cleanly.
        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        written.reload();
        QCOMPARE(written.number(Welcome::sinceKey), 1.5e9);
    }
};

TAVIO_TEST(AppTest)
#include "AppTest.moc"
