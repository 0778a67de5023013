/*
 * Sends real key presses with xdotool to the X display and checks who receives them: the shell's
 * hot keys or the shortcut recorder. The one test first proves that the launcher's combination
 * fires, then records a new one for the clipboard, and last checks that both fire. Shell and
 * recorder are given the same defaults, notifications and status objects, which is how a
 * combination stored by one becomes a hot key of the other.
 */
#include "Base/Defaults.h"
#include "Base/InternalNotifications.h"
#include "Platform/HotKeysX11.h"
#include "Platform/XcbDisplay.h"
#include "Tavio/Settings/ShortcutRecorder.h"
#include "Tavio/Settings/ShortcutStatus.h"
#include "Tavio/Shell/ShellShortcuts.h"
#include "Tools/RecordingInformer.h"

#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Blocks until xdotool exits. QProcess::execute gives a negative number when the program cannot
// start, so a missing tool fails the caller's check as well.
bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(u"xdotool"_s, arguments) == 0;
}

} // namespace

// The recorder on the session's display, beside the shell's real hot keys.
class ShortcutRecorderX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordsTheHeldKeys()
    {
        TempEnv env;
        Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
        // Openbox holds Alt+Espace: the launcher takes a combination that is free.
        defaults.set(defaultsKey(ShortcutSlot::launcher), u"40|4608|K"_s);
        RecordingInformer informer;
        InternalNotifications notifications;
        ShortcutStatus status;
        XcbDisplay display;
        HotKeysX11 keys(display);
        QStringList events;
        // The callbacks append to events by reference, so the list is declared first and outlives
        // them.
        ShellShortcuts shortcuts(keys, defaults, notifications, status, informer,
            { [&] { events.append(u"launcher"_s); }, {}, {},
                [&] { events.append(u"clipboard"_s); } });
        shortcuts.registerShortcuts(false);
        QVERIFY(!status.refused().contains(ShortcutSlot::launcher));
        QVERIFY(xdotool({ u"key"_s, u"ctrl+shift+k"_s }));
        QTRY_COMPARE(events, QStringList({ u"launcher"_s }));

        QWidget window;
        auto* recorder = new ShortcutRecorder(
            ShortcutSlot::clipboard, defaults, notifications, status, &window);
        (new QVBoxLayout(&window))->addWidget(recorder);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Recording: the held keys come to the recorder, not to the shell.
        events.clear();
        recorder->start();
        QVERIFY(xdotool({ u"key"_s, u"ctrl+shift+k"_s }));
        // The launcher holds this combination, so the recorder answers with a hint and goes on
        // recording; it is the next press, ctrl+shift+j, that ends it.
        QTRY_COMPARE(
            recorder->hint(), std::optional(u"Déjà utilisé pour « Ouvrir le lanceur »."_s));
        QVERIFY(xdotool({ u"key"_s, u"ctrl+shift+j"_s }));
        QTRY_VERIFY(!recorder->recording());
        QVERIFY(events.isEmpty());
        QCOMPARE(
            defaults.string(defaultsKey(ShortcutSlot::clipboard)), std::optional(u"38|4608|J"_s));

        // The shell took its keys back, the new one with them.
        QVERIFY(xdotool({ u"key"_s, u"ctrl+shift+j"_s, u"ctrl+shift+k"_s }));
        // One xdotool call sends j before k, hence the clipboard first and the launcher second.
        QTRY_COMPARE(events, QStringList({ u"clipboard"_s, u"launcher"_s }));
    }
};

TAVIO_TEST(ShortcutRecorderX11Test)
#include "ShortcutRecorderX11Test.moc"
