#include "Platform/ClipboardPasteboard.h"
#include "Platform/SecretClipboard.h"

#include "support/TestMain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Another X client: it reads who owns a selection, and can take one.
class OtherClient {
public:
    OtherClient()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        xcb_flush(m_connection);
    }
    ~OtherClient() { xcb_disconnect(m_connection); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    xcb_window_t window() const { return m_window; }
    xcb_window_t owner(const char* selection)
    {
        auto* reply = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, atom(selection)), nullptr);
        const xcb_window_t found = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return found;
    }
    void take(const char* selection)
    {
        xcb_set_selection_owner(m_connection, m_window, atom(selection), XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window;
};

constexpr auto delay = 300ms;

} // namespace

// The timed copy on the X server's clipboard, as other programs see it.
class ClipboardX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb", "the test runs on the X display");
    }

    void clearedWhenStillOurs()
    {
        ClipboardPasteboard pasteboard;
        OtherClient other;
        QObject context;
        SecretClipboard::copy(pasteboard, u"492039"_s, delay, &context);
        const xcb_window_t ours = other.owner("CLIPBOARD");
        QVERIFY(ours != XCB_WINDOW_NONE);
        // The selection of the mouse is never written.
        QVERIFY(other.owner("PRIMARY") != ours);
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), u"492039"_s);
        QTRY_COMPARE_WITH_TIMEOUT(other.owner("CLIPBOARD"), xcb_window_t(XCB_WINDOW_NONE), 2000);
        QVERIFY(QGuiApplication::clipboard()->text(QClipboard::Clipboard).isEmpty());
    }

    void anotherProgramsCopyIsKept()
    {
        ClipboardPasteboard pasteboard;
        OtherClient other;
        QObject context;
        bool ended = false;
        SecretClipboard::copy(pasteboard, u"492039"_s, delay, &context, [&] { ended = true; });
        other.take("CLIPBOARD");
        QTRY_VERIFY_WITH_TIMEOUT(!pasteboard.ownsContents(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 2000);
        QCOMPARE(other.owner("CLIPBOARD"), other.window());
    }
};

TAVIO_TEST(ClipboardX11Test)
#include "ClipboardX11Test.moc"
