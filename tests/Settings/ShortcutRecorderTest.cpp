/*
 * Drives a ShortcutRecorder in a window beside a text field that keeps the focus. Keys are sent to
 * the field, not to the recorder, which shows that a recording takes them before the focused
 * widget and gives them back once it ends. Results are read from the slot's entry in Defaults, the
 * button's label, the hint line and two signals: one posted when a recording starts, the other
 * when it ends.
 */
#include "Tavio/Settings/ShortcutRecorder.h"
#include "Base/Defaults.h"
#include "Base/InternalNotifications.h"
#include "Tavio/Settings/ShortcutStatus.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The order of the members matters. The recorder is a child of window and works with defaults,
// notifications and status, so these come first and outlive it. The spies come after the recorder
// and count nothing posted during its construction.
struct Recording {
    TempEnv env;
    Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
    InternalNotifications notifications;
    ShortcutStatus status;
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    ShortcutRecorder* recorder;
    QSignalSpy suspend { &notifications, &InternalNotifications::tavioShortcutsSuspend };
    QSignalSpy changed { &notifications, &InternalNotifications::tavioShortcutsChanged };

    explicit Recording(ShortcutSlot slot)
        : recorder(new ShortcutRecorder(slot, defaults, notifications, status, &window))
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(field);
        column->addWidget(recorder);
        window.show();
        field->setFocus();
    }
    QPushButton* button(const QString& name) const
    {
        return recorder->findChild<QPushButton*>(name);
    }
    QString line() const
    {
        QLabel* hint = recorder->findChild<QLabel*>(u"hint"_s);
        // A hidden label counts as an empty line, whatever text it still holds. isVisibleTo() asks
        // about the label within the recorder, so the answer doesn't depend on the window being
        // shown.
        return hint->isVisibleTo(recorder) ? hint->text() : QString();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(field, key, modifiers);
    }
};

} // namespace

class ShortcutRecorderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each modifier is one bit and the bits add up: Alt is 0x800 and Shift 0x200, together 0xA00.
    // The keypad flag has no bit and is dropped. The same numbers appear in decimal in the stored
    // shortcuts, where Ctrl is 4096.
    void carbon()
    {
        QCOMPARE(carbonModifiers(Qt::ControlModifier), 0x1000u);
        QCOMPARE(carbonModifiers(Qt::AltModifier | Qt::ShiftModifier), 0xA00u);
        QCOMPARE(carbonModifiers(Qt::MetaModifier | Qt::KeypadModifier), 0x100u);
        QCOMPARE(carbonModifiers({}), 0u);
    }

    void cases_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // A stored shortcut is the key's code, the modifiers and the label, split by bars:
        // "49|768|Espace" is Space with Super (256) and Shift (512).
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<QString>("hint");
        const int launcher = int(ShortcutSlot::launcher);
        const int clipboard = int(ShortcutSlot::clipboard);
        QTest::newRow("letter alone")
            << launcher << int(Qt::Key_K) << 0 << QString() << ShortcutRecorder::addModifier;
        // Shift doesn't count as the needed modifier, since with a letter it only types a capital.
        QTest::newRow("shift and letter") << launcher << int(Qt::Key_K) << int(Qt::ShiftModifier)
                                          << QString() << ShortcutRecorder::addModifier;
        // A function key types no text and is accepted without a modifier.
        QTest::newRow("F5 alone") << launcher << int(Qt::Key_F5) << 0 << u"96|0|F5"_s << QString();
        QTest::newRow("ctrl K") << launcher << int(Qt::Key_K) << int(Qt::ControlModifier)
                                << u"40|4096|K"_s << QString();
        QTest::newRow("super shift space")
            << launcher << int(Qt::Key_Space) << int(Qt::MetaModifier | Qt::ShiftModifier)
            << u"49|768|Espace"_s << QString();
        // Nothing is stored in this fresh Defaults, so the clash is with the launcher's built-in
        // shortcut: the check has to cover defaults as well as saved entries.
        QTest::newRow("launcher's keys for clipboard")
            << clipboard << int(Qt::Key_Space) << int(Qt::AltModifier) << QString()
            << u"Déjà utilisé pour « Ouvrir le lanceur »."_s;
        QTest::newRow("clipboard's keys for launcher")
            << launcher << int(Qt::Key_V) << int(Qt::AltModifier | Qt::ShiftModifier) << QString()
            << u"Déjà utilisé pour « Historique du presse-papiers »."_s;
        // A slot never clashes with itself. The combination is stored even though it equals the
        // default.
        QTest::newRow("own combination again")
            << launcher << int(Qt::Key_Space) << int(Qt::AltModifier) << u"49|2048|Espace"_s
            << QString();
    }
    void cases()
    {
        QFETCH(int, slot);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, stored);
        QFETCH(QString, hint);
        Recording r { ShortcutSlot(slot) };
        QTest::mouseClick(r.button(u"record"_s), Qt::LeftButton);
        QVERIFY(r.recorder->recording());
        // The hot keys are suspended from the start, so pressing a combination already in use
        // reaches the recorder instead of setting off its action.
        QCOMPARE(r.suspend.count(), 1);
        QCOMPARE(r.button(u"record"_s)->text(), u"Tape le raccourci…"_s);
        r.press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The key never reached the field.
        QVERIFY(r.field->text().isEmpty());
        const std::optional<QString> saved = r.defaults.string(defaultsKey(ShortcutSlot(slot)));
        if (stored.isEmpty()) {
            // A refused combination leaves everything open: nothing is stored, the recording goes
            // on for another try, and the hot keys stay suspended because no change is posted.
            QVERIFY(!saved);
            QVERIFY(r.recorder->recording());
            QCOMPARE(r.line(), hint);
            QCOMPARE(r.changed.count(), 0);
        } else {
            QCOMPARE(saved, std::optional(stored));
            QVERIFY(!r.recorder->recording());
            QCOMPARE(r.changed.count(), 1);
            QCOMPARE(r.button(u"record"_s)->text(), Shortcut::fromStored(stored)->display());
        }
    }

    // A modifier pressed alone waits for the rest of the combination.
    void modifierAloneWaits()
    {
        Recording r { ShortcutSlot::voice };
        r.recorder->start();
        r.press(Qt::Key_Control, Qt::ControlModifier);
        QVERIFY(r.recorder->recording());
        QVERIFY(r.line().isEmpty());
    }

    // Escape keeps the shortcut and lets the hot keys work again; the hint stays until the next
    // start.
    void escapeAndReset()
    {
        Recording r { ShortcutSlot::launcher };
        // The reset button shows only while the slot has an entry of its own.
        QVERIFY(!r.button(u"reset"_s)->isVisibleTo(r.recorder));
        r.recorder->start();
        r.press(Qt::Key_K);
        QCOMPARE(r.line(), ShortcutRecorder::addModifier);
        // Escape cancels even with Alt held; it isn't taken as the combination Alt+Escape.
        r.press(Qt::Key_Escape, Qt::AltModifier);
        QVERIFY(!r.recorder->recording());
        // Posted although no shortcut changed, because this signal also ends the suspension.
        QCOMPARE(r.changed.count(), 1);
        QCOMPARE(r.button(u"record"_s)->text(), u"Alt+Espace"_s);
        QCOMPARE(r.line(), ShortcutRecorder::addModifier);
        // After recording, keys reach the field again.
        r.press(Qt::Key_A);
        QCOMPARE(r.field->text(), u"a"_s);

        r.recorder->start();
        QVERIFY(r.line().isEmpty());
        r.press(Qt::Key_K, Qt::ControlModifier);
        QVERIFY(r.button(u"reset"_s)->isVisibleTo(r.recorder));
        QTest::mouseClick(r.button(u"reset"_s), Qt::LeftButton);
        // Reset removes the entry instead of storing the default's value, so the button falls back
        // to "Alt+Espace" and reset hides again.
        QVERIFY(!r.defaults.contains(defaultsKey(ShortcutSlot::launcher)));
        QVERIFY(!r.button(u"reset"_s)->isVisibleTo(r.recorder));
        QCOMPARE(r.button(u"record"_s)->text(), u"Alt+Espace"_s);
    }

    // The clash is decided by code and modifiers: another label on the same key still clashes.
    void clashIgnoresLabels()
    {
        Recording r { ShortcutSlot::clipboard };
        // Written after the recorder was built, so the clash check has to see the entries as they
        // are when the key is pressed. Code 40 with 4096 is Ctrl+K, whatever the label says.
        r.defaults.set(defaultsKey(ShortcutSlot::launcher), u"40|4096|Kappa"_s);
        r.recorder->start();
        r.press(Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(r.line(), u"Déjà utilisé pour « Ouvrir le lanceur »."_s);
    }

    void refusedLineAndHide()
    {
        Recording r { ShortcutSlot::voice };
        // The line follows the status at once, without a recording. Each call replaces the whole
        // set of refused slots, so the empty one below clears it.
        r.status.setRefused({ ShortcutSlot::voice });
        QCOMPARE(r.line(), ShortcutRecorder::takenElsewhere);
        r.status.setRefused({});
        QVERIFY(r.line().isEmpty());
        // Leaving the screen ends a recording and restores the hot keys.
        r.recorder->start();
        r.window.hide();
        QVERIFY(!r.recorder->recording());
        QCOMPARE(r.changed.count(), 1);
        // A second stop posts nothing.
        r.recorder->stop();
        QCOMPARE(r.changed.count(), 1);
    }
};

TAVIO_TEST(ShortcutRecorderTest)
#include "ShortcutRecorderTest.moc"
