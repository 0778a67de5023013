#include "VunKit/AutoInstall.h"

#include "Base/Defaults.h"
#include "support/FakeIdle.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// An installer on a real defaults file, ticking every 20 ms, with the idle time and the guard
// in the test's hands.
struct Rig {
    TempEnv env;
    Defaults store { env.path(u"defaults.json"_s) };
    Defaults& defaults = store;
    FakeIdle idle;
    bool canRestart = true;
    int guardCalls = 0;
    AutoInstaller installer { defaults, [this] { return idle.secondsSinceLastInput(); },
        [this] {
            ++guardCalls;
            return canRestart;
        },
        20ms };
};

} // namespace

class AutoInstallTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shouldInstallNow_data()
    {
        QTest::addColumn<double>("idle");
        QTest::addColumn<bool>("canRestart");
        QTest::addColumn<bool>("install");
        QTest::newRow("away two minutes") << 120.0 << true << true;
        QTest::newRow("just short") << 119.9 << true << false;
        QTest::newRow("away for hours, guard false") << 36000.0 << false << false;
    }
    void shouldInstallNow()
    {
        QFETCH(double, idle);
        QFETCH(bool, canRestart);
        QFETCH(bool, install);
        QCOMPARE(AutoInstall::shouldInstallNow(idle, canRestart), install);
        QCOMPARE(AutoInstall::idleThreshold, 120.0);
    }

    void note()
    {
        TempEnv env;
        Defaults store(env.path(u"defaults.json"_s));
        Defaults& defaults = store;
        store.set(AutoInstall::versionKey, u"2.4.1"_s);
        QVERIFY(!AutoInstall::note(u"2.4.1"_s, defaults)); // no date yet
        store.set(
            AutoInstall::dateKey, QDateTime(QDate(2031, 3, 7), QTime(12, 5), QTimeZone::utc()));
        const QString note = AutoInstall::note(u"2.4.1"_s, defaults).value_or(QString());
        static const QRegularExpression sentence(
            u"^Mise à jour installée automatiquement \\(2\\.4\\.1, 7 mars à \\d\\d:05\\)$"_s);
        QVERIFY2(sentence.match(note).hasMatch(), qPrintable(note));
        QVERIFY(!AutoInstall::note(u"2.4.2"_s, defaults));
        QVERIFY(!AutoInstall::note(std::nullopt, defaults));
        store.set(AutoInstall::dateKey, u"hier"_s); // a date only
        QVERIFY(!AutoInstall::note(u"2.4.1"_s, defaults));
    }

    void installsOnceAway()
    {
        Rig rig;
        rig.idle.set(500);
        int installs = 0;
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        rig.installer.hold(u"2.4.1"_s, [&] { ++installs; });
        // No check at the moment of the hand-over.
        QCOMPARE(rig.idle.reads(), 0);
        QCOMPARE(installs, 0);
        QVERIFY(rig.installer.isHolding());
        QTRY_COMPARE(installs, 1);
        QVERIFY(!rig.installer.isHolding());
        QCOMPARE(rig.store.string(AutoInstall::versionKey), std::optional(u"2.4.1"_s));
        const QDateTime when = rig.store.date(AutoInstall::dateKey).value_or(QDateTime());
        QVERIFY(when >= before && when <= QDateTime::currentDateTimeUtc().addSecs(1));
        // The timer is gone: nothing more is read or installed.
        const int reads = rig.idle.reads();
        QTest::qWait(100);
        QCOMPARE(rig.idle.reads(), reads);
        QCOMPARE(installs, 1);
    }

    void waitsWhileTheUserWorks()
    {
        Rig rig;
        rig.idle.set(60); // the first tick after a hand-over, user away since it
        int installs = 0;
        rig.installer.hold(u"2.4.1"_s, [&] { ++installs; });
        QTRY_VERIFY(rig.idle.reads() >= 5);
        QCOMPARE(installs, 0);
        QVERIFY(rig.installer.isHolding());
        QVERIFY(!rig.store.string(AutoInstall::versionKey));
        rig.idle.set(120);
        QTRY_COMPARE(installs, 1);
    }

    void guardHoldsTheUpdate()
    {
        Rig rig;
        rig.idle.set(36000);
        rig.canRestart = false;
        int installs = 0;
        rig.installer.hold(u"2.4.1"_s, [&] { ++installs; });
        QTRY_VERIFY(rig.guardCalls >= 5);
        QCOMPARE(installs, 0);
        QCOMPARE(rig.installer.heldVersion(), std::optional(u"2.4.1"_s));
        // The guard is asked at every tick, whatever the idle time.
        rig.idle.set(0);
        const int calls = rig.guardCalls;
        QTRY_VERIFY(rig.guardCalls >= calls + 3);
        // A guard replaced later is the one asked.
        rig.idle.set(200);
        rig.installer.setCanRestartNow([] { return true; });
        QTRY_COMPARE(installs, 1);
    }

    void unknownIdleNeverInstalls()
    {
        Rig rig;
        rig.idle.set(std::nullopt);
        int installs = 0;
        rig.installer.hold(u"2.4.1"_s, [&] { ++installs; });
        QTRY_VERIFY(rig.idle.reads() >= 5);
        QCOMPARE(installs, 0);
    }

    void secondHandOverWins()
    {
        Rig rig;
        rig.idle.set(0);
        QStringList installed;
        rig.installer.hold(u"2.4.1"_s, [&] { installed.append(u"2.4.1"_s); });
        QTRY_VERIFY(rig.idle.reads() >= 2);
        rig.installer.hold(u"2.4.2"_s, [&] { installed.append(u"2.4.2"_s); });
        QCOMPARE(rig.installer.heldVersion(), std::optional(u"2.4.2"_s));
        rig.idle.set(300);
        QTRY_COMPARE(installed, QStringList { u"2.4.2"_s });
        QCOMPARE(rig.store.string(AutoInstall::versionKey), std::optional(u"2.4.2"_s));
        QTest::qWait(100);
        QCOMPARE(installed, QStringList { u"2.4.2"_s });
    }
};

TAVIO_TEST(AutoInstallTest)
#include "AutoInstallTest.moc"
