// The test session itself: what tests labelled x11 and keyring rely on is really there, and
// nothing reaches the real home folder.
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace Qt::Literals::StringLiterals;

class SessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void homeAndRuntimeFolderAreThrowAway()
    {
        const QString home = qEnvironmentVariable("HOME");
        QVERIFY2(QFileInfo(home).fileName() == u"home"
                && QFileInfo(QFileInfo(home).path()).fileName().startsWith(u"tavio-test."),
            qPrintable(home));
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QVERIFY(!runtime.isEmpty());
        QCOMPARE(TestFiles::mode(runtime), 0700);
        QVERIFY(qEnvironmentVariable("XDG_CONFIG_HOME").startsWith(home));
        QVERIFY(qEnvironmentVariable("XDG_DATA_HOME").startsWith(home));
    }

    void displayHasAWindowManager()
    {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        QVERIFY(x11);
        xcb_connection_t* connection = x11->connection();
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr),
            &std::free);
        QVERIFY(atom && atom->atom != XCB_ATOM_NONE);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
            xcb_get_property_reply(connection,
                xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
            &std::free);
        QVERIFY(property);
        QCOMPARE(property->type, xcb_atom_t(XCB_ATOM_WINDOW));
        QCOMPARE(xcb_get_property_value_length(property.get()), 4);
    }

    void keyringStoresAndFinds()
    {
        const QStringList item { u"service"_s, u"tavio-session-test"_s, u"account"_s, u"probe"_s };
        QProcess store;
        store.start(u"secret-tool"_s, QStringList { u"store"_s, u"--label=Tavio"_s } + item);
        QVERIFY(store.waitForStarted());
        store.write("s3cret");
        store.closeWriteChannel();
        QVERIFY(store.waitForFinished(10000));
        QCOMPARE(store.exitCode(), 0);

        QProcess lookup;
        lookup.start(u"secret-tool"_s, QStringList { u"lookup"_s } + item);
        QVERIFY(lookup.waitForFinished(10000));
        QCOMPARE(lookup.exitCode(), 0);
        QCOMPARE(lookup.readAllStandardOutput(), QByteArray("s3cret"));

        QProcess clear;
        clear.start(u"secret-tool"_s, QStringList { u"clear"_s } + item);
        QVERIFY(clear.waitForFinished(10000));
        QCOMPARE(clear.exitCode(), 0);
    }
};

TAVIO_TEST(SessionTest)
#include "SessionTest.moc"
