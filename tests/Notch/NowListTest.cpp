// The "Maintenant" list and the expanded view over the real assistant in a temporary home: which
// lines the list holds and in what order, how the first five are drawn, the footer's timer
// controls, "Fait" through the reminders file, the tabs kept in the defaults, and the height the
// view reports, scrolling past what the notch shows.
#include "../Assistant/AssistantRig.h"

#include "Tavio/Notch/ExpandedView.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/NotchView.h"
#include "Tavio/Notch/NowList.h"
#include "Tavio/Support/Pill.h"
#include "Time/TimeReport.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// The expected texts fix what this instant is in the tests' zone: an item 3600 s old shows 09:00
// and one 86400 s old shows "1 juin", so it reads as 10:00 on 2 June. Moving it breaks those
// literals.
const QDateTime start = TestClock::defaultStart();

// The offset is signed: -60 is a minute overdue, 0 is due exactly at start, 60 is still to come.
// Each call draws a new UUID, so two reminders with the same text stay distinct.
Reminder reminder(const QString& text, qint64 dueInSeconds, bool done = false)
{
    return Reminder { QUuid::createUuid(), text, start.addSecs(dueInSeconds), start.addSecs(-86400),
        done, {} };
}

// The age counts backwards from start, so a larger number is an older item. The title is derived
// from the id ("a" gives "Titre a"), which is what the expected headlines rely on.
TavioNotification item(const QString& id, qint64 ageSeconds, Level level = Level::glance,
    const QString& source = u"Forge"_s, const QStringList& tags = {})
{
    TavioNotification n = note(id, level, u"Titre "_s + id, source);
    n.date = start.addSecs(-ageSeconds);
    // Without tags of its own, the item keeps whatever note() gave it.
    if (!tags.isEmpty())
        n.tags = tags;
    return n;
}

// An inbox of those items, all unread, newest first as given.
Inbox inboxOf(const QList<TavioNotification>& items)
{
    Inbox inbox;
    inbox.items = items;
    for (const TavioNotification& n : items)
        inbox.unread.insert(n.id);
    return inbox;
}

// Sums up each line as the two-character prefix of its id ("r-", "n-" or "c-") and what it stands
// for: a reminder's text, a card's title, or a row's id with its item count. A row led by b1 that
// holds three items gives "n-b1x3". The kind is tested first because row and reminder are each
// read only for their own kind.
QStringList ids(const QList<NowList::Line>& lines)
{
    QStringList list;
    for (const NowList::Line& line : lines)
        list.append(line.id.left(2)
            + (line.kind == NowList::Line::Kind::card ? line.title
                    : line.kind == NowList::Line::Kind::row
                    ? line.row->id() + u'x' + QString::number(line.row->items.size())
                    : line.reminder->text));
    return list;
}

// The drawn lines' ids, top to bottom.
QStringList drawn(const NowList& list)
{
    QStringList shown;
    // findChildren follows the order of the child lists, so this is top to bottom as long as the
    // lines are created in that order. isVisibleTo is used because the list is never shown:
    // isVisible would be false for every line.
    for (const QWidget* line : list.findChildren<QWidget*>(u"nowLine"_s))
        if (line->isVisibleTo(&list))
            shown.append(line->property("lineId").toString());
    return shown;
}

// Returns the first match that is not hidden within the root, or null. When several lines hold a
// widget of that name, such as "lineDone", this is the first one in child order.
QWidget* find(const QWidget& root, const QString& name)
{
    for (QWidget* child : root.findChildren<QWidget*>(name))
        if (child->isVisibleTo(&root))
            return child;
    return nullptr;
}

QString textOf(const QWidget& root, const QString& name)
{
    if (auto* label = qobject_cast<QLabel*>(find(root, name)))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(find(root, name)))
        return button->text();
    return u"<none>"_s;
}

// Brings a view that is never shown up to date: events deliver queued updates, adjustSize applies
// the new size hint, and grab forces layout and painting. One pass can queue work for the next,
// such as a height measured after a resize, hence the three rounds.
void settle(QWidget& view)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        view.adjustSize();
        view.grab();
    }
}

} // namespace

