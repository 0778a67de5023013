// Today's sessions, the last session's breakdown and the blocks waiting for the hub, over
// sessions made by hand and the real assistant's blocks and targets from a scripted hub.
#include "DayTabRig.h"

#include "Tavio/Notch/HubSendView.h"
#include "Tavio/Notch/LastSessionView.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/TodayTimersView.h"
#include "Tavio/Notch/TotalsColumn.h"
#include "Tavio/Support/ElidedLabel.h"
#include "Tavio/Support/Pill.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Start of the hand-made sessions, fixed in UTC. Seven hours later is expected to read 16:00,
// which holds only where the view shows the hour in UTC.
const QDateTime nine = QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC);

// A closed session of one segment per (app, title, seconds), back to back from its start.
Session session(const QDateTime& start, const QList<std::tuple<QString, QString, int>>& parts,
    std::optional<QString> name = {}, std::optional<QString> projectID = {},
    std::optional<QString> projectName = {})
{
    // Name and project are optional and independent, so a test can build a session with either,
    // both or neither.
    Session made(start, name, projectID, projectName);
    QDateTime at = start;
    for (const auto& [app, title, seconds] : parts) {
        // An empty title becomes no title at all, which lets callers write {} for an application
        // without one.
        made.segments.append(Segment { app, title.isEmpty() ? std::nullopt : std::optional(title),
            std::nullopt, at, at.addSecs(seconds) });
        // Each segment starts where the one before ended, so the session lasts exactly the sum of
        // its parts.
        at = at.addSecs(seconds);
    }
    // Setting the end is what closes the session. With no parts it would equal the start.
    made.end = at;
    return made;
}

// Callers compare the whole list, so a missing, extra or misplaced label fails as surely as a
// wrong text. A label cut on screen still gives its full text here.
QStringList texts(const QWidget& view, const QString& name)
{
    QStringList found;
    for (QLabel* label : shown<QLabel>(view, name))
        found.append(label->text());
    return found;
}

// The button must have a menu. Separators are written as a dash so that their place is checked
// along with the entries.
QStringList menuEntries(QToolButton* button)
{
    QStringList entries;
    for (QAction* action : button->menu()->actions())
        entries.append(action->isSeparator() ? u"—"_s : action->text());
    return entries;
}

// Triggers the entry without opening the menu, so no popup has to be handled. The text must match
// exactly.
void choose(QToolButton* button, const QString& entry)
{
    for (QAction* action : button->menu()->actions())
        if (action->text() == entry) {
            action->trigger();
            // Leaves at once, because the triggered action may rebuild the rows and with them this
            // button and its menu.
            return;
        }
    // QFAIL by default returns from this helper only; the calling test goes on, already marked as
    // failed.
    QFAIL(qPrintable(u"no entry "_s + entry));
}

} // namespace

