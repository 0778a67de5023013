/*
 * Runs the launcher, voice and clipboard shortcuts over fake hot keys. Registration reads each
 * combination from the defaults, falls back to a built-in one and grabs the keys in a fixed order;
 * refusals go to the status, to the log and, at the start, to a single glance. Key events only
 * queue their actions, so the tests turn the event loop before looking at what ran. Two
 * notifications drive the rest: one lets the keys go while a new shortcut is recorded, the other
 * registers them again.
 */
#include "Tavio/Shell/ShellShortcuts.h"

#include "Base/Defaults.h"
#include "Base/InternalNotifications.h"
#include "Tavio/Settings/ShortcutSlot.h"
#include "Tavio/Settings/ShortcutStatus.h"
#include "Tavio/Support/HotKey.h"
#include "Tools/RecordingInformer.h"

#include "support/FakeHotKeys.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 space = 49;
constexpr quint32 vKey = 9;
constexpr quint32 kKey = 40;
// The fake's log writes a combination as key code and modifiers. Alt is 2048 and shift adds 512,
// so Alt+Maj+Espace reads 49|2560.
constexpr quint32 alt = Shortcut::option;
constexpr quint32 altShift = Shortcut::option | Shortcut::shift;

const QString body = u"Une autre app l'utilise. Change-le dans Réglages › Général."_s;

// The shortcuts over fake hot keys, recording which actions ran.
struct Rig {
    // The environment comes first because the path of the defaults is taken from it, and the
    // shortcuts come last because they are built over the members above.
    TempEnv env;
    Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
    FakeHotKeys keys;
    RecordingInformer informer;
    InternalNotifications notifications;
    ShortcutStatus status;
    QStringList ran;
    // The actions go by position: launcher, voice pressed, voice released, clipboard. They capture
    // this, so a Rig must stay where it was built.
    ShellShortcuts shortcuts { keys, defaults, notifications, status, informer,
        { [this] { ran.append(u"launcher"_s); }, [this] { ran.append(u"voice down"_s); },
            [this] { ran.append(u"voice up"_s); }, [this] { ran.append(u"clipboard"_s); } } };

    // Presses and releases the combination, then lets the queued actions run.
    bool type(quint32 keyCode, quint32 modifiers)
    {
        // The result tells whether the combination was held at the moment of the press, before any
        // action had run.
        const bool held = keys.press(keyCode, modifiers);
        keys.release(keyCode, modifiers);
        QCoreApplication::processEvents();
        return held;
    }
};

} // namespace

class ShellShortcutsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void registersTheDefaults()
    {
        Rig rig;
        rig.shortcuts.registerShortcuts(true);
        QCOMPARE(rig.keys.log,
            (QStringList {
                u"register 1 49|2048"_s, u"register 2 49|2560"_s, u"register 3 9|2560"_s }));
        QVERIFY(rig.type(space, alt));
        QVERIFY(rig.type(space, altShift));
        QVERIFY(rig.type(vKey, altShift));
        // Three combinations give four entries, because voice alone has one action for the press
        // and another for the release.
        QCOMPARE(rig.ran,
            (QStringList { u"launcher"_s, u"voice down"_s, u"voice up"_s, u"clipboard"_s }));
        QVERIFY(rig.informer.glances.isEmpty());
        QVERIFY(rig.status.refused().isEmpty());
    }

    void actionsRunAfterTheHandler()
    {
        Rig rig;
        rig.shortcuts.registerShortcuts(true);
        rig.keys.press(space, altShift);
        rig.keys.release(space, altShift);
        // Nothing inside the key handler; then press and release, in order.
        QVERIFY(rig.ran.isEmpty());
        // The queued actions run here, once the handlers have returned. Their order matters for
        // voice, where a release run before its press would be meaningless.
        QCoreApplication::processEvents();
        QCOMPARE(rig.ran, (QStringList { u"voice down"_s, u"voice up"_s }));
    }

    void refusedAtStart()
    {
        Rig rig;
        rig.keys.refuse(space, alt);
        QSignalSpy changed(&rig.status, &ShortcutStatus::changed);
        // Each refusal traced at debug level, and one line in French naming the keys.
        QLoggingCategory::setFilterRules(u"fr.vun.tavio.shortcuts.debug=true"_s);
        QTest::ignoreMessage(
            QtDebugMsg, "Tavio: shortcut unavailable (10), another app may use it");
        QTest::ignoreMessage(
            QtInfoMsg, "Tavio: raccourci pris par une autre application : Alt+Espace");
        rig.shortcuts.registerShortcuts(true);
        // The rule is dropped before the first check: a failed QCOMPARE leaves the function at
        // once and would carry the rule into the tests that follow.
        QLoggingCategory::setFilterRules(QString());

        QCOMPARE(rig.status.refused(), QSet { ShortcutSlot::launcher });
        // The status changes once for the whole registration, not once for each key.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(rig.informer.glances.size(), 1);
        QCOMPARE(rig.informer.glances[0].title, u"Raccourci pris : Alt+Espace"_s);
        QCOMPARE(rig.informer.glances[0].body, body);
        QVERIFY(rig.informer.glances[0].evenWhenQuiet);
        // The other two work.
        QVERIFY(!rig.type(space, alt));
        QVERIFY(rig.type(space, altShift));
        QVERIFY(rig.type(vKey, altShift));
        QCOMPARE(rig.ran, (QStringList { u"voice down"_s, u"voice up"_s, u"clipboard"_s }));
    }

    void refusalsNamedTogether()
    {
        Rig rig;
        // A stored shortcut is key code, modifiers and label, parted by bars. 40|4096|K is key 40
        // with control, and the label gives the K of the Ctrl+K shown to the user.
        rig.defaults.set(defaultsKey(ShortcutSlot::clipboard), u"40|4096|K"_s);
        rig.keys.refuse(space, altShift, HotKeys::unavailable);
        rig.keys.refuse(kKey, Shortcut::control, HotKeys::unavailable);
        QTest::ignoreMessage(
            QtInfoMsg, "Tavio: raccourcis pris par une autre application : Alt+Maj+Espace, Ctrl+K");
        rig.shortcuts.registerShortcuts(true);
        QCOMPARE(rig.status.refused(), (QSet { ShortcutSlot::voice, ShortcutSlot::clipboard }));
        // Two refusals still make one glance, with the names in slot order. The log line turns to
        // the plural, while the title of the glance stays in the singular.
        QCOMPARE(rig.informer.glances.size(), 1);
        QCOMPARE(rig.informer.glances[0].title, u"Raccourci pris : Alt+Maj+Espace, Ctrl+K"_s);
    }

    void storedShortcuts_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("registered");

        QTest::newRow("absent") << QVariant() << u"register 1 49|2048"_s;
        QTest::newRow("stored") << QVariant(u"40|4352|K"_s) << u"register 1 40|4352"_s;
        QTest::newRow("empty label") << QVariant(u"49|2048|"_s) << u"register 1 49|2048"_s;
        QTest::newRow("not a number") << QVariant(u"x|2048|V"_s) << u"register 1 49|2048"_s;
        // 4294967296 is one more than a quint32 can hold. It must be turned down and the default
        // used, not wrapped round to key 0.
        QTest::newRow("too large") << QVariant(u"4294967296|0|A"_s) << u"register 1 49|2048"_s;
        // A number is not read as a key code: only a text in the stored form counts.
        QTest::newRow("not a text") << QVariant(qlonglong(49)) << u"register 1 49|2048"_s;
    }

    void storedShortcuts()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, registered);
        Rig rig;
        // Stored before the registration, which is when the value is read.
        rig.defaults.set(defaultsKey(ShortcutSlot::launcher), stored);
        rig.shortcuts.registerShortcuts(true);
        // The launcher is registered first, so its line is at index 0. With an empty log, value(0)
        // gives an empty string and the comparison fails without reading out of range.
        QCOMPARE(rig.keys.log.value(0), registered);
        // A value that does not parse is ignored without a word.
        QVERIFY(rig.informer.glances.isEmpty());
    }

    void suspendThenChange()
    {
        Rig rig;
        rig.keys.refuse(vKey, altShift);
        QTest::ignoreMessage(
            QtInfoMsg, "Tavio: raccourci pris par une autre application : Alt+Maj+V");
        rig.shortcuts.registerShortcuts(true);
        QCOMPARE(rig.informer.glances.size(), 1);

        // Suspending lets the keys go, so that a combination typed for the recorder does not set
        // off its action.
        Q_EMIT rig.notifications.tavioShortcutsSuspend();
        QVERIFY(!rig.keys.holds(HotKey::launcherID));
        QVERIFY(!rig.keys.holds(HotKey::voiceID));
        QVERIFY(!rig.type(space, alt));
        QVERIFY(!rig.type(space, altShift));
        QVERIFY(rig.ran.isEmpty());
        // The recorder still shows the last refusal while it records.
        QCOMPARE(rig.status.refused(), QSet { ShortcutSlot::clipboard });

        // The recorder stored a new launcher key, which another program holds too: no message.
        rig.keys.log.clear();
        rig.defaults.set(defaultsKey(ShortcutSlot::launcher), u"40|2048|K"_s);
        rig.keys.refuse(kKey, alt);
        QTest::ignoreMessage(
            QtInfoMsg, "Tavio: raccourcis pris par une autre application : Alt+K, Alt+Maj+V");
        Q_EMIT rig.notifications.tavioShortcutsChanged();
        // There are no unregister lines, as the suspend had already released the keys. Each slot
        // is tried again, including the clipboard, which was refused before.
        QCOMPARE(rig.keys.log,
            (QStringList {
                u"register 1 40|2048"_s, u"register 2 49|2560"_s, u"register 3 9|2560"_s }));
        QCOMPARE(rig.status.refused(), (QSet { ShortcutSlot::launcher, ShortcutSlot::clipboard }));
        // The count is still 1: a refusal that follows a change reaches the log and the status,
        // but raises no second glance.
        QCOMPARE(rig.informer.glances.size(), 1);
        QVERIFY(rig.type(space, altShift));
        QCOMPARE(rig.ran, (QStringList { u"voice down"_s, u"voice up"_s }));

        // Registered again with the same keys refused: nothing more is logged.
        static int logged = 0;
        logged = 0;
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                  logged += text.startsWith(u"Tavio"_s);
              });
        Q_EMIT rig.notifications.tavioShortcutsChanged();
        Q_EMIT rig.notifications.tavioShortcutsChanged();
        // The former handler is put back before the check, since a failed QCOMPARE returns at once
        // and would leave the counting one installed.
        qInstallMessageHandler(previous);
        QCOMPARE(logged, 0);
    }

    // Here no suspend comes first, so the change itself must release the keys. Releasing all of
    // them before grabbing lets a combination move from one slot to another without meeting its
    // former holder.
    void changeLetsGoFirst()
    {
        Rig rig;
        rig.shortcuts.registerShortcuts(true);
        rig.keys.log.clear();
        rig.defaults.set(defaultsKey(ShortcutSlot::clipboard), u"9|2048|V"_s);
        Q_EMIT rig.notifications.tavioShortcutsChanged();
        // Every old key goes before a new one is grabbed.
        QCOMPARE(rig.keys.log,
            (QStringList { u"unregister 1"_s, u"unregister 2"_s, u"unregister 3"_s,
                u"register 1 49|2048"_s, u"register 2 49|2560"_s, u"register 3 9|2048"_s }));
        // Only the new combination answers; the former one is held by nobody.
        QVERIFY(!rig.type(vKey, altShift));
        QVERIFY(rig.type(vKey, alt));
        QCOMPARE(rig.ran, QStringList { u"clipboard"_s });
    }

    void aPendingActionGoesWithItsKey()
    {
        Rig rig;
        rig.shortcuts.registerShortcuts(true);
        rig.keys.press(space, alt);
        // The press has only queued its action. Suspending before the event loop turns must drop
        // it, or a shortcut would act after its key was let go.
        rig.shortcuts.suspend();
        QCoreApplication::processEvents();
        QVERIFY(rig.ran.isEmpty());
    }

    void goneInformerTellsNothing()
    {
        TempEnv env;
        Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
        FakeHotKeys keys;
        keys.refuse(space, alt);
        auto informer = std::make_unique<RecordingInformer>();
        InternalNotifications notifications;
        ShortcutStatus status;
        ShellShortcuts shortcuts { keys, defaults, notifications, status, *informer, {} };
        // The informer is destroyed between construction and registration. The refusal must then
        // still reach the log and the status, without touching the object that is gone.
        informer.reset();
        QTest::ignoreMessage(
            QtInfoMsg, "Tavio: raccourci pris par une autre application : Alt+Espace");
        shortcuts.registerShortcuts(true);
        QCOMPARE(status.refused(), QSet { ShortcutSlot::launcher });
        // Empty actions: a press does nothing.
        QVERIFY(keys.press(space, altShift));
        QCoreApplication::processEvents();
    }

    void slotsAndStatus()
    {
        // Each slot must survive the trip to text and back. The match is case-sensitive, so
        // "Launcher" with a capital names no slot.
        for (const ShortcutSlot slot : allShortcutSlots())
            QVERIFY(fromString<ShortcutSlot>(toString(slot)) == slot);
        QCOMPARE(defaultsKey(ShortcutSlot::voice), u"shortcut.voice"_s);
        QVERIFY(!fromString<ShortcutSlot>(u"Launcher"_s));
        QCOMPARE(title(ShortcutSlot::voice), u"Parler à Tavio (maintenir)"_s);
        QCOMPARE(defaultShortcut(ShortcutSlot::clipboard), Shortcut::clipboard());

        ShortcutStatus status;
        QSignalSpy changed(&status, &ShortcutStatus::changed);
        status.setRefused({ ShortcutSlot::voice });
        // Setting the same refusals again emits nothing, so the count stays at 1; clearing them is
        // a real change and makes it 2.
        status.setRefused({ ShortcutSlot::voice });
        QCOMPARE(changed.size(), 1);
        status.setRefused({});
        QCOMPARE(changed.size(), 2);
        QVERIFY(status.refused().isEmpty());
    }
};

TAVIO_TEST(ShellShortcutsTest)
#include "ShellShortcutsTest.moc"
