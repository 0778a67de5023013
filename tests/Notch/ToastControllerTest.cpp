// The toast panel over the real assistant: its place and height, the delayed shrink and hide,
// the announcements of cards coming into view, and the pause while the pointer is over them.
#include "../Assistant/AssistantRig.h"

#include "Platform/XcbDisplay.h"
#include "Tavio/Notch/LiveToasts.h"
#include "Tavio/Notch/ToastCard.h"
#include "Tavio/Notch/ToastController.h"
#include "Tavio/Notch/ToastPanel.h"
#include "Tavio/Notch/ToastStackView.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Members are built in the order written and destroyed in reverse: the controller needs the
// assistant, the display and the settings, and the spy needs the controller. Moving one of them up
// would use something not yet built.
struct ToastRig {
    AssistantRig rig;
    Assistant& assistant = rig.make();
    XcbDisplay display;
    ToastController controller { assistant, display, rig.defaults, true };
    // Connected before any card is published, so the first announcement is recorded too.
    QSignalSpy announced { &controller, &ToastController::announced };

    ToastPanel& panel() { return controller.panel(); }
    ToastStackView& view() { return controller.view().stackView(); }
    // Cards of those ids, in that order, as the assistant publishes them.
    void show(const QStringList& ids, Level level = Level::glance)
    {
        // Filled from the last id to the first, so that the first id ends up on top.
        ToastStack stack;
        for (qsizetype i = ids.size() - 1; i >= 0; --i)
            stack.push(note(ids.at(i), level, u"Titre "_s + ids.at(i)), 6, rig.clock.now());
        // Publishes the stack directly and skips receive(), so a test can set any arrangement in
        // one change. An empty list publishes an empty stack.
        assistant.notices().setToasts(stack);
        // Ends the card movements at once. The controller's own delays run on the rig's clock and
        // stay pending.
        view().finishAnimations();
    }
    // Returns the texts since the last call and empties the spy, so each comparison covers only
    // the changes made in between.
    QStringList announcements()
    {
        QStringList texts;
        for (const QList<QVariant>& call : std::as_const(announced))
            texts.append(call.at(0).toString());
        announced.clear();
        return texts;
    }
    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

// Builds the same note as ToastRig::show, with the same title, so the expected text comes from the
// card's own spoken form.
QString spokenOf(const QString& id)
{
    return ToastCard::spoken(note(id, Level::glance, u"Titre "_s + id));
}

} // namespace

