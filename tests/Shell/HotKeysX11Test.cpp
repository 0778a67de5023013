/*
 * Registers keys through HotKeysX11 on a live X server, has the xdotool program type them, and
 * compares the words that the callbacks append to `m_events`. A second X connection plays the
 * rival program: it holds a combination beforehand, or grabs one afterwards to show that it was
 * let go. Key events come in asynchronously, so a test waits for the words it expects. To show
 * that nothing fired, it types a sentinel combination last and waits for that one instead.
 * Alt+Space must be free before the first test runs, which initTestCase arranges and checks.
 */
#include "Platform/HotKeysX11.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/InternalNotifications.h"
#include "Platform/XcbDisplay.h"
#include "Tavio/Settings/ShortcutSlot.h"
#include "Tavio/Settings/ShortcutStatus.h"
#include "Tavio/Shell/Backends.h"
#include "Tavio/Shell/ShellShortcuts.h"
#include "Tavio/Support/HotKey.h"
#include "Tools/RecordingInformer.h"

#include "support/OpenboxKeys.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Key codes in the numbering that registerKey takes. OtherClient takes X keysyms instead, so the
// same space bar is 49 here and 0x20 there.
constexpr quint32 space = 49;
constexpr quint32 vKey = 9;
constexpr quint32 f9 = 101;
constexpr quint32 alt = Shortcut::option;
constexpr quint32 altShift = Shortcut::option | Shortcut::shift;
// Not Ctrl+Alt: with a function key, the server takes that to switch terminals.
constexpr quint32 ctrlShift = Shortcut::control | Shortcut::shift;

// Blocks until xdotool has ended, and is true only for exit code 0; a program that can't start or
// crashes gives a negative value. The keys are sent by then, but this process still has to read
// the events, hence the waits after most calls.
bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(u"xdotool"_s, arguments) == 0;
}

