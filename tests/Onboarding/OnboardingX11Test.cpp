#include "OnboardingRig.h"

#include "Base/InternalNotifications.h"
#include "Platform/XcbDisplay.h"
#include "Tavio/Onboarding/OnboardingView.h"
#include "Tavio/Onboarding/OnboardingWindow.h"

#include "support/TestMain.h"
#include "support/X11Probe.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(u"xdotool"_s, arguments) == 0;
}

QStringList at(QPoint point)
{
    return { u"mousemove"_s, QString::number(point.x()), QString::number(point.y()) };
}

} // namespace

// The frameless first-run window on the session's display, under openbox: it takes the
// keyboard, its background drags it, and typed keys reach it.
class OnboardingX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void takesTheKeyboardWithoutATitleBar()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        XcbDisplay display;
        OnboardingRig rig;
        OnboardingServices services = rig.services();
        services.display = &display;
        OnboardingController controller(std::move(services));
        controller.show();
        OnboardingWindow& window = controller.window();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const quint32 id = quint32(window.winId());
        QTRY_COMPARE(X11Probe::activeWindow(display), id);

        // The background, left of the column, drags the window.
        const QPoint grip(10, 260);
        const QPoint before = X11Probe::onScreen(display, id, grip);
        QVERIFY(xdotool(at(before)));
        QVERIFY(xdotool({ u"mousedown"_s, u"1"_s }));
        QTest::qWait(100);
        QVERIFY(xdotool(at(before + QPoint(30, 20))));
        QTest::qWait(50);
        QVERIFY(xdotool(at(before + QPoint(60, 40))));
        QTest::qWait(100);
        QVERIFY(xdotool({ u"mouseup"_s, u"1"_s }));
        QTRY_COMPARE(X11Probe::onScreen(display, id, grip), before + QPoint(60, 40));
        QTRY_COMPARE(X11Probe::activeWindow(display), id);

        // Return is the main button: the hub's page opens.
        QVERIFY(xdotool({ u"key"_s, u"Return"_s }));
        QTRY_COMPARE(rig.base.workspace.opened().size(), qsizetype(1));
        QVERIFY(controller.model().pairing() == OnboardingModel::Pairing::waiting());

        // The screen reader hears the failure as an alert of the status line.
        {
            // The bridge turns on once the session's accessibility bus runs.
            QDBusConnection::sessionBus().interface()->startService(u"org.a11y.Bus"_s);
            const Listening listening;
            QTRY_VERIFY_WITH_TIMEOUT(listening.active(), 10000);
            Q_EMIT rig.base.notifications.tavioPairingFailed(u"Panne"_s);
            QCOMPARE(alerts().size(), qsizetype(1));
            QCOMPARE(
                alerts().constFirst().element, controller.view()->findChild<QWidget*>(u"status"_s));
            QCOMPARE(alerts().constFirst().name, u"La connexion n'a pas abouti. Panne"_s);
        }

        // Escape is "Plus tard".
        QVERIFY(xdotool({ u"key"_s, u"Escape"_s }));
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(rig.base.defaults.boolean(OnboardingModel::doneKey), std::optional(true));
        QTRY_VERIFY(!X11Probe::viewable(display, id));
    }
};

TAVIO_TEST(OnboardingX11Test)
#include "OnboardingX11Test.moc"
