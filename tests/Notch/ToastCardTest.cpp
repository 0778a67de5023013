// The toast cards as drawn: source lines and spoken texts, the button rows, the folded count,
// the drags and the lines that must stay on one line.
#include "Tavio/Notch/ToastCard.h"
#include "Tavio/Notch/SmallPill.h"
#include "Tavio/Notch/ToastStackView.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Only the id and the arguments vary between cards. The title is "Titre " plus the id, the body is
// "Corps" and the date is the test clock's start, so expected texts such as "Titre b. Corps" can
// be written out by hand.
TavioNotification card(const QString& id, Level level = Level::glance,
    const QString& source = u"zulk"_s, std::optional<QString> sender = std::nullopt,
    std::optional<QStringList> tags = std::nullopt)
{
    return TavioNotification { .id = id,
        .source = source,
        .sender = std::move(sender),
        .title = u"Titre "_s + id,
        .body = u"Corps"_s,
        .level = level,
        .date = TestClock::defaultStart(),
        .tags = std::move(tags) };
}

// Pushes from the last item to the first, because the card pushed last ends up on top: { a, b, c }
// is pushed c, b, a and shows a first. An empty list starts the signed index at -1, so the loop is
// skipped and the stack stays empty.
ToastStack stackOf(const QList<TavioNotification>& items)
{
    ToastStack stack;
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        stack.push(items.at(i), 6, TestClock::defaultStart());
    return stack;
}

// What the cards asked for, in order.
struct Recorder {
    // One list for all callbacks, so a comparison checks their order and also that nothing else
    // was called.
    QStringList calls;
    // Read each time canOpen is asked, not copied when actions() runs.
    bool openable = true;
    // The callbacks capture this recorder by pointer, so it has to outlive the view that holds
    // them. The tests declare it before the view, which is then destroyed first.
    ToastActions actions()
    {
        ToastActions a;
        a.open = [this](const TavioNotification& n) { calls.append(u"open "_s + n.id); };
        a.perform = [this](const NotificationAction& action, const TavioNotification& n) {
            calls.append(u"perform "_s + action.title() + u' ' + n.id);
        };
        a.dismiss = [this](const QString& id) { calls.append(u"dismiss "_s + id); };
        a.hover = [this](bool inside) { calls.append(inside ? u"hover in"_s : u"hover out"_s); };
        a.showFolded = [this] { calls.append(u"folded"_s); };
        // Answers without recording, so a card may ask as often as it likes without disturbing the
        // expected calls.
        a.canOpen = [this](const TavioNotification&) { return openable; };
        return a;
    }
};

// The card's action buttons from left to right, without the close button. isVisibleTo asks whether
// a button would show if the card did, so this works on a card that was never shown.
QList<QAbstractButton*> rowOf(ToastCard& view)
{
    QList<QAbstractButton*> row;
    for (QAbstractButton* button : view.findChildren<QAbstractButton*>())
        if (button->objectName() != u"close"_s && button->isVisibleTo(&view))
            row.append(button);
    // findChildren follows the object tree, not the layout, so the row is put in order by x before
    // titles are compared.
    std::sort(row.begin(), row.end(),
        [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
    return row;
}

// A drag from the card's middle, dx points sideways, in steps as a hand does.
void dragBy(ToastCard& view, int dx)
{
    // The start lies on the card's body, clear of its buttons, so the card itself receives the
    // press.
    const QPoint start(170, 30);
    // Taken once, before the press. The card moves along with the pointer, so each target is a
    // fixed screen point mapped back into the card's current coordinates; plain local offsets
    // would add the card's own movement again.
    const QPoint global = view.mapToGlobal(start);
    QTest::mousePress(&view, Qt::LeftButton, {}, start);
    // Integer division cuts the middle steps short, but the last one is exact: 71 gives 17, 35, 53
    // and 71. The tests at the 70 and 71 limit depend on that last value.
    const int steps = 4;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(&view, view.mapFromGlobal(global + QPoint(dx * i / steps, 0)));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, view.mapFromGlobal(global + QPoint(dx, 0)));
}

} // namespace