// Another client of the display, on a connection of its own: it grabs keys as another program
// would, and reads the keyboard's state.
class OtherClient {
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        // The root window of the first screen. All the grabs below are made on it.
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    // Finds the key whose first symbol, the one without modifiers, is the keysym. Gives 0 when
    // there is no reply or no such key.
    xcb_keycode_t keycode(xcb_keysym_t keysym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        // Both ends of the keycode range count, hence the + 1: keycodes 8 to 255 are 248 keys.
        auto* reply = xcb_get_keyboard_mapping_reply(m_connection,
            xcb_get_keyboard_mapping(m_connection, setup->min_keycode,
                uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr);
        xcb_keycode_t found = 0;
        if (reply) {
            const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply);
            const int length = xcb_get_keyboard_mapping_keysyms_length(reply);
            // The reply is one flat array with `keysyms_per_keycode` symbols for each key. With 7
            // symbols a key and a lowest keycode of 8, a match at index 399 is key 8 + 399 / 7 =
            // 65.
            for (int i = 0; i < length && !found; i += reply->keysyms_per_keycode)
                if (symbols[i] == keysym)
                    found = xcb_keycode_t(setup->min_keycode + i / reply->keysyms_per_keycode);
            std::free(reply);
        }
        return found;
    }
    // Whether the server let this client grab the key with exactly these modifiers.
    bool grab(xcb_keysym_t keysym, uint16_t modifiers)
    {
        // The checked request waits for the server's verdict, so the answer is final on return.
        // The server reports an error when another client already holds the same key and
        // modifiers.
        xcb_generic_error_t* error = xcb_request_check(m_connection,
            xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode(keysym),
                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return !error;
    }
    void ungrab(xcb_keysym_t keysym, uint16_t modifiers)
    {
        // Sent without waiting for an answer. The server handles one connection's requests in
        // order, so a later grab by this same client finds the key released.
        xcb_ungrab_key(m_connection, keycode(keysym), m_root, modifiers);
        xcb_flush(m_connection);
    }
    uint16_t keyboardState() const
    {
        // The pointer query's mask also carries the modifiers and locks in force, which is how the
        // tests see Num Lock and Caps Lock.
        auto* reply = xcb_query_pointer_reply(
            m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
        const uint16_t mask = reply ? reply->mask : 0;
        std::free(reply);
        return mask;
    }
    // Tries the grab and gives it back at once. Ask on a client that doesn't hold the combination
    // itself: the server refuses only other clients' grabs, so the holder would be told it is free
    // and would lose it.
    bool altSpaceFree()
    {
        if (!grab(0x20, XCB_MOD_MASK_1))
            return false;
        ungrab(0x20, XCB_MOD_MASK_1);
        return true;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

// A lock key turned on for the test's length.
class LockOn {
public:
    // One press toggles the lock, and the destructor's press toggles it back. This turns the lock
    // on only if it was off before. A copy would toggle once more, so copying is forbidden.
    explicit LockOn(const QString& key)
        : m_key(key)
    {
        xdotool({ u"key"_s, m_key });
    }
    ~LockOn() { xdotool({ u"key"_s, m_key }); }
    LockOn(const LockOn&) = delete;
    LockOn& operator=(const LockOn&) = delete;

private:
    QString m_key;
};

} // namespace

class HotKeysX11Test : public QObject {
    Q_OBJECT

    std::optional<OpenboxWithout> m_openbox;
    // What the keys under test did, in order.
    QStringList m_events;

    HotKeys::Callback record(const QString& what)
    {
        // The word is captured by value because the callback runs long after this call has
        // returned.
        return [this, what] { m_events.append(what); };
    }
    // A key of its own that the test presses last: once it fired, everything typed before it
    // has come in.
    [[nodiscard]] bool typeThenSentinel(HotKeys& keys, const QString& chord)
    {
        // Id 99 keeps clear of the ids the tests pass to registerKey themselves. Both combinations
        // go in one xdotool run, the tested one first, so the sentinel's event comes behind it.
        if (keys.registerKey(99, f9, ctrlShift, record(u"sentinel"_s), {}) != 0
            || !xdotool({ u"key"_s, chord, u"ctrl+shift+F9"_s }))
            return false;
        const bool came = QTest::qWaitFor([this] { return m_events.contains(u"sentinel"_s); });
        // The sentinel's own words are taken out, so `m_events` holds just what the tests' keys
        // did. On a false result an empty list proves nothing, which is why the result must be
        // checked.
        m_events.removeAll(u"sentinel"_s);
        keys.unregisterKey(99);
        return came;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        // Each question opens a new connection and closes it right after, so the check itself
        // can't go on holding Alt+Space.
        m_openbox.emplace(
            QStringList { u"A-space"_s }, [] { return OtherClient().altSpaceFree(); });
        OtherClient probe;
        // If the combination were held, the registrations below would be refused one after the
        // other. Failing here gives the cause once, and Qt Test then runs none of the tests.
        QVERIFY2(probe.altSpaceFree(), "Alt+Space is held by another client of the session");
    }
    void cleanupTestCase() { m_openbox.reset(); }
    void init() { m_events.clear(); }

    void pressThenRelease()
    {
        XcbDisplay display;
        HotKeysX11 keys(display);
        QCOMPARE(keys.registerKey(1, space, alt, record(u"down"_s), record(u"up"_s)), 0);
        // Press and release are typed in two runs, so "down" has to arrive while the keys are
        // still held.
        QVERIFY(xdotool({ u"keydown"_s, u"alt+space"_s }));
        QTRY_COMPARE(m_events, QStringList { u"down"_s });
        QVERIFY(xdotool({ u"keyup"_s, u"alt+space"_s }));
        QTRY_COMPARE(m_events, (QStringList { u"down"_s, u"up"_s }));
        // Space alone is not the combination.
        QVERIFY(typeThenSentinel(keys, u"space"_s));
        QCOMPARE(m_events, (QStringList { u"down"_s, u"up"_s }));
    }

    void heldKeyPressesOnce()
    {
        XcbDisplay display;
        HotKeysX11 keys(display);
        QCOMPARE(keys.registerKey(1, space, alt, record(u"down"_s), record(u"up"_s)), 0);
        QVERIFY(xdotool({ u"keydown"_s, u"alt+space"_s }));
        // Well past the server's repeat delay.
        QTest::qWait(1500);
        // By default the X server repeats a held key as further release and press events. Each
        // would show up here as an extra "up" or "down".
        QCOMPARE(m_events, QStringList { u"down"_s });
        QVERIFY(xdotool({ u"keyup"_s, u"alt+space"_s }));
        QTRY_COMPARE(m_events, (QStringList { u"down"_s, u"up"_s }));
    }

    void locksLeaveKeysWorking()
    {
        XcbDisplay display;
        HotKeysX11 keys(display);
        QCOMPARE(keys.registerKey(1, space, alt, record(u"down"_s), record(u"up"_s)), 0);
        OtherClient client;
        {
            const LockOn numLock(u"Num_Lock"_s);
            // Waits until the server reports the lock. Typed earlier, the combination might go
            // through without it and the test would pass for nothing. An X grab matches its
            // modifiers exactly, so one for Alt alone doesn't cover Alt with Num Lock.
            QTRY_VERIFY(client.keyboardState() & XCB_MOD_MASK_2);
            QVERIFY(xdotool({ u"key"_s, u"alt+space"_s }));
            QTRY_COMPARE(m_events, (QStringList { u"down"_s, u"up"_s }));
            const LockOn capsLock(u"Caps_Lock"_s);
            QTRY_VERIFY(client.keyboardState() & XCB_MOD_MASK_LOCK);
            QVERIFY(xdotool({ u"key"_s, u"alt+space"_s }));
            // Num Lock is still on here, so this second press tries both locks together: two words
            // from the first press and two from this one.
            QTRY_COMPARE(m_events.size(), 4);
        }
        // Leaving the block pressed both lock keys again. Waiting for the server to show them off
        // keeps the locks out of the next test.
        QTRY_VERIFY(!(client.keyboardState() & (XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK)));
    }

    void unregisteredKeyFiresNothing()
    {
        XcbDisplay display;
        HotKeysX11 keys(display);
        QCOMPARE(keys.registerKey(1, space, alt, record(u"down"_s), record(u"up"_s)), 0);
        keys.unregisterKey(1);
        // The sentinel is typed after Alt+Space, so once it has fired, the empty list below is a
        // result and not an event still on its way.
        QVERIFY(typeThenSentinel(keys, u"alt+space"_s));
        QVERIFY(m_events.isEmpty());
        // And the combination is free again for other programs.
        OtherClient client;
        QVERIFY(client.altSpaceFree());
    }

    void keyHeldElsewhereIsRefused()
    {
        OtherClient other;
        QVERIFY(other.grab(0x20, XCB_MOD_MASK_1));
        XcbDisplay display;
        HotKeysX11 keys(display);
        QCOMPARE(keys.registerKey(1, space, alt, record(u"launcher"_s), {}), HotKeys::taken);
        // The refusal left the connection working, and the other keys with it.
        QCOMPARE(keys.registerKey(3, vKey, altShift, record(u"clipboard"_s), {}), 0);
        QVERIFY(typeThenSentinel(keys, u"alt+space"_s));
        QVERIFY(m_events.isEmpty());
        QVERIFY(xdotool({ u"key"_s, u"alt+shift+v"_s }));
        QTRY_COMPARE(m_events, QStringList { u"clipboard"_s });
        // Nor can one combination be had twice.
        QCOMPARE(keys.registerKey(4, vKey, altShift, record(u"twice"_s), {}), HotKeys::taken);
        // The refused key kept none of its lock variants.
        other.ungrab(0x20, XCB_MOD_MASK_1);
        // The rival held only plain Alt+Space, so the variant with Caps Lock was free for
        // registerKey to take. This grab succeeds only if none of it was kept after the refusal.
        QVERIFY(other.grab(0x20, XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK));
        other.ungrab(0x20, XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK);
    }

    void shortcutsOverTheDisplay()
    {
        TempEnv env;
        Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
        RecordingInformer informer;
        InternalNotifications notifications;
        ShortcutStatus status;
        OtherClient other;
        // Has to come before registerShortcuts, so that the launcher's key is already taken when
        // it is asked for.
        QVERIFY(other.grab(0x20, XCB_MOD_MASK_1));
        XcbDisplay display;
        HotKeysX11 keys(display);
        ShellShortcuts shortcuts(keys, defaults, notifications, status, informer,
            { record(u"launcher"_s), record(u"voice down"_s), record(u"voice up"_s),
                record(u"clipboard"_s) });

        // Announced before the call that logs it. The test also fails if this message never comes.
        QTest::ignoreMessage(
            QtInfoMsg, "Tavio: raccourci pris par une autre application : Alt+Espace");
        shortcuts.registerShortcuts(true);
        QCOMPARE(status.refused(), QSet { ShortcutSlot::launcher });
        QCOMPARE(informer.glances.size(), 1);
        QCOMPARE(informer.glances[0].title, u"Raccourci pris : Alt+Espace"_s);
        QVERIFY(xdotool({ u"key"_s, u"alt+space"_s, u"alt+shift+space"_s, u"alt+shift+v"_s }));
        // Three combinations were typed, but the launcher's went to the rival client. The voice
        // key gives two words, one for the press and one for the release.
        QTRY_COMPARE(m_events, (QStringList { u"voice down"_s, u"voice up"_s, u"clipboard"_s }));

        m_events.clear();
        Q_EMIT notifications.tavioShortcutsSuspend();
        QVERIFY(typeThenSentinel(keys, u"alt+shift+v"_s));
        QVERIFY(m_events.isEmpty());

        // A new launcher key, free: it works, and nothing is told.
        defaults.set(defaultsKey(ShortcutSlot::launcher), u"40|2048|K"_s);
        // The lines below look at the status without waiting, so the keys must be registered anew
        // within this emit.
        Q_EMIT notifications.tavioShortcutsChanged();
        QVERIFY(status.refused().isEmpty());
        QVERIFY(xdotool({ u"key"_s, u"alt+k"_s, u"alt+shift+v"_s }));
        // The clipboard key was silent while suspended. Its word here shows that the change signal
        // brings back the other keys too, not just the edited one.
        QTRY_COMPARE(m_events, (QStringList { u"launcher"_s, u"clipboard"_s }));
        QCOMPARE(informer.glances.size(), 1);
    }

    void everyNamedKeyHasAKey()
    {
        XcbDisplay display;
        HotKeysX11 keys(display);
        // Keys the shortcut recorder can name, with all four modifiers so that no binding of the
        // window manager is in the way.
        const quint32 all = Shortcut::cmd | Shortcut::shift | Shortcut::option | Shortcut::control;
        QList<quint32> codes { 0, 9, 29, 18, 24, 27, 30, 33, 39, 41, 42, 43, 44, 47, 50, 49, 36, 76,
            48, 51, 117, 123, 124, 125, 126, 115, 119, 116, 121 };
        for (const quint32 code : Shortcut::functionKeys)
            codes.append(code);
        // One id serves for all the codes, so each key is given up before the next is tried. On a
        // failure the message names the code.
        for (const quint32 code : std::as_const(codes)) {
            QVERIFY2(
                keys.registerKey(1, code, all, {}, {}) == 0, qPrintable(QString::number(code)));
            keys.unregisterKey(1);
        }
        QCOMPARE(keys.registerKey(1, 10, alt, {}, {}), HotKeys::noSuchKey);
    }

    void waylandRefusesEveryKey()
    {
        // Set before the display and the keys are created. It is unset before the comparison
        // because a failing QCOMPARE leaves the function at once, and the variable would then stay
        // set for the next test.
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        XcbDisplay display;
        HotKeysX11 keys(display);
        const int status = keys.registerKey(1, space, alt, record(u"down"_s), {});
        qunsetenv("WAYLAND_DISPLAY");
        QCOMPARE(status, HotKeys::unavailable);
        OtherClient client;
        // The X display was reachable all along, so this shows that the refusal came without a
        // grab left behind.
        QVERIFY(client.altSpaceFree());
    }

    void backendsHandOutTheHotKeys()
    {
        TempEnv env;
        Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
        SystemClock clock;
        Backends backends(defaults, clock);
        HotKeys& keys = backends.hotKeys();
        QCOMPARE(&backends.hotKeys(), &keys);
        {
            // The inner block ends this object while `backends` and its hot keys live on, so the
            // release seen below is the work of the HotKey itself.
            const HotKey key(
                keys, space, alt, HotKey::launcherID, [this] { m_events.append(u"launcher"_s); });
            QVERIFY(key.registered());
            QVERIFY(xdotool({ u"key"_s, u"alt+space"_s }));
            QTRY_COMPARE(m_events, QStringList { u"launcher"_s });
        }
        // The key went with its object.
        OtherClient client;
        QVERIFY(client.altSpaceFree());
    }
};

TAVIO_TEST(HotKeysX11Test)
#include "HotKeysX11Test.moc"
