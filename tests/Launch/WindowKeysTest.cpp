#include "Tavio/Launch/WindowKeys.h"

#include "Base/Defaults.h"
#include "Platform/HotKeys.h"
#include "Tools/RecordingInformer.h"

#include "support/FakeHotKeys.h"
#include "support/FakeWindows.h"
#include "support/FakeWorkspace.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 ctrlAlt = 0x1000 | 0x800;
constexpr quint32 ctrlAltSuper = ctrlAlt | 0x100;
constexpr quint32 left = 123;
constexpr quint32 right = 124;
constexpr quint32 cKey = 8;
constexpr quint32 editorWindow = 7;

// The window keys over fake hot keys, with the editor's window in front on one screen.
struct Rig {
    TempEnv env;
    Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
    FakeHotKeys hotKeys;
    FakeWindows windows;
    FakeWorkspace workspace;
    RecordingInformer informer;
    WindowKeys keys { hotKeys, windows, workspace, defaults };

    Rig()
    {
        windows.setWindows({ FocusedWindow { editorWindow, u"Notes"_s, 4242 } });
        windows.setWindowFrame(editorWindow, QRect(100, 100, 400, 300));
        windows.setScreens({ { QRect(0, 0, 1000, 800), QRect(0, 0, 1000, 800) } });
        workspace.bringToFront(FrontApplication { u"org.gnome.TextEditor"_s, u"Éditeur"_s, 4242 });
        keys.setAssistant(&informer);
    }
    QStringList registered() const
    {
        return hotKeys.log.filter(QRegularExpression(u"^register "_s));
    }
};

} // namespace

// The sixteen window keys: what they hold, what is refused, and what a press does.
class WindowKeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void registersTheTable()
    {
        Rig rig;
        QVERIFY(rig.keys.enabled());
        rig.keys.apply();
        QCOMPARE(rig.hotKeys.keys.size(), size_t(16));
        QCOMPARE(rig.registered().first(), u"register 10 123|6144"_s);
        QCOMPARE(rig.registered().at(5), u"register 15 8|6144"_s);
        QCOMPARE(rig.registered().last(), u"register 25 124|6400"_s);
        QVERIFY(rig.keys.failed().isEmpty());
        const QList<WindowKeys::Row>& rows = WindowKeys::shortcuts();
        QCOMPARE(rows.first().label, u"Ctrl+Alt+←"_s);
        QCOMPARE(rows.at(4).label, u"Ctrl+Alt+↩"_s);
        QCOMPARE(rows.last().label, u"Ctrl+Alt+Super+→"_s);
        QVERIFY(WindowKeys::conflicting().isEmpty());
    }

    // Every key is let go before it is held again: never twice at once.
    void applyTwiceHoldsEachKeyOnce()
    {
        Rig rig;
        rig.keys.apply();
        rig.hotKeys.log.clear();
        rig.keys.apply();
        QCOMPARE(rig.hotKeys.keys.size(), size_t(16));
        QCOMPARE(rig.hotKeys.log.mid(0, 16).filter(u"unregister "_s).size(), 16);
        QCOMPARE(rig.registered().size(), 16);
        QVERIFY(rig.hotKeys.press(cKey, ctrlAlt));
        QTRY_COMPARE(rig.windows.placed().size(), 1);
        QTest::qWait(50);
        QCOMPARE(rig.windows.placed().size(), 1);
    }

    void refusedKeysAreListedAndTheOthersWork()
    {
        Rig rig;
        rig.hotKeys.refuse(right, ctrlAltSuper);
        rig.hotKeys.refuse(cKey, ctrlAlt, HotKeys::noSuchKey);
        // One line names them all.
        QTest::ignoreMessage(QtInfoMsg,
            "Tavio: raccourcis de fenêtre pris par une autre application : Ctrl+Alt+C, "
            "Ctrl+Alt+Super+→");
        rig.keys.apply();
        QCOMPARE(rig.keys.failed(), (QStringList { u"Ctrl+Alt+C"_s, u"Ctrl+Alt+Super+→"_s }));
        QCOMPARE(rig.hotKeys.keys.size(), size_t(14));
        QVERIFY(rig.hotKeys.press(left, ctrlAlt));
        QTRY_COMPARE(rig.windows.frame(editorWindow), std::optional(QRect(0, 0, 500, 800)));
        // The next apply starts afresh.
        rig.hotKeys.refusals.clear();
        rig.keys.apply();
        QVERIFY(rig.keys.failed().isEmpty());
        QCOMPARE(rig.hotKeys.keys.size(), size_t(16));
    }

    void theSettingWins()
    {
        Rig rig;
        rig.keys.apply();
        rig.defaults.set(u"windows.keys"_s, false);
        QVERIFY(!rig.keys.enabled());
        rig.keys.apply();
        QVERIFY(rig.hotKeys.keys.empty());
        QVERIFY(rig.keys.failed().isEmpty());
        rig.defaults.set(u"windows.keys"_s, true);
        rig.keys.apply();
        QCOMPARE(rig.hotKeys.keys.size(), size_t(16));
        // Not a boolean: as if absent.
        rig.defaults.set(u"windows.keys"_s, u"non"_s);
        QVERIFY(rig.keys.enabled());
    }

    // A Wayland session: no key is held and none is another program's; a placement asked some
    // other way says why it cannot be done.
    void waylandHoldsNothing()
    {
        Rig rig;
        for (const WindowKeys::Row& row : WindowKeys::shortcuts())
            rig.hotKeys.refuse(
                row.keyCode, WindowKeys::modifiersOf(row.placement), HotKeys::unavailable);
        rig.windows.setAvailable(false);
        rig.keys.apply();
        QVERIFY(rig.hotKeys.keys.empty());
        QVERIFY(rig.keys.failed().isEmpty());
    }

    // A press places the front application's window; what cannot be done is told to the
    // assistant, while it is there.
    void aPressPlacesTheFrontWindow()
    {
        Rig rig;
        rig.keys.apply();
        QVERIFY(rig.hotKeys.press(right, ctrlAlt));
        // Queued: nothing happens inside the key handler.
        QVERIFY(rig.windows.placed().isEmpty());
        QTRY_COMPARE(rig.windows.frame(editorWindow), std::optional(QRect(500, 0, 500, 800)));

        rig.windows.setAvailable(false);
        QVERIFY(rig.hotKeys.press(left, ctrlAlt));
        QTRY_COMPARE(rig.informer.glances.size(), 1);
        QCOMPARE(rig.informer.glances.at(0).title, u"Placement des fenêtres indisponible"_s);

        {
            RecordingInformer gone;
            rig.keys.setAssistant(&gone);
        }
        QVERIFY(rig.hotKeys.press(left, ctrlAlt));
        QTest::qWait(20);
        QCOMPARE(rig.informer.glances.size(), 1);
    }
};

TAVIO_TEST(WindowKeysTest)
#include "WindowKeysTest.moc"