// Builds cards and stack views directly, with no assistant and no panel. A Recorder stands behind
// the callbacks, so each test compares what was drawn and then the exact list of calls. Most views
// are never shown, since their texts, buttons and heights are settled by construction; the drag
// tests put the card in a visible host.
class ToastCardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the origin line and the spoken text made from it. Parts of the origin are
    // joined with " · "; origin, title and body are joined with ". ", and a missing part leaves no
    // separator behind.
    void originAndSpoken_data()
    {
        QTest::addColumn<TavioNotification>("item");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("spoken");
        TavioNotification runner = card(u"a"_s);
        runner.title = u"Tâche terminée"_s;
        runner.body = u"Refonte Ternavia · maquette de l’accueil"_s;
        QTest::newRow("agent runner, no sender")
            << runner << QString() << u"Ruddo"_s
            << u"Ruddo. Tâche terminée. Refonte Ternavia · maquette de l’accueil"_s;
        // The app:garno tag decides the name here: the source is hub, which without the tag reads
        // "Orbeline", as in the next row.
        TavioNotification garno
            = card(u"b"_s, Level::glance, u"hub"_s, u"Vesko"_s, QStringList { u"app:garno"_s });
        // The reference to company 42 shows up in neither expected text.
        garno.ref = VunRef::make(VunRef::Kind::company, u"42"_s);
        QTest::newRow("family app and sender")
            << garno << QString() << u"Garno · Vesko"_s << u"Garno · Vesko. Titre b. Corps"_s;
        const TavioNotification hub = card(u"c"_s, Level::glance, u"hub"_s, u"Vesko"_s);
        QTest::newRow("work hub, sender")
            << hub << QString() << u"Orbeline · Vesko"_s << u"Orbeline · Vesko. Titre c. Corps"_s;
        const TavioNotification emptySender = card(u"d"_s, Level::glance, u"vigilo"_s, u""_s);
        QTest::newRow("empty sender")
            << emptySender << QString() << u"Vigilo"_s << u"Vigilo. Titre d. Corps"_s;
        // A source the card has no name for falls under "Autres". With the body cleared, the
        // spoken text ends at the title, with no trailing full stop.
        TavioNotification noBody = card(u"e"_s, Level::glance, u"inconnu"_s);
        noBody.body.clear();
        QTest::newRow("other group, no body")
            << noBody << QString() << u"Autres"_s << u"Autres. Titre e"_s;
        // The value after "approval:" becomes the last part of the origin, so approval:ap_42 reads
        // "demande ap_42".
        const TavioNotification approval = card(u"f"_s, Level::interrupt, u"zulk"_s, std::nullopt,
            QStringList { u"ev:zulk-approval.requested"_s, u"approval:ap_42"_s });
        QTest::newRow("approval request") << approval << QString() << u"Ruddo · demande ap_42"_s
                                          << u"Ruddo · demande ap_42. Titre f. Corps"_s;
        // The same request with an ntfy: id, a sender and a configured server. The server is shown
        // by host only, without its scheme, between the sender and the request.
        TavioNotification pushed = approval;
        pushed.id = u"ntfy:17"_s;
        pushed.sender = u"Quennel"_s;
        QTest::newRow("pushed approval request")
            << pushed << u"https://push.vun.fr"_s
            << u"Ruddo · Quennel · push.vun.fr · demande ap_42"_s
            << u"Ruddo · Quennel · push.vun.fr · demande ap_42. Titre f. Corps"_s;
        // The same tags on another topic: no buttons, and the card still says where it came from.
        TavioNotification foreign = pushed;
        // Only the source changes. That alone turns the leading "Ruddo" into "Orbeline", while
        // sender, host and request stay as they were.
        foreign.source = u"Alertes"_s;
        QTest::newRow("approval tags from another topic")
            << foreign << u"https://push.vun.fr"_s
            << u"Orbeline · Quennel · push.vun.fr · demande ap_42"_s
            << u"Orbeline · Quennel · push.vun.fr · demande ap_42. Titre f. Corps"_s;
    }
    void originAndSpoken()
    {
        QFETCH(TavioNotification, item);
        QFETCH(QString, server);
        QFETCH(QString, origin);
        QFETCH(QString, spoken);
        SourcesConfig sources;
        // Rows without a server leave the ntfy part of the configuration at its default, and their
        // expected origin names no host.
        if (!server.isEmpty())
            sources.ntfy = NtfyConfig { server, { u"tavio"_s } };
        // The two static functions are checked first, as they give the full texts that the
        // widget's shortened line and accessible name are then compared with.
        QCOMPARE(ToastCard::origin(item, sources), origin);
        QCOMPARE(ToastCard::spoken(item, sources), spoken);
        ToastCard view(item, false, ToastActions(), sources);
        // On one line; an approval's origin stays whole.
        const QString shown = view.shownOrigin();
        // Whether a long origin fits depends on the font, so both outcomes are accepted. When it
        // is cut, the ellipsis must fall before the host and the request, which stay readable.
        // Only the two pushed rows end that way, so a shorter origin that gets cut fails here.
        if (shown != origin) {
            QVERIFY2(shown.endsWith(u"… · push.vun.fr · demande ap_42"_s), qPrintable(shown));
            QVERIFY(shown.startsWith(origin.left(1)));
        }
        // Screen readers get the full spoken text even when the drawn origin was shortened.
        QCOMPARE(view.accessibleName(), u"Notification. "_s + spoken);
    }

    // openable is what canOpen will answer; titles and filled describe the expected row from left
    // to right and must have the same length.
    void buttonRows_data()
    {
        QTest::addColumn<TavioNotification>("item");
        QTest::addColumn<bool>("openable");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<bool>>("filled");
        // This card can be opened, yet gets no button: at glance level, a click on the card itself
        // is the way in.
        QTest::newRow("glance without actions")
            << card(u"a"_s) << true << QStringList() << QList<bool>();
        // At interrupt level "Ouvrir" depends on canOpen, so with nothing to open there is no row
        // at all.
        QTest::newRow("interrupt without a target")
            << card(u"b"_s, Level::interrupt) << false << QStringList() << QList<bool>();
        QTest::newRow("interrupt with a target")
            << card(u"c"_s, Level::interrupt) << true << QStringList { u"Ouvrir"_s }
            << QList<bool> { true };
        // Approval buttons don't depend on canOpen, which answers false here. Only the first is
        // filled, so accepting stands out from refusing.
        QTest::newRow("approval") << card(u"d"_s, Level::interrupt, u"zulk"_s, std::nullopt,
            QStringList { u"ev:zulk-approval.requested"_s, u"approval:ap_1"_s })
                                  << false << QStringList { u"Approuver"_s, u"Refuser"_s }
                                  << QList<bool> { true, false };
        // The tags alone are not enough: from the source Alertes the request can't be answered on
        // the card, which falls back to the plain "Ouvrir" of an interrupt with a target.
        QTest::newRow("approval tags from another topic")
            << card(u"e"_s, Level::interrupt, u"Alertes"_s, std::nullopt,
                   QStringList { u"ev:zulk-approval.requested"_s, u"approval:ap_1"_s })
            << true << QStringList { u"Ouvrir"_s } << QList<bool> { true };
    }
    void buttonRows()
    {
        QFETCH(TavioNotification, item);
        QFETCH(bool, openable);
        QFETCH(QStringList, titles);
        QFETCH(QList<bool>, filled);
        Recorder recorder;
        // Set before the card is built, since its buttons depend on the answer of canOpen.
        recorder.openable = openable;
        ToastCard view(item, false, recorder.actions());
        const QList<QAbstractButton*> row = rowOf(view);
        QStringList shown;
        QList<bool> fills;
        for (QAbstractButton* button : row) {
            shown.append(button->text());
            // The cast gives null for any other kind of button, and the check leaves the test
            // before the pointer is used.
            const auto* pill = qobject_cast<SmallPill*>(button);
            QVERIFY(pill);
            // An empty fill means an unfilled pill. A filled one must also carry the accent that
            // the card derives from this same notification.
            fills.append(pill->fill().has_value());
            if (pill->fill())
                QCOMPARE(*pill->fill(), ToastCard::accent(item));
        }
        QCOMPARE(shown, titles);
        QCOMPARE(fills, filled);
        // Each button acts on this notification.
        for (QAbstractButton* button : row)
            QTest::mouseClick(button, Qt::LeftButton);
        // "Ouvrir" goes to open and every other title to perform, so card d expects "perform
        // Approuver d" and then "perform Refuser d". The exact match also shows that clicking a
        // button doesn't open the card underneath.
        QStringList expected;
        for (const QString& title : titles)
            expected.append(title == u"Ouvrir"_s ? u"open "_s + item.id
                                                 : u"perform "_s + title + u' ' + item.id);
        QCOMPARE(recorder.calls, expected);
        // A row makes the card taller.
        ToastCard plain(card(u"z"_s), false, ToastActions());
        // The reference is a glance card, which has no row. The height must exceed it exactly when
        // buttons are expected, so a card without buttons keeps no empty space for them.
        QCOMPARE(view.height() > plain.height(), !titles.isEmpty());
    }

    void clickOpensAndCloseDismisses()
    {
        Recorder recorder;
        ToastCard view(card(u"a"_s), false, recorder.actions());
        // Press and release at one point with no movement between, which the card takes as a click
        // and not as a drag.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(170, 40));
        auto* close = view.findChild<QAbstractButton*>(u"close"_s);
        QVERIFY(close);
        QCOMPARE(close->toolTip(), u"Fermer (lu)"_s);
        QCOMPARE(close->accessibleName(), u"Fermer"_s);
        QTest::mouseClick(close, Qt::LeftButton);
        // Exactly two calls: the click on the close button dismisses and doesn't reach the card as
        // a second open.
        QCOMPARE(recorder.calls, QStringList({ u"open a"_s, u"dismiss a"_s }));
    }

    // Outward is the direction of the card's own edge: positive dx on the right, negative on the
    // left. More than 70 points outward dismisses. An inward drag never does, however long, hence
    // the rows with 120.
    void drags_data()
    {
        QTest::addColumn<bool>("left");
        QTest::addColumn<int>("dx");
        QTest::addColumn<bool>("dismissed");
        QTest::newRow("70 to the right edge springs back") << false << 70 << false;
        QTest::newRow("71 to the right edge dismisses") << false << 71 << true;
        QTest::newRow("inward on the right side") << false << -120 << false;
        QTest::newRow("70 to the left edge springs back") << true << -70 << false;
        QTest::newRow("71 to the left edge dismisses") << true << -71 << true;
        QTest::newRow("inward on the left side") << true << 120 << false;
    }
    void drags()
    {
        QFETCH(bool, left);
        QFETCH(int, dx);
        QFETCH(bool, dismissed);
        Recorder recorder;
        // Declared before the card, so the card is destroyed first and takes itself off the host's
        // children. In the other order the host would delete a card that lives on the stack.
        QWidget host;
        host.resize(600, 200);
        ToastCard view(card(u"a"_s), left, recorder.actions(), {}, &host);
        // The base is the resting place: drags are offsets from it, and a card that springs back
        // must return to it.
        view.setBase(QPoint(130, 20));
        host.show();
        dragBy(view, dx);
        // The empty list matters as much as the dismissal: a drag that springs back must not count
        // as a click and open the notification.
        QCOMPARE(recorder.calls, dismissed ? QStringList { u"dismiss a"_s } : QStringList());
        // The spring is animated, so the offset is polled until it reaches zero; only then is the
        // position compared.
        if (!dismissed) {
            // Back in place: at once for a drag that never moved it, after the spring else.
            QTRY_COMPARE(view.drag(), 0.0);
            QCOMPARE(view.pos(), QPoint(130, 20));
        }
    }

    void dragFollowsThePointerAndFades()
    {
        Recorder recorder;
        QWidget host;
        host.resize(600, 200);
        ToastCard view(card(u"a"_s), false, recorder.actions(), {}, &host);
        view.setBase(QPoint(100, 20));
        host.show();
        const QPoint start(170, 30);
        // Fixed before the press for the same reason as in dragBy: the card moves under the
        // pointer during the test.
        const QPoint global = view.mapToGlobal(start);
        QTest::mousePress(&view, Qt::LeftButton, {}, start);
        // Under the threshold nothing moves.
        QTest::mouseMove(&view, view.mapFromGlobal(global + QPoint(7, 0)));
        QCOMPARE(view.drag(), 0.0);
        QTest::mouseMove(&view, view.mapFromGlobal(global + QPoint(60, 0)));
        // Once past the threshold the card takes the whole distance, 60, and not 60 less the part
        // already travelled. From a base of 100 it therefore stands at x 160.
        QCOMPARE(view.drag(), 60.0);
        QCOMPARE(view.pos(), QPoint(160, 20));
        QTest::mouseMove(&view, view.mapFromGlobal(global + QPoint(120, 0)));
        QCOMPARE(view.drag(), 120.0);
        // The fade has reached its floor at 120 points. The move to 300 checks that the card gets
        // no fainter than 0.4 beyond that.
        QCOMPARE(view.opacity(), 0.4);
        QTest::mouseMove(&view, view.mapFromGlobal(global + QPoint(300, 0)));
        QCOMPARE(view.opacity(), 0.4);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, view.mapFromGlobal(global + QPoint(300, 0)));
        QCOMPARE(recorder.calls, QStringList { u"dismiss a"_s });
        // A drag is no click.
        QVERIFY(!recorder.calls.contains(u"open a"_s));
    }

    void linesElide()
    {
        // Texts long enough to overflow each of the three lines: the sender for the origin, then
        // the title and the body.
        TavioNotification item = card(u"a"_s, Level::glance, u"hub"_s, QString(80, u'S'));
        item.title = QString(120, u'T');
        item.body = QString(120, u'B');
        ToastCard view(item, false, ToastActions());
        ToastCard shortCard(card(u"b"_s), false, ToastActions());
        // Same height as a short card: nothing wraps.
        QCOMPARE(view.height(), shortCard.height());
        // The uncut origin has 91 characters, 11 for "Orbeline · " and 80 for the sender, so for
        // that line the ellipsis is what proves the cut. The other two would have 120.
        for (const QString& line : { view.shownOrigin(), view.shownTitle(), view.shownBody() }) {
            QVERIFY2(line.endsWith(u'…'), qPrintable(line));
            QVERIFY(line.size() < 120);
        }
        QVERIFY(view.shownOrigin().startsWith(u"Orbeline · S"_s));
        QCOMPARE(shortCard.shownTitle(), u"Titre b"_s);
        // The card's date is the test clock's start, so the time shown is the same on every run.
        QCOMPARE(view.shownTime(), u"10:00"_s);
    }

    void fiveCardsShowThreeAndTheFoldedCount()
    {
        Recorder recorder;
        QList<TavioNotification> items;
        for (const QString& id : { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s })
            items.append(card(id));
        // The list is in display order, as stackOf pushes it in reverse. a, b and c are visible, d
        // and e are folded.
        ToastStackView view(stackOf(items), false, recorder.actions(), true);
        // No panel sizes the view here, so the test gives it its width; the folded button is
        // aligned to the right edge.
        view.resize(ToastStackView::stackWidth, 600);
        QCOMPARE(view.cards().size(), 3);
        QStringList ids;
        for (ToastCard* c : view.cards())
            ids.append(c->item().id);
        QCOMPARE(ids, QStringList({ u"a"_s, u"b"_s, u"c"_s }));
        QAbstractButton* folded = view.foldedButton();
        // Checks the pointer first, then visibility relative to the view, which is itself never
        // shown.
        QVERIFY(folded && folded->isVisibleTo(&view));
        QCOMPARE(folded->text(), u"+2"_s);
        QCOMPARE(folded->toolTip(), u"Voir tout dans l'encoche"_s);
        QCOMPARE(folded->accessibleName(), u"2 autres notifications, voir tout dans l'encoche"_s);
        QTest::mouseClick(folded, Qt::LeftButton);
        QCOMPARE(recorder.calls, QStringList { u"folded"_s });
        // Stacked 8 apart inside a padding of 16, right-aligned, the button last.
        const QList<ToastCard*> cards = view.cards();
        // The top left corner of the first card is the padding on both axes, so 16 is also the
        // resting x of a card on the right side.
        QCOMPARE(cards.at(0)->pos(), QPoint(16, 16));
        QCOMPARE(cards.at(1)->y(), 16 + cards.at(0)->height() + 8);
        // QRect::right() is x + width - 1, the last column inside, hence the extra 1. bottom()
        // works the same way, so the height below adds 1 before the padding.
        QCOMPARE(folded->geometry().right(), ToastStackView::stackWidth - 16 - 1);
        QCOMPARE(view.naturalHeight(), folded->geometry().bottom() + 1 + 16);

        // Three cards: no button.
        view.setStack(stackOf(items.mid(0, 3)));
        // Jumps to the end of the movements, so the geometry read next is the final one.
        view.finishAnimations();
        QVERIFY(!folded->isVisibleTo(&view));
        QCOMPARE(view.naturalHeight(), cards.at(2)->geometry().bottom() + 1 + 16);
    }

    void reportsItsHeightOnEachChange()
    {
        QList<double> heights;
        ToastStackView view(ToastStack(), true, ToastActions(), false);
        // Set after construction, so the list holds only what later changes report. The list is
        // declared before the view because the callback refers to it.
        view.onHeight = [&](double h) { heights.append(h); };
        // An empty stack still has its padding: 16 above and 16 below.
        QCOMPARE(view.naturalHeight(), 32);
        view.setStack(stackOf({ card(u"a"_s) }));
        view.setStack(stackOf({ card(u"a"_s) }));
        view.setStack(stackOf({ card(u"a"_s), card(u"b"_s) }));
        // Three calls but two reports: the second sets the same single card, so the height doesn't
        // change and nothing is sent.
        QCOMPARE(heights.size(), 2);
        QVERIFY(heights.at(1) > heights.at(0));
        // On the left, cards sit at the padding; a newcomer slides in from the left edge.
        ToastCard* b = view.card(u"b"_s);
        QVERIFY(b);
        QVERIFY(view.animating());
        // Read while the entry is still running: the newcomer is left of its resting x of 16 and
        // reaches it once the animations are finished.
        QVERIFY(b->x() < 16);
        view.finishAnimations();
        QCOMPARE(b->x(), 16);
        QCOMPARE(b->opacity(), 1.0);
        // Leaving, it fades back out towards the left edge, then goes.
        QPointer<ToastCard> leaving(b);
        view.setStack(stackOf({ card(u"a"_s) }));
        // The view forgets the id at once, while the widget lives on until its exit animation
        // ends.
        QVERIFY(!view.card(u"b"_s));
        // Polls for a moment in the middle of the exit, past the left edge and partly faded. The
        // pointer is tested first because the card may be deleted between two polls.
        QTRY_VERIFY(leaving && leaving->x() < 0 && leaving->opacity() < 1);
        QTRY_VERIFY(!leaving);
    }

    void hoverCoversTheWholeStack()
    {
        Recorder recorder;
        ToastStackView view(stackOf({ card(u"a"_s) }), false, recorder.actions(), true);
        view.resize(ToastStackView::stackWidth, 200);
        // The point (2, 2) lies in the padding of 16, on no card, so it is the stack as a whole
        // that reports the hover.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(&view, &enter);
        QCoreApplication::sendEvent(&view, &enter);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&view, &leave);
        // Two enter events give a single "hover in": only a change of state is reported.
        QCOMPARE(recorder.calls, QStringList({ u"hover in"_s, u"hover out"_s }));

        // Hidden with the pointer still over it: it counts as leaving, once.
        QWidget window;
        // Attached before the window is shown, so the view is shown and hidden along with it.
        view.setParent(&window);
        window.show();
        recorder.calls.clear();
        QCoreApplication::sendEvent(&view, &enter);
        window.hide();
        QCOMPARE(recorder.calls, QStringList({ u"hover in"_s, u"hover out"_s }));
        QCoreApplication::sendEvent(&view, &leave);
        // The window is declared after the view and so is destroyed first. It would delete the
        // view as its child, although the view lives on the stack, so the view is detached before
        // that.
        view.setParent(nullptr);
        QCOMPARE(recorder.calls, QStringList({ u"hover in"_s, u"hover out"_s }));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this .cpp, and the
// generated code needs to see that definition.
TAVIO_TEST(ToastCardTest)
#include "ToastCardTest.moc"
