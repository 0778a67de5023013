#include "Platform/FocusStatusDesktop.h"

#include "NotificationServer.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Do not disturb from the notification server alone: no GNOME settings schema is in sight.
class FocusStatusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // GIO reads its schema folders once, at the first look-up: hide the system's before.
        QVERIFY(m_noData.isValid());
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_noData.path()));
        qunsetenv("GSETTINGS_SCHEMA_DIR");
    }

    void fromTheNotificationServer_data()
    {
        QTest::addColumn<std::optional<Inhibited>>("server");
        QTest::addColumn<bool>("on");
        QTest::newRow("held back") << std::optional(Inhibited::True) << true;
        QTest::newRow("not held back") << std::optional(Inhibited::False) << false;
        QTest::newRow("no notification server") << std::optional<Inhibited>() << false;
        QTest::newRow("no such property") << std::optional(Inhibited::Missing) << false;
        QTest::newRow("not a boolean") << std::optional(Inhibited::NotBoolean) << false;
        QTest::newRow("no answer in time") << std::optional(Inhibited::TooSlow) << false;
    }
    void fromTheNotificationServer()
    {
        QFETCH(std::optional<Inhibited>, server);
        QFETCH(bool, on);
        std::optional<NotificationServer> running;
        if (server) {
            running.emplace(*server);
            QVERIFY(running->registered());
        }
        FocusStatusDesktop focus;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(focus.isOn(), on);
        QVERIFY2(clock.elapsed() < 800, qPrintable(u"%1 ms"_s.arg(clock.elapsed())));
    }

    void followsTheServer()
    {
        FocusStatusDesktop focus;
        QVERIFY(!focus.isOn());
        {
            NotificationServer server(Inhibited::True);
            QVERIFY(server.registered());
            QVERIFY(focus.isOn());
        }
        QVERIFY(!focus.isOn());
    }

private:
    QTemporaryDir m_noData;
};

TAVIO_TEST(FocusStatusTest)
#include "FocusStatusTest.moc"
