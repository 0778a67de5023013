// The do-not-disturb state through the desktop's backend, with a stand-in notification server
// on the test's bus and without one; no GNOME settings schema is in sight.
#include "../Platform/NotificationServer.h"
#include "Platform/FocusStatusDesktop.h"
#include "Tavio/Assistant/FocusMode.h"
#include "support/TestMain.h"

#include <QTemporaryDir>
#include <QTest>

class FocusModeDesktopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // GIO reads its schema folders once, at the first look-up: hide the system's before.
        QVERIFY(m_noData.isValid());
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_noData.path()));
        qunsetenv("GSETTINGS_SCHEMA_DIR");
    }

    void withANotificationServer_data()
    {
        QTest::addColumn<Inhibited>("inhibited");
        QTest::addColumn<bool>("on");
        QTest::newRow("held back") << Inhibited::True << true;
        QTest::newRow("not held back") << Inhibited::False << false;
        QTest::newRow("no such property") << Inhibited::Missing << false;
    }
    void withANotificationServer()
    {
        QFETCH(Inhibited, inhibited);
        QFETCH(bool, on);
        NotificationServer server(inhibited);
        QVERIFY(server.registered());
        FocusStatusDesktop status;
        QVERIFY(FocusMode::authorized(status));
        QVERIFY(!FocusMode::refused(status));
        QCOMPARE(FocusMode::isOn(status), on);
    }

    void withoutOne()
    {
        FocusStatusDesktop status;
        QVERIFY(!FocusMode::authorized(status));
        QVERIFY(FocusMode::refused(status));
        QVERIFY(!FocusMode::isOn(status));
        // One that starts later is found at the next question.
        NotificationServer server(Inhibited::True);
        QVERIFY(server.registered());
        QVERIFY(FocusMode::authorized(status));
        QVERIFY(FocusMode::isOn(status));
    }

private:
    QTemporaryDir m_noData;
};

TAVIO_TEST(FocusModeDesktopTest)
#include "FocusModeDesktopTest.moc"
