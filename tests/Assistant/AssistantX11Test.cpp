// The work timer over the real window manager: the focused window's title, as X11 gives it.
#include "AssistantRig.h"

#include "Platform/WindowsX11.h"
#include "Platform/XcbDisplay.h"
#include "support/OtherWindow.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class AssistantX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void frontWindowTitle()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        OtherWindow editor("gedit\0Gedit"_ba);
        editor.setTitle("Rapport annuel.odt — Éditeur");
        editor.setPid(4242);
        XcbDisplay display;
        WindowsX11 windows(display);
        editor.activate();
        QTRY_COMPARE(windows.focused().value_or(FocusedWindow {}).id, quint32(editor.id()));

        AssistantRig rig;
        AssistantServices services = rig.services();
        services.windows = &windows;
        Assistant& assistant = rig.make(services);
        rig.workspace.bringToFront(FrontApplication { u"org.gnome.gedit"_s, u"Gedit"_s, 4242 });
        assistant.timer().toggle();
        QCOMPARE(
            assistant.timer().currentTitle(), std::optional(u"Rapport annuel.odt — Éditeur"_s));

        // A private window gives neither its title nor anything else.
        editor.setTitle("Nouvel onglet — Navigation privée — Mozilla Firefox");
        QTRY_COMPARE(windows.focused().value_or(FocusedWindow {}).title,
            u"Nouvel onglet — Navigation privée — Mozilla Firefox"_s);
        rig.advance(WorkTimer::tickMs);
        QCOMPARE(assistant.timer().currentTitle(), std::nullopt);
        rig.advance(WorkTimer::tickMs);
        assistant.timer().toggle();
        const QList<Segment> segments = assistant.timer().last()->segments;
        QCOMPARE(segments.size(), 2);
        QCOMPARE(segments.at(0).title, std::optional(u"Rapport annuel.odt — Éditeur"_s));
        QCOMPARE(segments.at(1).title, std::nullopt);
        QCOMPARE(segments.at(1).document, std::nullopt);
    }
};

TAVIO_TEST(AssistantX11Test)
#include "AssistantX11Test.moc"
