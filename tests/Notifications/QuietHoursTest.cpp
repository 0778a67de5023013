#include "Notifications/QuietHours.h"
#include "Base/Defaults.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class QuietHoursTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contains_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QList<int>>("quiet");

        QTest::newRow("22-7 wraps midnight")
            << 22 << 7 << QList<int> { 22, 23, 0, 1, 2, 3, 4, 5, 6 };
        QTest::newRow("9-17") << 9 << 17 << QList<int> { 9, 10, 11, 12, 13, 14, 15, 16 };
        QTest::newRow("8-8 is empty") << 8 << 8 << QList<int> {};
        QTest::newRow("0-0 is empty") << 0 << 0 << QList<int> {};
        QTest::newRow("23-0") << 23 << 0 << QList<int> { 23 };
        QTest::newRow("0-23") << 0 << 23
                              << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                     16, 17, 18, 19, 20, 21, 22 };
    }

    void contains()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QList<int>, quiet);

        const QuietHours window { start, end };
        for (int hour = 0; hour < 24; ++hour) {
            if (window.contains(hour) != quiet.contains(hour))
                QFAIL(qPrintable(u"hour %1: expected %2"_s.arg(hour).arg(quiet.contains(hour))));
        }
    }

    void from_data()
    {
        QTest::addColumn<QVariant>("storedStart"); // invalid: nothing stored
        QTest::addColumn<QVariant>("storedEnd");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");

        QTest::newRow("nothing stored") << QVariant() << QVariant() << 22 << 7;
        QTest::newRow("both valid") << QVariant(23) << QVariant(6) << 23 << 6;
        QTest::newRow("bounds") << QVariant(0) << QVariant(23) << 0 << 23;
        QTest::newRow("start 24") << QVariant(24) << QVariant(6) << 22 << 6;
        QTest::newRow("start -1") << QVariant(-1) << QVariant(6) << 22 << 6;
        QTest::newRow("start as text") << QVariant(u"23"_s) << QVariant(6) << 22 << 6;
        QTest::newRow("start as double") << QVariant(23.0) << QVariant(6) << 22 << 6;
        QTest::newRow("start as bool") << QVariant(true) << QVariant(6) << 22 << 6;
        QTest::newRow("start past int range")
            << QVariant(qlonglong(1) << 32 | 23) << QVariant(6) << 22 << 6;
        QTest::newRow("only start stored") << QVariant(20) << QVariant() << 20 << 7;
        QTest::newRow("end 24") << QVariant(21) << QVariant(24) << 21 << 7;
        QTest::newRow("end fractional") << QVariant(21) << QVariant(6.5) << 21 << 7;
    }

    void from()
    {
        QFETCH(QVariant, storedStart);
        QFETCH(QVariant, storedEnd);
        QFETCH(int, start);
        QFETCH(int, end);

        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        if (storedStart.isValid())
            defaults.set(u"quiet.start"_s, storedStart);
        if (storedEnd.isValid())
            defaults.set(u"quiet.end"_s, storedEnd);

        const QuietHours window = QuietHours::from(defaults);
        QCOMPARE(window.start, start);
        QCOMPARE(window.end, end);
        QVERIFY(window == (QuietHours { start, end }));
    }

    void equality()
    {
        QVERIFY((QuietHours { 22, 7 }) == (QuietHours { 22, 7 }));
        QVERIFY(!((QuietHours { 22, 7 }) == (QuietHours { 22, 6 })));
        QVERIFY(!((QuietHours { 21, 7 }) == (QuietHours { 22, 7 })));
    }
};

TAVIO_TEST(QuietHoursTest)
#include "QuietHoursTest.moc"