// Two kinds of test share this class: views given hand-made sessions or blocks, and HubSendView
// over the assistant of a DayTabRig. Widgets are found by object name, such as todayRow or
// hubTarget, so renaming one in a view breaks its test here.
class TimerViewsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void todayListsSixAndTotalsAll()
    {
        QList<Session> sessions;
        // Newest first, ten minutes each.
        for (int i = 7; i >= 0; --i)
            sessions.append(
                session(nine.addSecs(i * 3600), { { u"Kate"_s, {}, 600 } }, u"S%1"_s.arg(i)));
        TodayTimersView view(sessions);
        settle(view);
        // The caption counts all eight sessions, 8 × 10 = 80 minutes, and not just those that get
        // a row.
        QCOMPARE(texts(view, u"todayCaption"_s), QStringList { u"AUJOURD’HUI · 1 h 20"_s });
        const QList<QWidget*> rows = shown(view, u"todayRow"_s);
        QCOMPARE(rows.size(), TodayTimersView::shownRows);
        QCOMPARE(rows.first()->property("start").toDateTime(), nine.addSecs(7 * 3600));
        // The rows run from S7 down to S2; S1 and S0 are the two left out.
        QCOMPARE(texts(view, u"todayTitle"_s).last(), u"S2"_s);
        QCOMPARE(texts(view, u"todayStart"_s).first(), u"16:00"_s);
        QCOMPARE(texts(view, u"todayTime"_s).first(), u"10 min"_s);

        TodayTimersView none({});
        QVERIFY(none.isHidden());
    }

    void todayRowTitlesAndMarks_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("projectID");
        QTest::addColumn<std::optional<QString>>("projectName");
        // Three states: empty when nothing has been sent, true when the hub took the time, false
        // when it refused it.
        QTest::addColumn<std::optional<bool>>("sent");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("symbol");
        const std::optional<QString> none;
        QTest::newRow("name and project, not sent")
            << std::optional(u"Relecture"_s) << std::optional(u"p1"_s) << std::optional(u"Site"_s)
            << std::optional<bool>() << u"Relecture"_s << u"Site"_s << u"clock.arrow.circlepath"_s;
        // Without a session name the project's name moves up to the title, and no separate project
        // label is expected.
        QTest::newRow("project only, received")
            << none << std::optional(u"p1"_s) << std::optional(u"Site"_s) << std::optional(true)
            << u"Site"_s << QString() << u"checkmark.circle"_s;
        // A refusal shows the same clock as a session never sent: in both cases the time has not
        // been received.
        QTest::newRow("project only, refused")
            << none << std::optional(u"p1"_s) << std::optional(u"Site"_s) << std::optional(false)
            << u"Site"_s << QString() << u"clock.arrow.circlepath"_s;
        // With neither name nor project the title falls back to a fixed word. The mark goes too,
        // since it depends on the project.
        QTest::newRow("neither") << none << none << none << std::optional<bool>() << u"Minuteur"_s
                                 << QString() << QString();
        QTest::newRow("name only")
            << std::optional(u"Relecture"_s) << none << none << std::optional<bool>()
            << u"Relecture"_s << QString() << QString();
    }
    void todayRowTitlesAndMarks()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, projectID);
        QFETCH(std::optional<QString>, projectName);
        QFETCH(std::optional<bool>, sent);
        QFETCH(QString, title);
        QFETCH(QString, project);
        QFETCH(QString, symbol);
        Session made = session(nine, { { u"Kate"_s, {}, 300 } }, name, projectID, projectName);
        // Set afterwards because session() takes no sent state.
        made.sentToRuddo = sent;
        TodayTimersView view({ made });
        settle(view);
        QCOMPARE(texts(view, u"todayTitle"_s), QStringList { title });
        // A session without a project label must have none at all; an empty label would give a
        // list of one empty text and fail.
        QCOMPARE(texts(view, u"todayProject"_s),
            project.isEmpty() ? QStringList() : QStringList { project });
        // The mark is looked up only for a session with a project, which matches the table: the
        // rows without a projectID leave the symbol empty.
        QLabel* mark = made.projectID ? one<QLabel>(view, u"todayStatus"_s) : nullptr;
        QCOMPARE(shown(view, u"todayStatus"_s).size(), symbol.isEmpty() ? 0 : 1);
        // Rows without a mark end here, as everything below reads it.
        if (symbol.isEmpty())
            return;
        QVERIFY(mark);
        QCOMPARE(mark->property("symbol").toString(), symbol);
        // The symbol property is only a name; this makes sure a picture was really set for it.
        QVERIFY(!mark->pixmap().isNull());
        // The expected tooltip and accessible name follow from the symbol, so the unsent and
        // refused rows share the same texts.
        const bool received = symbol == u"checkmark.circle"_s;
        QCOMPARE(mark->toolTip(),
            received ? u"Temps reçu par Ruddo"_s
                     : u"Sur ton ordinateur : part vers Ruddo dès qu’il répond"_s);
        QCOMPARE(mark->accessibleName(),
            received ? u"Reçu par Ruddo"_s : u"Pas encore envoyé à Ruddo"_s);
    }

    void shortSessionShowsThreeEmptyColumns()
    {
        // Fifty seconds is under a minute: the total reads 0 min, and each of the three columns
        // shows its placeholder instead of a row.
        LastSessionView view(session(nine, { { u"Firefox"_s, u"Docs"_s, 50 } }), {});
        settle(view);
        QCOMPARE(texts(view, u"lastCaption"_s), QStringList { u"DERNIÈRE SESSION · 0 min"_s });
        QCOMPARE(texts(view, u"totalsTitle"_s),
            (QStringList { u"Par catégorie"_s, u"Par thème"_s, u"Pages et fichiers"_s }));
        QCOMPARE(texts(view, u"totalsEmpty"_s), QStringList(3, u"Moins d'une minute"_s));
        QVERIFY(shown(view, u"totalsRow"_s).isEmpty());
    }

    void pagesKeepTheFourLongest()
    {
        QList<std::tuple<QString, QString, int>> pages;
        // Nine pages of 2 to 10 minutes, shortest first.
        for (int i = 1; i <= 9; ++i)
            pages.append({ u"Firefox"_s, u"Page %1"_s.arg(i), 60 + i * 60 });
        // The pages last 60 + i × 60 seconds, from 120 for page 1 to 600 for page 9. Shortest
        // first, they oblige the view to sort before it keeps four.
        LastSessionView view(session(nine, pages), {});
        view.resize(480, 300);
        settle(view);
        const QList<TotalsColumn*> columns = shown<TotalsColumn>(view, u"totalsColumn"_s);
        QCOMPARE(columns.size(), 3);
        // Index 2 is the pages column and index 1 the themes, in the order of the titles checked
        // in the test above.
        QCOMPARE(texts(*columns.at(2), u"totalsLabel"_s),
            (QStringList { u"Page 9 · Firefox"_s, u"Page 8 · Firefox"_s, u"Page 7 · Firefox"_s,
                u"Page 6 · Firefox"_s }));
        QCOMPARE(texts(*columns.at(2), u"totalsTime"_s).first(), u"10 min"_s);
        // No page has a theme, so all nine fall into a single row.
        QCOMPARE(texts(*columns.at(1), u"totalsLabel"_s), QStringList { u"Sans thème"_s });
        // The caption adds up all nine pages, 2 + 3 + … + 10 = 54 minutes, while the four shown
        // make only 34.
        QCOMPARE(texts(view, u"lastCaption"_s), QStringList { u"DERNIÈRE SESSION · 54 min"_s });
    }

    void longLabelIsCutInTheMiddle()
    {
        const QString name = u"Un titre de page vraiment très long qui ne tient pas · Firefox"_s;
        TotalsColumn column(u"Pages et fichiers"_s, { Block { name, 600 } });
        column.resize(180, 60);
        settle(column);
        // Puts the width back to 180 in case settling changed it, and keeps the height the layout
        // chose.
        column.resize(180, column.height());
        // grab() renders the column, so the label is laid out and painted at its final width
        // before its drawn text is read.
        column.grab();
        auto* label = one<ElidedLabel>(column, u"totalsLabel"_s);
        QVERIFY(label);
        // text() keeps the whole name; only shownText() carries the cut.
        QCOMPARE(label->text(), name);
        const QString drawn = label->shownText();
        // A cut in the middle keeps both the start of the title and the end of the application's
        // name, which a cut at the end would lose.
        QVERIFY2(drawn.contains(u'…') && drawn.startsWith(u"Un"_s) && drawn.endsWith(u"fox"_s),
            qPrintable(drawn));
        QCOMPARE(texts(column, u"totalsTime"_s), QStringList { u"10 min"_s });
    }

    void targetTitle_data()
    {
        QTest::addColumn<std::optional<qint64>>("mission");
        QTest::addColumn<std::optional<qint64>>("step");
        QTest::addColumn<QString>("title");
        QTest::newRow("no mission")
            << std::optional<qint64>() << std::optional<qint64>() << u"Choisir…"_s;
        QTest::newRow("mission, no step")
            << std::optional<qint64>(7) << std::optional<qint64>() << u"Site"_s;
        QTest::newRow("step") << std::optional<qint64>(7) << std::optional<qint64>(31)
                              << u"Maquettes"_s;
        // An unknown step does not fall back to its mission's target: the title is "Mission 7"
        // although mission 7 is known as Site.
        QTest::newRow("unknown step")
            << std::optional<qint64>(7) << std::optional<qint64>(99) << u"Mission 7"_s;
        QTest::newRow("unknown mission")
            << std::optional<qint64>(42) << std::optional<qint64>() << u"Mission 42"_s;
    }
    void targetTitle()
    {
        QFETCH(std::optional<qint64>, mission);
        QFETCH(std::optional<qint64>, step);
        QFETCH(QString, title);
        // The step comes first, so a mission without a step must not match it.
        const QList<WorkTarget> targets { { 7, 31, u"Maquettes"_s, u"Site"_s },
            { 7, std::nullopt, u"Site"_s, u"Nova"_s } };
        WorkBlock block;
        block.missionID = mission;
        block.stepID = step;
        // A target matches only when mission and step are both equal. For mission 7 without a
        // step, Maquettes is passed over because it has step 31, and Site is returned.
        QCOMPARE(HubSendView::title(block, targets), title);
    }

    void withoutHubOnlyTheConnectButton()
    {
        DayTabRig rig;
        Assistant& assistant = rig.start();
        rig.workIn({ u"Inkscape"_s, u"Firefox"_s });
        // Two blocks are waiting, so the missing rows below come from the missing connection and
        // not from a lack of work.
        QCOMPARE(assistant.timer().blocks().size(), 2);
        QVERIFY(!assistant.connections().hubConnected());
        // Handed to the view by address, so it is declared first and outlives it.
        FakeOnboarding onboarding;
        HubSendView view(assistant, &onboarding, rig.beep());
        settle(view);
        QVERIFY(!view.isHidden());
        QVERIFY(shown(view, u"hubBlock"_s).isEmpty());
        QVERIFY(shown(view, u"hubSendButton"_s).isEmpty());
        auto* hub = one<Pill>(view, u"hubConnect"_s);
        QVERIFY(hub);
        QCOMPARE(hub->text(), u"Connecter Orbeline pour envoyer ce temps"_s);
        QVERIFY(!hub->fill());
        QTest::mouseClick(hub, Qt::LeftButton);
        QCOMPARE(onboarding.shown, 1);

        // Until the first-run window exists, the button beeps.
        HubSendView alone(assistant, nullptr, rig.beep());
        settle(alone);
        QTest::mouseClick(one<Pill>(alone, u"hubConnect"_s), Qt::LeftButton);
        // The count covers both views: the click on the first one opened the onboarding without a
        // beep.
        QCOMPARE(rig.beeps, 1);
    }

    void targetsDriveTheSendButton()
    {
        DayTabRig rig(true);
        // Scripted before start(), so that the assistant's first request already finds its answer.
        rig.hubServer.always(
            "GET", DayTabRig::homePath, HttpServer::Reply::json(200, DayTabRig::workHome()));
        Assistant& assistant = rig.start();
        rig.workIn({ u"Inkscape"_s, u"Firefox"_s });
        // The targets arrive over HTTP, so the test waits for them; the menus checked below are
        // filled from this list.
        QTRY_COMPARE(assistant.timer().targets().size(), 3);
        QCOMPARE(assistant.timer().blocks().size(), 2);
        // Neither block's theme matches a target: nothing is suggested.
        QVERIFY(!assistant.timer().blocks().at(0).missionID
            && !assistant.timer().blocks().at(1).missionID);

        HubSendView view(assistant, nullptr, rig.beep());
        settle(view);
        // Looked up afresh at each use, since a choice may replace the rows and leave an older
        // pointer dangling.
        const auto menus = [&] { return shown<QToolButton>(view, u"hubTarget"_s); };
        const auto send = [&] { return one<Pill>(view, u"hubSendButton"_s); };
        QCOMPARE(menus().size(), 2);
        QCOMPARE(texts(view, u"hubBlockName"_s), (QStringList { u"Inkscape"_s, u"Firefox"_s }));
        QCOMPARE(texts(view, u"hubBlockTime"_s), (QStringList { u"2 min"_s, u"2 min"_s }));
        QCOMPARE(menus().at(0)->text(), u"Choisir…"_s);
        // Menu entries add the parent after the title, as in "Maquettes · Site", while the button
        // shows the title alone once chosen. Audit has no parent to add.
        QCOMPARE(menuEntries(menus().at(0)),
            (QStringList { u"Ne pas envoyer"_s, u"—"_s, u"Maquettes · Site"_s, u"Site · Nova"_s,
                u"Audit"_s }));
        // Only blocks with a target count: four minutes are waiting, yet the button offers 0 and
        // stays disabled.
        QCOMPARE(send()->text(), u"Envoyer 0 min à Orbeline"_s);
        QVERIFY(!send()->fill());
        QVERIFY(!send()->isEnabled());

        // The second row books the second block alone.
        choose(menus().at(1), u"Audit"_s);
        settle(view);
        // The choice must reach the block at the same index as the row; the first block is checked
        // to be still free.
        QCOMPARE(assistant.timer().blocks().at(1).missionID, std::optional<qint64>(8));
        QVERIFY(!assistant.timer().blocks().at(0).missionID);
        QCOMPARE(menus().at(0)->text(), u"Choisir…"_s);
        QCOMPARE(menus().at(1)->text(), u"Audit"_s);
        QCOMPARE(send()->text(), u"Envoyer 2 min à Orbeline"_s);
        QVERIFY(send()->fill() == NotchColors::amber);
        QVERIFY(send()->isEnabled());

        // Both rows of one mission, one on its step: each keeps its own target.
        choose(menus().at(0), u"Maquettes · Site"_s);
        // The view has to settle between two choices, so that the next menu is taken from the
        // current rows.
        settle(view);
        choose(menus().at(1), u"Site · Nova"_s);
        settle(view);
        QCOMPARE(menus().at(0)->text(), u"Maquettes"_s);
        QCOMPARE(menus().at(1)->text(), u"Site"_s);
        // Both blocks belong to mission 7 and only the step tells them apart: 31 for the first,
        // none for the second.
        QCOMPARE(assistant.timer().blocks().at(0).stepID, std::optional<qint64>(31));
        QCOMPARE(assistant.timer().blocks().at(1).stepID, std::optional<qint64>());
        QCOMPARE(send()->text(), u"Envoyer 4 min à Orbeline"_s);

        // This entry clears the block's target, so the total drops back from 4 to 0 minutes.
        choose(menus().at(0), u"Ne pas envoyer"_s);
        settle(view);
        choose(menus().at(1), u"Ne pas envoyer"_s);
        settle(view);
        QCOMPARE(send()->text(), u"Envoyer 0 min à Orbeline"_s);
        QVERIFY(!send()->isEnabled());

        // A mission the hub no longer offers keeps its number.
        assistant.timer().assign(0, WorkTarget { 99, std::nullopt, u"Ancienne"_s, std::nullopt });
        settle(view);
        // The title "Ancienne" given to assign() does not appear: titles are looked up among the
        // hub's current targets, and 99 is not one of them.
        QCOMPARE(menus().at(0)->text(), u"Mission 99"_s);
    }

    void sendingThenStatusAlone()
    {
        DayTabRig rig(true);
        rig.hubServer.always(
            "GET", DayTabRig::homePath, HttpServer::Reply::json(200, DayTabRig::workHome()));
        Assistant& assistant = rig.start();
        rig.workIn({ u"Inkscape"_s });
        QTRY_COMPARE(assistant.timer().targets().size(), 3);
        // Without a target the send button would be disabled and the click below would do nothing.
        assistant.timer().assign(0, assistant.timer().targets().at(2));
        // The delay holds the request open for 300 ms, so that the sending state can be checked
        // before the reply ends it.
        rig.hubServer.enqueue(HttpServer::Reply::json(201, QByteArray("{}")).delayed(300));
        HubSendView view(assistant, nullptr, rig.beep());
        settle(view);
        QTest::mouseClick(one<Pill>(view, u"hubSendButton"_s), Qt::LeftButton);
        settle(view);
        QVERIFY(assistant.timer().sending());
        QCOMPARE(one<Pill>(view, u"hubSendButton"_s)->text(), u"Envoi…"_s);
        // Disabled while sending, so a second click cannot send the same blocks twice.
        QVERIFY(!one<Pill>(view, u"hubSendButton"_s)->isEnabled());
        QTRY_VERIFY(!assistant.timer().sending());
        settle(view);
        // The status must be set here, as the last check dereferences it.
        QVERIFY(assistant.timer().hubStatus());

        // Once the blocks are gone, the status stays alone.
        rig.assistant->timer().toggle();
        // A short run between two toggles of the timer, which leaves no block behind, as checked
        // below.
        rig.run(10);
        rig.assistant->timer().toggle();
        settle(view);
        QVERIFY(assistant.timer().blocks().isEmpty());
        // The view must stay visible for the status even though it has no row and no button left.
        QVERIFY(!view.isHidden());
        QVERIFY(shown(view, u"hubSendButton"_s).isEmpty());
        QVERIFY(shown(view, u"hubConnect"_s).isEmpty());
        // Compared with the timer's own status, so a change of its wording does not break this
        // test.
        QCOMPARE(texts(view, u"hubStatus"_s), QStringList { *assistant.timer().hubStatus() });
    }
};

TAVIO_TEST(TimerViewsTest)
#include "TimerViewsTest.moc"
