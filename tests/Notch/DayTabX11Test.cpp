// The day tab in the notch on a real X display with a window manager, another application's
// window focused: a click in the name field gives the notch the keyboard, the typed name and
// Return start the timer, and once stopped and closed the other window has the focus again.
#include "DayTabRig.h"

#include "Platform/XcbDisplay.h"
#include "Tavio/Notch/ExpandedView.h"
#include "Tavio/Notch/NotchView.h"
#include "Tavio/Shell/NotchPanel.h"
#include "Tavio/Shell/NotchSizer.h"
#include "Tavio/Support/Pill.h"
#include "Tavio/Tools/ScriptRunner.h"
#include "support/FakePasteboard.h"
#include "support/OtherWindow.h"
#include "support/TestMain.h"
#include "support/X11Probe.h"

#include <QLineEdit>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace X11Probe;

class DayTabX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        QProcess::execute(u"xdotool"_s, { u"mousemove"_s, u"--sync"_s, u"5"_s, u"400"_s });
    }

    void nameFieldTakesTheKeyboardAndGivesItBack()
    {
        OtherWindow editor("editor\0Editor\0"_ba);
        DayTabRig rig;
        rig.runnerServer.always("GET", DayTabRig::projectsPath,
            HttpServer::Reply::json(200, QByteArray("{\"projects\":[]}")));
        rig.defaults.set(ExpandedView::dayShownKey, true);
        Assistant& assistant = rig.start();
        FakePasteboard pasteboard;
        ScriptRunner scripts(pasteboard, rig.clock);
        XcbDisplay display;
        NotchPanel panel(display);
        NotchSizer sizer(assistant, panel, scripts);
        sizer.setExpandedContent([&rig](NotchView& view) {
            auto* expanded = new ExpandedView(
                *rig.assistant, rig.defaults, rig.clock, {}, {}, view.expandedSlot());
            DayTabServices services;
            services.runner = rig.runner.get();
            expanded->setDayServices(services);
            return expanded;
        });
        sizer.install();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        editor.activate();
        QTRY_COMPARE(activeWindow(display), quint32(editor.id()));

        assistant.setExpanded(true);
        QLineEdit* name = nullptr;
        QTRY_VERIFY((name = panel.findChild<QLineEdit*>(u"timerName"_s)) && name->isVisible()
            && name->width() > 0);
        QTRY_VERIFY(panel.height() > qRound(sizer.view()->geo().barHeight));
        QTest::qWait(200);
        QCOMPARE(activeWindow(display), quint32(editor.id()));

        // The click gives the notch the keyboard; the typing lands in the field.
        QCOMPARE(pointAt(display, *name, true), 0);
        QTRY_VERIFY(panel.hasKeyboard());
        QTRY_COMPARE(activeWindow(display), quint32(panel.winId()));
        QTRY_VERIFY(name->hasFocus());
        QCOMPARE(
            QProcess::execute(u"xdotool"_s, { u"type"_s, u"--delay"_s, u"20"_s, u"Relecture"_s }),
            0);
        QTRY_COMPARE(assistant.timer().timerName(), u"Relecture"_s);
        QCOMPARE(QProcess::execute(u"xdotool"_s, { u"key"_s, u"Return"_s }), 0);
        QTRY_VERIFY(assistant.timer().tracker().session());
        QCOMPARE(assistant.timer().tracker().session()->name, std::optional(u"Relecture"_s));

        Pill* stop = nullptr;
        QTRY_VERIFY((stop = panel.findChild<Pill*>(u"timerStop"_s)) && stop->isVisible()
            && stop->width() > 0);
        QTest::qWait(100);
        QCOMPARE(pointAt(display, *stop, true), 0);
        QTRY_VERIFY(!assistant.timer().tracker().session());

        // Closed, the notch gives the keyboard back to the window that had it.
        assistant.setExpanded(false);
        QTRY_COMPARE(activeWindow(display), quint32(editor.id()));
        QTRY_VERIFY(!panel.hasKeyboard());
    }
};

TAVIO_TEST(DayTabX11Test)
#include "DayTabX11Test.moc"