// Drives the controller in two ways: show() publishes a ready stack for tests of place, height and
// announcements, while receive() goes through the assistant where deadlines or the inbox matter.
// Time passes only through rig.advance(), in milliseconds, so both sides of a limit can be tested
// exactly.
class ToastControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void frame_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<bool>("left");
        QTest::addColumn<double>("height");
        QTest::addColumn<QRect>("frame");
        const QRect screen(0, 0, 1920, 1080);
        const QRect underBar(100, 32, 1600, 1000);
        // On the right, x is 1920 - 372 - 4 = 1544; on the left it is just the gap of 4.
        QTest::newRow("right") << screen << false << 200.0 << QRect(1544, 0, 372, 200);
        QTest::newRow("left") << screen << true << 200.0 << QRect(4, 0, 372, 200);
        // The available area has its own origin, which must be added: 100 + 1600 - 372 - 4 = 1324
        // across and 32 down. On the left, 100 + 4 = 104.
        QTest::newRow("right, under a bar")
            << underBar << false << 150.0 << QRect(1324, 32, 372, 150);
        QTest::newRow("left, under a bar") << underBar << true << 150.0 << QRect(104, 32, 372, 150);
        // The panel is never less than one point high, so a height of 0 or -5 still gives a
        // rectangle that isn't empty.
        QTest::newRow("not reported yet") << screen << false << 0.0 << QRect(1544, 0, 372, 1);
        QTest::newRow("one point") << screen << true << 1.0 << QRect(4, 0, 372, 1);
        QTest::newRow("negative") << screen << true << -5.0 << QRect(4, 0, 372, 1);
        // Half a point more gives a whole one, 121, so the last card isn't clipped.
        QTest::newRow("fraction") << screen << true << 120.5 << QRect(4, 0, 372, 121);
    }
    void frame()
    {
        QFETCH(QRect, available);
        QFETCH(bool, left);
        QFETCH(double, height);
        QFETCH(QRect, frame);
        // A static function of its arguments alone, so the table needs no screen, panel or
        // assistant.
        QCOMPARE(ToastController::frame(available, left, height), frame);
    }

    void showsAtTheCornerAndFollowsTheSide()
    {
        ToastRig t;
        QVERIFY(!t.panel().isVisible());
        t.show({ u"a"_s });
        QVERIFY(t.panel().isVisible());
        const QRect avail = t.available();
        // QRect::right() is the last column inside the area, so 1 is added to get the edge before
        // the width and the gap are taken off.
        QCOMPARE(t.panel().geometry(),
            QRect(avail.right() + 1 - 372 - 4, avail.top(), 372, t.view().naturalHeight()));
        // The side is read at each placement; the cards flip at once.
        t.rig.defaults.set(u"toast.left"_s, true);
        // 16 is the resting x on either side, so no card is left halfway by the flip. The panel
        // itself moves only with the next change of the stack.
        QCOMPARE(t.view().card(u"a"_s)->x(), 16);
        t.show({ u"b"_s, u"a"_s });
        QCOMPARE(t.panel().x(), avail.left() + 4);
        QVERIFY(t.view().left());
    }

    void growsAtOnceAndShrinksLater()
    {
        ToastRig t;
        t.show({ u"a"_s });
        const int one = t.panel().height();
        t.show({ u"a"_s, u"b"_s });
        const int two = t.panel().height();
        QVERIFY(two > one);
        t.show({ u"a"_s });
        // The shrink waits 400 ms: nothing has changed at 399, and the next millisecond applies
        // it.
        t.rig.advance(399);
        QCOMPARE(t.panel().height(), two);
        t.rig.advance(1);
        QCOMPARE(t.panel().height(), one);
        QCOMPARE(t.controller.height(), double(one));
    }

    void aGrowthBeatsAPendingShrink()
    {
        ToastRig t;
        t.show({ u"a"_s, u"b"_s });
        t.show({ u"a"_s });
        // Halfway through the delay, the shrink to one card is still pending when the third card
        // arrives.
        t.rig.advance(200);
        t.show({ u"a"_s, u"b"_s, u"c"_s });
        const int three = t.panel().height();
        QCOMPARE(three, t.view().naturalHeight());
        // Well past the moment when the old shrink was due.
        t.rig.advance(1000);
        // The older, smaller height never comes back over the cards.
        QCOMPARE(t.panel().height(), three);
    }

    void hidesAfterTheLastCardUnlessOneCameBack()
    {
        ToastRig t;
        t.show({ u"a"_s });
        t.show({});
        // Hiding waits the same 400 ms as shrinking.
        t.rig.advance(399);
        QVERIFY(t.panel().isVisible());
        t.rig.advance(1);
        QVERIFY(!t.panel().isVisible());

        t.show({ u"b"_s });
        QVERIFY(t.panel().isVisible());
        t.show({});
        // The hide is pending with 200 ms left; the new card must cancel it, and the long wait
        // afterwards shows that it did.
        t.rig.advance(200);
        t.show({ u"c"_s });
        t.rig.advance(1000);
        QVERIFY(t.panel().isVisible());
    }

    void announcesOnlyCardsComingIntoView()
    {
        ToastRig t;
        t.show({ u"a"_s });
        QCOMPARE(t.announcements(), QStringList { spokenOf(u"a"_s) });
        // The same card republished with a later deadline.
        ToastStack later = t.assistant.notices().toasts();
        later.resume(10, t.rig.clock.now());
        t.assistant.notices().setToasts(later);
        QCOMPARE(t.announcements(), QStringList());
        // Two new cards in one change: two announcements, in the order shown; the rest fold.
        t.show({ u"b"_s, u"c"_s, u"a"_s, u"d"_s, u"e"_s });
        QCOMPARE(t.announcements(), QStringList({ spokenOf(u"b"_s), spokenOf(u"c"_s) }));
        // A folded card moving up into view.
        t.show({ u"c"_s, u"a"_s, u"d"_s, u"e"_s });
        QCOMPARE(t.announcements(), QStringList { spokenOf(u"d"_s) });
        // Out of the three and back again.
        t.show({ u"b"_s, u"c"_s, u"a"_s, u"d"_s });
        QCOMPARE(t.announcements(), QStringList { spokenOf(u"b"_s) });
        // d was announced before and is announced again: what counts is whether it was in view
        // just before, not whether it was ever spoken.
        t.show({ u"c"_s, u"a"_s, u"d"_s });
        QCOMPARE(t.announcements(), QStringList { spokenOf(u"d"_s) });
    }

    void hoverHoldsTheCardsAndLeavingGivesThemTheirTime()
    {
        ToastRig t;
        // Set before the notes arrive, so both come in under the 4 seconds that the deadline below
        // is worked out from.
        t.rig.defaults.set(u"toast.seconds"_s, 4);
        t.assistant.receive(note(u"ntfy:timed"_s, Level::glance, u"Minuté"_s));
        t.assistant.receive(note(u"ntfy:urgent"_s, Level::interrupt, u"Urgent"_s));
        QCOMPARE(t.assistant.notices().toasts().cards.size(), 2);
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(&t.view(), &enter);
        QVERIFY(t.assistant.notices().toastHovering());
        // Five times the 4 seconds, and still both cards are there: while the pointer is over them
        // no deadline runs out.
        t.rig.advance(20000);
        QCOMPARE(t.assistant.notices().toasts().cards.size(), 2);

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&t.view(), &leave);
        QVERIFY(!t.assistant.notices().toastHovering());
        const QList<ToastStack::Card> cards = t.assistant.notices().toasts().cards;
        // The note received last is on top. At interrupt level it has no deadline, and leaving
        // doesn't give it one.
        QCOMPARE(cards.at(0).id(), u"ntfy:urgent"_s);
        QVERIFY(!cards.at(0).until.has_value());
        // Counted afresh from the moment of leaving: the timed card gets its full 4 seconds,
        // whatever had passed before the hover.
        QCOMPARE(cards.at(1).until, t.rig.clock.now().addSecs(4));
        // 3.9 seconds after leaving the card is still there; another 0.2 passes the 4 second limit
        // and only the urgent one remains.
        t.rig.advance(3900);
        QCOMPARE(t.assistant.notices().toasts().cards.size(), 2);
        t.rig.advance(200);
        QCOMPARE(t.assistant.notices().toasts().cards.size(), 1);
        QCOMPARE(t.assistant.notices().toasts().cards.at(0).id(), u"ntfy:urgent"_s);
    }

    void cardsActOnTheAssistant()
    {
        ToastRig t;
        // Interrupt level, so no card runs out during the test. Four notes fill the three places
        // and fold one.
        for (const QString& id : { u"ntfy:1"_s, u"ntfy:2"_s, u"ntfy:3"_s, u"ntfy:4"_s })
            t.assistant.receive(note(id, Level::interrupt, u"Titre "_s + id));
        t.view().finishAnimations();
        QCOMPARE(t.view().cards().size(), 3);
        // The close button marks the card's notification read and takes its card away.
        ToastCard* first = t.view().cards().constFirst();
        // Copied before the click, because the card it comes from is on its way out afterwards.
        const QString id = first->item().id;
        auto* close = first->findChild<QAbstractButton*>(u"close"_s);
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!t.view().card(id));
        // Four received and one closed leave three in the stack, the formerly folded one among
        // them.
        QCOMPARE(t.assistant.notices().toasts().cards.size(), 3);
        QVERIFY(!t.assistant.notices().inbox().unread.contains(id));
        // The folded button empties the stack and opens the notch.
        t.view().finishAnimations();
        // Four cards again, so that the folded button is there to be clicked.
        t.show({ u"a"_s, u"b"_s, u"c"_s, u"d"_s });
        QTest::mouseClick(t.view().foldedButton(), Qt::LeftButton);
        QVERIFY(t.assistant.notices().toasts().cards.isEmpty());
        QVERIFY(t.assistant.expanded());
    }
};

TAVIO_TEST(ToastControllerTest)
#include "ToastControllerTest.moc"
