#include "Launch/WindowAction.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class WindowActionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void names()
    {
        const QList<WindowAction> all = allWindowActions();
        QCOMPARE(all.size(), 16);
        QCOMPARE(toString(all.first()), u"leftHalf"_s);
        QCOMPARE(toString(all.last()), u"nextScreen"_s);
        for (const WindowAction action : all)
            QVERIFY(fromString<WindowAction>(toString(action)) == action);
        QCOMPARE(title(WindowAction::topRight), u"Quart haut-droite"_s);
        QCOMPARE(title(WindowAction::nextScreen), u"Écran suivant"_s);
        QVERIFY(!fromString<WindowAction>(u"LeftHalf"_s));
        QVERIFY(!fromString<WindowAction>(QString()));
    }

    void frames_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("current");
        QTest::addColumn<QRect>("expected");

        const QRect wide(0, 0, 1440, 875);
        const QRect window(100, 100, 800, 600);
        QTest::newRow("1440 leftHalf") << u"leftHalf"_s << wide << window << QRect(0, 0, 720, 875);
        QTest::newRow("1440 rightHalf")
            << u"rightHalf"_s << wide << window << QRect(720, 0, 720, 875);
        QTest::newRow("1440 topHalf rounds outward")
            << u"topHalf"_s << wide << window << QRect(0, 437, 1440, 438);
        QTest::newRow("1440 bottomHalf")
            << u"bottomHalf"_s << wide << window << QRect(0, 0, 1440, 438);
        QTest::newRow("1440 topLeft") << u"topLeft"_s << wide << window << QRect(0, 437, 720, 438);
        QTest::newRow("1440 bottomRight")
            << u"bottomRight"_s << wide << window << QRect(720, 0, 720, 438);
        QTest::newRow("1440 lastThird")
            << u"lastThird"_s << wide << window << QRect(960, 0, 480, 875);
        QTest::newRow("1440 lastTwoThirds")
            << u"lastTwoThirds"_s << wide << window << QRect(480, 0, 960, 875);
        QTest::newRow("1440 maximize") << u"maximize"_s << wide << window << wide;
        QTest::newRow("1440 center caps the width")
            << u"center"_s << wide << QRect(5, 5, 2000, 500) << QRect(0, 187, 1440, 501);
        QTest::newRow("1440 nextScreen keeps the window")
            << u"nextScreen"_s << wide << window << window;

        const QRect odd(0, 0, 1000, 875);
        QTest::newRow("1000 firstThird")
            << u"firstThird"_s << odd << window << QRect(0, 0, 334, 875);
        QTest::newRow("1000 centerThird")
            << u"centerThird"_s << odd << window << QRect(333, 0, 334, 875);
        QTest::newRow("1000 lastThird")
            << u"lastThird"_s << odd << window << QRect(666, 0, 334, 875);
        QTest::newRow("1000 firstTwoThirds")
            << u"firstTwoThirds"_s << odd << window << QRect(0, 0, 667, 875);

        const QRect offset(1440, 25, 1920, 1055);
        QTest::newRow("second screen rightHalf")
            << u"rightHalf"_s << offset << window << QRect(2400, 25, 960, 1055);
        QTest::newRow("second screen topHalf")
            << u"topHalf"_s << offset << window << QRect(1440, 552, 1920, 528);
    }

    void frames()
    {
        QFETCH(QString, action);
        QFETCH(QRect, area);
        QFETCH(QRect, current);
        QFETCH(QRect, expected);
        QCOMPARE(frame(*fromString<WindowAction>(action), area, current), expected);
    }

    void moves_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("from");
        QTest::addColumn<QRect>("to");
        QTest::addColumn<QRect>("expected");

        QTest::newRow("scaled to a larger screen")
            << QRect(100, 100, 800, 600) << QRect(0, 0, 1440, 875) << QRect(1440, 0, 1920, 1055)
            << QRect(1573, 120, 1067, 724);
        QTest::newRow("larger than the target: shrunk to its corner")
            << QRect(0, 0, 1440, 875) << QRect(0, 0, 1440, 875) << QRect(1440, 0, 1000, 600)
            << QRect(1440, 0, 1000, 600);
        QTest::newRow("off the source's edge: clamped inside the target")
            << QRect(1300, 800, 400, 300) << QRect(0, 0, 1440, 875) << QRect(1440, 0, 1440, 875)
            << QRect(2480, 575, 400, 300);
        QTest::newRow("empty source area keeps the size")
            << QRect(10, 10, 300, 200) << QRect(0, 0, 0, 0) << QRect(1440, 0, 1440, 875)
            << QRect(1450, 10, 300, 200);
    }

    void moves()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, from);
        QFETCH(QRect, to);
        QFETCH(QRect, expected);
        QCOMPARE(moved(window, from, to), expected);
    }

    void flip()
    {
        const QRect rect(10, 20, 300, 200);
        QCOMPARE(flipped(rect, 900), QRect(10, 680, 300, 200));
        QCOMPARE(flipped(flipped(rect, 900), 900), rect);
    }
};

TAVIO_TEST(WindowActionTest)
#include "WindowActionTest.moc"