// The first tests call NowList::lines on made-up data, without a widget; the others draw a NowList
// or an ExpandedView over an assistant. Each of those makes its own rig, so no state passes from
// one test to the next. A function ending in _data supplies the rows of the test it is named
// after, and its column names must match the QFETCH names there.
class NowListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Times are read in the user's zone: the tests fix it.
        qputenv("TZ", "UTC");
        // Changing the variable is not enough for the C library, which takes the new zone into
        // account on tzset. Qt Test runs this function before the tests, so every time they format
        // is in UTC.
        tzset();
    }

    void lines_data()
    {
        QTest::addColumn<QList<Reminder>>("reminders");
        QTest::addColumn<QList<TavioNotification>>("items");
        QTest::addColumn<bool>("morning");
        QTest::addColumn<QStringList>("expected");

        const QList<TavioNotification> none;
        // Due includes the exact instant: offset 0 is listed, 60 is not. A reminder marked done is
        // left out even though its time has passed.
        QTest::newRow("due and not yet due")
            << QList<Reminder> { reminder(u"passé"_s, -60), reminder(u"maintenant"_s, 0),
                   reminder(u"dans une minute"_s, 60), reminder(u"fait"_s, -60, true) }
            << QList<TavioNotification> { item(u"a"_s, 30) } << false
            << QStringList { u"r-passé"_s, u"r-maintenant"_s, u"n-ax1"_s };
        // The limit is inclusive: an item aged exactly Inbox::days, used here as seconds, stays,
        // and one second more drops it.
        QTest::newRow("the 7-day edge")
            << QList<Reminder>()
            << QList<TavioNotification> { item(u"new"_s, 10), item(u"edge"_s, Inbox::days),
                   item(u"old"_s, Inbox::days + 1) }
            << false << QStringList { u"n-newx1"_s, u"n-edgex1"_s };
        // Three glances from one source gather into a row named after the newest, b1. The
        // interrupt has the same source and still gets its own row. Cards come last.
        QTest::newRow("a row of three, a row of one, then the cards")
            << QList<Reminder>()
            << QList<TavioNotification> { item(u"b1"_s, 10), item(u"b2"_s, 20), item(u"b3"_s, 30),
                   item(u"i"_s, 40, Level::interrupt) }
            << true << QStringList { u"n-b1x3"_s, u"n-ix1"_s, u"c-Résumé du matin"_s };
        QTest::newRow("nothing waiting") << QList<Reminder>() << none << false << QStringList();
    }
    void lines()
    {
        QFETCH(QList<Reminder>, reminders);
        QFETCH(QList<TavioNotification>, items);
        QFETCH(bool, morning);
        QFETCH(QStringList, expected);
        const QList<NowList::Line> built
            = NowList::lines(reminders, inboxOf(items), start, { morning, false, false });
        QCOMPARE(ids(built), expected);
    }

    // With no reminders and an empty inbox, the three flags alone produce lines, which isolates
    // the order of the cards.
    void cardsInOrder()
    {
        const QList<NowList::Line> built = NowList::lines({}, {}, start, { true, true, true });
        QCOMPARE(ids(built),
            (QStringList {
                u"c-Résumé du matin"_s, u"c-Devis et factures"_s, u"c-Fin de journée"_s }));
        QCOMPARE(built.at(1).subtitle, u"à relancer ou en retard"_s);
    }

    void rowTexts_data()
    {
        QTest::addColumn<QList<TavioNotification>>("items");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("trailing");
        QTest::addColumn<bool>("red");

        // The second tag is where "demande ap_42" in the expected details comes from.
        const QStringList approval { u"ev:zulk-approval.requested"_s, u"approval:ap_42"_s };
        QTest::newRow("one today") << QList<TavioNotification> { item(u"a"_s, 3600) }
                                   << u"Titre a"_s << u"Forge"_s << u"09:00"_s << false;
        // 86400 s before 10:00 on 2 June is 10:00 on 1 June: another day, so the date replaces the
        // time. The interrupt level is what turns the dot red.
        QTest::newRow("yesterday: day and month")
            << QList<TavioNotification> { item(u"a"_s, 86400, Level::interrupt) } << u"Titre a"_s
            << u"Forge"_s << u"1 juin"_s << true;
        QTest::newRow("the lone approval button, with its origin")
            << QList<TavioNotification> { item(
                   u"ntfy:1"_s, 60, Level::glance, u"Ruddo"_s, approval) }
            << u"Titre ntfy:1"_s << u"Ruddo · push.vun.fr · demande ap_42"_s << u"Approuver"_s
            << false;
        // Same id, age and tags as the row above; only the source differs. That alone puts the
        // time back in place of the button: 60 s before 10:00 is 09:59.
        QTest::newRow("approval tags from another topic: no button, the origin kept")
            << QList<TavioNotification> { item(
                   u"ntfy:1"_s, 60, Level::glance, u"Forge"_s, approval) }
            << u"Titre ntfy:1"_s << u"Forge · push.vun.fr · demande ap_42"_s << u"09:59"_s << false;
        // Each item carries approval tags, yet a gathered row offers no button, and its detail is
        // the newest item's title instead of the origin. The time is also the newest one's.
        QTest::newRow("a row of three: label, first title, time, no button")
            << QList<TavioNotification> { item(
                                              u"ntfy:1"_s, 60, Level::glance, u"Forge"_s, approval),
                   item(u"ntfy:2"_s, 70, Level::glance, u"Forge"_s, approval),
                   item(u"ntfy:3"_s, 80, Level::glance, u"Forge"_s, approval) }
            << QString() << u"Titre ntfy:1"_s << u"09:59"_s << false;
    }
    void rowTexts()
    {
        QFETCH(QList<TavioNotification>, items);
        QFETCH(QString, headline);
        QFETCH(QString, detail);
        QFETCH(QString, trailing);
        QFETCH(bool, red);
        AssistantRig rig;
        // Written before the assistant is made, so that it is there whenever the sources are first
        // read. The host of this server is the "push.vun.fr" expected in the details.
        rig.env.writeFile(rig.env.support() + u"/Tavio/sources.json"_s,
            "{\"ntfy\": {\"server\": \"https://push.vun.fr\", \"topics\": [\"tavio\"]}}");
        Assistant& assistant = rig.make();
        assistant.notices().setInbox(inboxOf(items));
        NowList list(assistant, rig.clock, {}, {}, {});
        settle(list);
        // An empty headline stands for the row's burst label.
        QCOMPARE(textOf(list, u"lineHeadline"_s),
            headline.isEmpty() ? *InboxRow { items }.label() : headline);
        QCOMPARE(textOf(list, u"lineDetail"_s), detail);
        // The trailing text also tells which widget to read: "Approuver" is looked up on the
        // button, anything else on the time label. The check after it fails in both directions,
        // for a missing button and for an unwanted one.
        const bool button = trailing == u"Approuver"_s;
        QCOMPARE(textOf(list, button ? u"lineApproval"_s : u"lineTime"_s), trailing);
        QCOMPARE(find(list, u"lineApproval"_s) != nullptr, button);
        const QColor dot = red ? NotchColors::warmRed : NotchColors::amber;
        QWidget* shown = find(list, u"lineDot"_s);
        QVERIFY(shown);
        // The sampled pixel must lie in the filled part of the dot, clear of its smoothed edge.
        // Comparing rgb() leaves transparency out.
        QCOMPARE(shown->grab().toImage().pixelColor(3, 3).rgb(), dot.rgb());
    }

    // Two reminders come on top of these rows: 5 + 2 = 7 lines leaves 2 beyond the five drawn, 4 +
    // 2 leaves 1, and 3 + 2 fits exactly, so no label is shown.
    void firstFiveAndTheOthers_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("more");
        QTest::newRow("seven lines") << 5 << u"+2 autres"_s;
        QTest::newRow("exactly six") << 4 << u"+1 autres"_s;
        QTest::newRow("five") << 3 << u"<none>"_s;
    }
    void firstFiveAndTheOthers()
    {
        QFETCH(int, rows);
        QFETCH(QString, more);
        AssistantRig rig;
        Assistant& assistant = rig.make();
        QVERIFY(assistant.reminders().add(u"un"_s, start.addSecs(-120)));
        QVERIFY(assistant.reminders().add(u"deux"_s, start.addSecs(-60)));
        QList<TavioNotification> items;
        // Interrupts are never gathered: one row each.
        for (int i = 0; i < rows; ++i)
            items.append(item(u"n%1"_s.arg(i), 10 * (i + 1), Level::interrupt));
        assistant.notices().setInbox(inboxOf(items));
        NowList list(assistant, rig.clock, {}, {}, {});
        settle(list);
        const QStringList shown = drawn(list);
        // The ages grow with the index, so n0 is the newest item and comes third, right after the
        // two reminders.
        QCOMPARE(shown.size(), std::min(rows + 2, 5));
        QVERIFY(shown.at(0).startsWith(u"r-"_s));
        QVERIFY(shown.at(1).startsWith(u"r-"_s));
        QCOMPARE(shown.at(2), u"n-n0"_s);
        QCOMPARE(textOf(list, u"nowMore"_s), more);
    }

    void nothingWaitingKeepsTheFooter()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        // The callback holds a reference to this counter, so it is declared before the list and
        // outlives it.
        int seeAll = 0;
        NowList list(assistant, rig.clock, {}, [&] { ++seeAll; }, {});
        settle(list);
        QCOMPARE(textOf(list, u"nowEmpty"_s), u"Rien ne t’attend"_s);
        QVERIFY(drawn(list).isEmpty());
        auto* all = qobject_cast<QPushButton*>(find(list, u"seeAll"_s));
        QVERIFY(all);
        QCOMPARE(all->text(), u"Tout voir…"_s);
        QTest::mouseClick(all, Qt::LeftButton);
        QCOMPARE(seeAll, 1);
        auto* timer = qobject_cast<Pill*>(find(list, u"timerStart"_s));
        QVERIFY(timer);
        QCOMPARE(timer->text(), u"Minuteur"_s);
        QVERIFY(!timer->icon().isNull());
        QCOMPARE(timer->toolTip(), u"Démarrer un minuteur (nom et projet dans « Ma journée »)"_s);
    }

    void timerControlsAndHeaderClock()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        ExpandedView view(assistant, rig.defaults, rig.clock, {}, {});
        view.resize(480, 200);
        settle(view);
        QVERIFY(!find(view, u"headerClock"_s));
        QTest::mouseClick(find(view, u"timerStart"_s), Qt::LeftButton);
        QVERIFY(assistant.timer().tracker().session());
        // Moves the test clock by 65 s without waiting, so that the running session has a duration
        // to show.
        rig.advance(65000);
        settle(view);
        QCOMPARE(textOf(view, u"timerHold"_s), u"Pause"_s);
        QCOMPARE(textOf(view, u"timerStop"_s), u"Arrêter"_s);
        auto* clock = qobject_cast<QLabel*>(find(view, u"headerClock"_s));
        QVERIFY(clock);
        // The leading :: is needed: the local label named clock hides the formatting function of
        // the same name.
        QCOMPARE(clock->text(), ::clock(assistant.timer().elapsed()));
        QCOMPARE(clock->palette().color(QPalette::WindowText), NotchColors::violet);

        QTest::mouseClick(find(view, u"timerHold"_s), Qt::LeftButton);
        QVERIFY(assistant.timer().isHeld());
        settle(view);
        QCOMPARE(textOf(view, u"timerHold"_s), u"Reprendre"_s);
        // The label is the one found before the hold: the view recolours its header clock and
        // keeps the widget, otherwise this pointer would dangle.
        QCOMPARE(clock->palette().color(QPalette::WindowText), NotchColors::white(0.55));

        // Stopped while held, without resuming first: the session ends, the header clock
        // disappears and the start button returns.
        QTest::mouseClick(find(view, u"timerStop"_s), Qt::LeftButton);
        settle(view);
        QVERIFY(!assistant.timer().tracker().session());
        QVERIFY(!find(view, u"headerClock"_s));
        QVERIFY(find(view, u"timerStart"_s));
    }

    void doneCompletesThroughTheFile()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        QVERIFY(assistant.reminders().add(u"appeler"_s, start.addSecs(-60)));
        QVERIFY(assistant.reminders().add(u"écrire"_s, start.addSecs(-30)));
        NowList list(assistant, rig.clock, {}, {}, {});
        settle(list);
        // Each due reminder has fired: its line, then its notification's row.
        const auto reminderLines = [&] { return drawn(list).filter(QRegularExpression(u"^r-"_s)); };
        QCOMPARE(reminderLines().size(), 2);
        // Two reminder lines and two notification rows.
        QCOMPARE(drawn(list).size(), 4);

        // A reminders file that cannot be read: the row stays and the error says why.
        const QString file = rig.env.support() + u"/Tavio/reminders.json"_s;
        QVERIFY(rig.env.writeFile(file, "{ pas du json"));
        QTest::mouseClick(find(list, u"lineDone"_s), Qt::LeftButton);
        settle(list);
        QCOMPARE(drawn(list).size(), 4);
        QVERIFY(assistant.saveError());
        // Only the file name at the start of the message is fixed here. The file itself must keep
        // its unreadable content, since overwriting it would lose whatever could still be
        // recovered by hand.
        QVERIFY(assistant.saveError()->startsWith(u"reminders.json"_s));
        QVERIFY(rig.env.readFile(file) == "{ pas du json");

        // With the file gone, the next add starts a new one. The two earlier reminders went with
        // the old file, so a single reminder line is left.
        QVERIFY(QFile::remove(file));
        QVERIFY(assistant.reminders().add(u"appeler"_s, start.addSecs(-60)));
        settle(list);
        QCOMPARE(reminderLines().size(), 1);
        // Done: the reminder goes, and its notification is settled with it.
        QTest::mouseClick(find(list, u"lineDone"_s), Qt::LeftButton);
        settle(list);
        QVERIFY(reminderLines().isEmpty());
        // The two rows left belong to the reminders added first: they vanished with the deleted
        // file and were never completed, so their notifications were not settled.
        QCOMPARE(drawn(list).size(), 2);
        QVERIFY(!assistant.saveError());
    }

    void tabSurvivesANewView()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        // Taken now so that a second Defaults can read the same file. The rig's own object stays
        // alive meanwhile, so the choice must reach the disk without waiting for its destruction.
        const QString path = rig.defaults.path();
        {
            ExpandedView view(assistant, rig.defaults, rig.clock, {}, {});
            settle(view);
            QVERIFY(view.nowList());
            auto* tabNow = qobject_cast<QPushButton*>(find(view, u"tabNow"_s));
            QVERIFY(tabNow->isChecked());
            QTest::mouseClick(find(view, u"tabDay"_s), Qt::LeftButton);
            QVERIFY(view.showDay());
            // nowList() is null while the day tab is shown, so callers must test it before use.
            QVERIFY(!view.nowList());
            QVERIFY(!tabNow->isChecked());
        }
        // As after a restart: the file alone holds the choice.
        Defaults again(path);
        QCOMPARE(again.boolean(ExpandedView::dayShownKey), std::optional<bool>(true));
        ExpandedView view(assistant, again, rig.clock, {}, {});
        QVERIFY(view.showDay());
        QVERIFY(qobject_cast<QPushButton*>(find(view, u"tabDay"_s))->isChecked());
        QTest::mouseClick(find(view, u"tabNow"_s), Qt::LeftButton);
        QVERIFY(view.nowList());
        // Going back stores an explicit false; a removed key would give an empty optional and fail
        // here.
        QCOMPARE(again.boolean(ExpandedView::dayShownKey), std::optional<bool>(false));
    }

    void heightFollowsContentAndOverflowScrolls()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        ExpandedView view(assistant, rig.defaults, rig.clock, {}, {});
        view.resize(480, 300);
        settle(view);
        const double empty = assistant.notchHeight();
        QVERIFY(empty > 0);
        // What the view measures and what the assistant is told must agree, as the other heights
        // in this test are read from the assistant.
        QCOMPARE(view.measuredHeight(), empty);

        assistant.notices().setInbox(inboxOf({ item(u"a"_s, 10, Level::interrupt),
            item(u"b"_s, 20, Level::interrupt), item(u"c"_s, 30, Level::interrupt) }));
        settle(view);
        const double three = assistant.notchHeight();
        // The headline is drawn in white on the black notch, inside the view as a whole.
        {
            QImage shot(view.size(), QImage::Format_ARGB32);
            shot.fill(Qt::black);
            view.render(&shot);
            QWidget* headline = find(view, u"lineHeadline"_s);
            // The label's position is relative to its parent, so it is mapped into the view's
            // coordinates, which are those of the image.
            const QRect box(headline->mapTo(&view, QPoint()), headline->size());
            int brightest = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    brightest = std::max(brightest, qGray(shot.pixel(x, y)));
            // Grey runs from 0 to 255. Smoothed thin strokes may never reach full white, so the
            // threshold stays below it, while text left dark on black would fail.
            QVERIFY2(brightest > 160, qPrintable(QString::number(brightest)));
        }
        // Three rows take the place of the single "nothing waiting" line, so the net growth is two
        // rows, counted at 30 or more each.
        QVERIFY2(three >= empty + 2 * 30, qPrintable(u"%1 → %2"_s.arg(empty).arg(three)));

        assistant.setSaveError(u"sessions.json est illisible."_s);
        settle(view);
        QCOMPARE(textOf(view, u"saveError"_s), u"sessions.json est illisible."_s);
        QVERIFY(assistant.notchHeight() > three);

        // Content taller than the notch shows: the whole height is reported, the body scrolls
        // and the controls and the error stay reachable.
        auto* tall = new QWidget;
        tall->setFixedHeight(900);
        // Adding it to the layout gives the widget a parent, which then owns and deletes it.
        view.nowList()->layout()->addWidget(tall);
        settle(view);
        // Two heights are kept apart: the one reported covers all the content, over 900 here,
        // while the size hint stays within mostContentHeight and the body scrolls the difference.
        QVERIFY(assistant.notchHeight() > 900);
        auto* body = view.findChild<QScrollArea*>(u"expandedBody"_s);
        QVERIFY(body->height() < 620);
        QVERIFY(body->verticalScrollBar()->maximum() > 0);
        QVERIFY(view.sizeHint().height() <= int(NotchView::mostContentHeight));
        body->ensureWidgetVisible(tall);
        settle(view);
        QVERIFY(body->verticalScrollBar()->value() > 0);
        QVERIFY(find(view, u"saveError"_s));
    }
};

TAVIO_TEST(NowListTest)
#include "NowListTest.moc"
