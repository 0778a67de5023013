#include "Notifications/ToastStack.h"
#include "Base/Defaults.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime now = TestClock::defaultStart();

TavioNotification note(const QString& id, Level level = Level::glance)
{
    return {
        .id = id, .source = u"hub"_s, .title = id, .body = QString(), .level = level, .date = now
    };
}

QStringList order(const QList<ToastStack::Card>& cards)
{
    QStringList ids;
    for (const auto& card : cards)
        ids.append(card.id());
    return ids;
}

} // namespace

class ToastStackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settings_data()
    {
        QTest::addColumn<QVariant>("on");
        QTest::addColumn<QVariant>("seconds");
        QTest::addColumn<QVariant>("left");
        QTest::addColumn<bool>("expectedOn");
        QTest::addColumn<int>("expectedSeconds");
        QTest::addColumn<bool>("expectedLeft");

        QTest::newRow("nothing stored")
            << QVariant() << QVariant() << QVariant() << true << 6 << false;
        QTest::newRow("10 s, left")
            << QVariant() << QVariant(10) << QVariant(true) << true << 10 << true;
        QTest::newRow("4 s") << QVariant() << QVariant(4) << QVariant() << true << 4 << false;
        QTest::newRow("8 s") << QVariant() << QVariant(8) << QVariant() << true << 6 << false;
        QTest::newRow("0 s") << QVariant() << QVariant(0) << QVariant() << true << 6 << false;
        QTest::newRow("off") << QVariant(false) << QVariant() << QVariant() << false << 6 << false;
        QTest::newRow("on as text")
            << QVariant(u"false"_s) << QVariant() << QVariant() << true << 6 << false;
    }

    void settings()
    {
        QFETCH(QVariant, on);
        QFETCH(QVariant, seconds);
        QFETCH(QVariant, left);
        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        defaults.set(u"toast.on"_s, on);
        defaults.set(u"toast.seconds"_s, seconds);
        defaults.set(u"toast.left"_s, left);
        const ToastSettings got = ToastSettings::from(defaults);
        QFETCH(bool, expectedOn);
        QFETCH(int, expectedSeconds);
        QFETCH(bool, expectedLeft);
        QVERIFY(got == (ToastSettings { expectedOn, expectedSeconds, expectedLeft }));
    }

    void admits_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("focus");
        QTest::addColumn<bool>("asking");
        QTest::addColumn<bool>("concentrating");
        QTest::addColumn<bool>("admitted");

        QTest::newRow("glance") << u"ntfy:1"_s << 2 << true << false << false << false << true;
        QTest::newRow("glance while concentrating")
            << u"ntfy:1"_s << 2 << true << false << false << true << false;
        QTest::newRow("interrupt while concentrating")
            << u"ntfy:1"_s << 3 << true << false << false << true << true;
        QTest::newRow("dot") << u"ntfy:1"_s << 1 << true << false << false << false << false;
        QTest::newRow("interrupt while asking")
            << u"ntfy:1"_s << 3 << true << false << true << false << false;
        QTest::newRow("system focus")
            << u"gchat:x"_s << 3 << true << true << false << false << false;
        QTest::newRow("cards off") << u"ntfy:1"_s << 3 << false << false << false << false << false;
        QTest::newRow("folded glance")
            << u"fold:Orbeline"_s << 2 << true << false << false << false << false;
        QTest::newRow("own notice")
            << u"tavio:X"_s << 3 << true << false << false << false << false;
        QTest::newRow("approval") << u"mcp:X"_s << 3 << true << false << false << false << false;
        QTest::newRow("reminder") << u"rappel:X"_s << 2 << true << false << false << false << true;
        QTest::newRow("test") << u"test:X"_s << 2 << true << false << false << false << true;
    }

    void admits()
    {
        QFETCH(QString, id);
        QFETCH(int, level);
        QFETCH(bool, on);
        QFETCH(bool, focus);
        QFETCH(bool, asking);
        QFETCH(bool, concentrating);
        QFETCH(bool, admitted);
        ToastSettings settings;
        settings.on = on;
        QCOMPARE(ToastStack::admits(
                     note(id, *levelFromInt(level)), settings, focus, asking, concentrating),
            admitted);
    }

    void orderShownAndFolded()
    {
        ToastStack stack;
        for (const QString& id : { u"A"_s, u"B"_s, u"C"_s })
            stack.push(note(id), 6, now);
        stack.push(note(u"I"_s, Level::interrupt), 6, now);
        stack.push(note(u"D"_s), 6, now);
        QCOMPARE(order(stack.cards), (QStringList { u"I"_s, u"D"_s, u"C"_s, u"B"_s, u"A"_s }));
        QCOMPARE(order(stack.shown()), (QStringList { u"I"_s, u"D"_s, u"C"_s }));
        QCOMPARE(stack.folded(), 2);
        QVERIFY(!stack.cards.first().until);

        stack.push(note(u"J"_s, Level::interrupt), 6, now);
        stack.push(note(u"A"_s), 6, now.addSecs(3));
        QCOMPARE(
            order(stack.cards), (QStringList { u"J"_s, u"I"_s, u"A"_s, u"D"_s, u"C"_s, u"B"_s }));
        QCOMPARE(stack.cards.at(2).until, now.addSecs(9));

        ToastStack interrupts;
        interrupts.push(note(u"I"_s, Level::interrupt), 6, now);
        interrupts.push(note(u"G"_s), 6, now);
        QCOMPARE(order(interrupts.cards), (QStringList { u"I"_s, u"G"_s }));
        QCOMPARE(interrupts.folded(), 0);
    }

    void expireAndResume()
    {
        ToastStack stack;
        stack.push(note(u"late"_s), 9, now);
        stack.push(note(u"soon"_s), 5, now);
        stack.push(note(u"I"_s, Level::interrupt), 6, now);
        QCOMPARE(stack.expire(now.addSecs(4)), now.addSecs(5));
        QCOMPARE(stack.cards.size(), 3);
        QCOMPARE(stack.expire(now.addSecs(5)), now.addSecs(9));
        QCOMPARE(order(stack.cards), (QStringList { u"I"_s, u"late"_s }));

        // The pointer rested a minute over the stack, then left.
        stack.resume(6, now.addSecs(65));
        QCOMPARE(stack.cards.at(1).until, now.addSecs(71));
        QVERIFY(!stack.cards.at(0).until);
        QCOMPARE(stack.expire(now.addSecs(71)), std::nullopt);
        QCOMPARE(order(stack.cards), QStringList { u"I"_s });
    }

    void removing()
    {
        ToastStack stack;
        for (const QString& id : { u"A"_s, u"B"_s, u"C"_s })
            stack.push(note(id), 6, now);
        stack.push(note(u"I"_s, Level::interrupt), 6, now);
        const ToastStack before = stack;
        stack.keep({ u"A"_s, u"B"_s, u"C"_s, u"I"_s });
        QVERIFY(stack == before);
        stack.keep({ u"A"_s, u"I"_s, u"C"_s });
        QCOMPARE(order(stack.cards), (QStringList { u"I"_s, u"C"_s, u"A"_s }));
        stack.removeAll(
            [](const ToastStack::Card& card) { return card.item.level != Level::interrupt; });
        QCOMPARE(order(stack.cards), QStringList { u"I"_s });
        stack.remove(u"nothing"_s);
        stack.remove(u"I"_s);
        QVERIFY(stack.cards.isEmpty());
        stack.push(note(u"A"_s), 6, now);
        stack.keep({});
        QVERIFY(stack.cards.isEmpty());
    }
};

TAVIO_TEST(ToastStackTest)
#include "ToastStackTest.moc"
