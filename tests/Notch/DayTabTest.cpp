// The day tab's column over the real assistant: its children in order, the timer block running,
// held and idle, the project menu against the scripted runner, and the titles hint.
#include "DayTabRig.h"

#include "Notifications/Welcome.h"
#include "Tavio/Codes/MacCodes.h"
#include "Tavio/Launch/Pins.h"
#include "Tavio/Notch/DayModel.h"
#include "Tavio/Notch/DayTab.h"
#include "Tavio/Notch/ExpandedView.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/NotchView.h"
#include "Tavio/Summaries/Summaries.h"
#include "Tavio/Support/ElidedLabel.h"
#include "Tavio/Support/Pill.h"
#include "support/FakeCalendarSource.h"
#include "support/FakeOwnerAuth.h"
#include "support/FakePasteboard.h"
#include "support/FakeScreenGrabber.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Everything the tab's children stand on, beside the assistant's rig.
struct TabParts {
    // The four fakes come before the members built over them: C++ initialises members in
    // declaration order, so they exist when the constructor hands out references, and they are
    // destroyed after summaries, codes and day.
    FakeCalendarSource calendar;
    FakeOwnerAuth auth;
    FakePasteboard pasteboard;
    FakeScreenGrabber grabber;
    Summaries summaries;
    MacCodes codes;
    DayModel day;
    Pins pins;

    // Takes the rig's clock, defaults, hub and runner by reference, so the parts are declared
    // after the rig in a test and go before it. The runner is dereferenced here; the rig's
    // constructor has already made it.
    explicit TabParts(DayTabRig& rig)
        : summaries(
            rig.clock, rig.defaults, rig.hub, *rig.runner, calendar, rig.workspace, rig.beep())
        , codes(auth, rig.secrets, pasteboard, grabber, rig.defaults, rig.clock)
        , day(rig.hub, calendar, rig.defaults, rig.clock)
        , pins(PinnedLinks::standard())
    {
    }
    NowList::Models models()
    {
        return { &summaries.morning(), &summaries.money(), &summaries.dayEnd() };
    }
};

// The tab over the rig, with every child's services when the parts are given.
std::unique_ptr<DayTab> makeTab(DayTabRig& rig, TabParts* parts = nullptr)
{
    // rig.start() has to run first, as the assistant it makes is dereferenced below.
    DayTabServices services;
    services.workspace = &rig.workspace;
    services.hub = &rig.hub;
    services.runner = rig.runner.get();
    services.beep = rig.beep();
    // Stays empty without parts, and the codes, day, pins and pasteboard services then keep their
    // defaults; childrenInOrder relies on this for its second tab.
    NowList::Models models;
    if (parts) {
        models = parts->models();
        services.codes = &parts->codes;
        services.day = &parts->day;
        services.pins = &parts->pins;
        services.pasteboard = &parts->pasteboard;
    }
    auto tab = std::make_unique<DayTab>(*rig.assistant, rig.defaults, rig.clock, models, services);
    tab->resize(480, 400);
    tab->show();
    settle(*tab);
    return tab;
}

// The object names of a layout's widgets, in order.
QStringList names(QLayout& layout)
{
    // Hidden widgets are listed too, which lets a test tell a child that takes no room from one
    // that was not made. Layout items that hold no widget, such as spacers, are skipped.
    QStringList found;
    for (int i = 0; i < layout.count(); ++i)
        if (QWidget* widget = layout.itemAt(i)->widget())
            found.append(widget->objectName());
    return found;
}

QStringList shownNames(QLayout& layout)
{
    QStringList found;
    for (int i = 0; i < layout.count(); ++i)
        if (QWidget* widget = layout.itemAt(i)->widget(); widget && !widget->isHidden())
            found.append(widget->objectName());
    return found;
}

QLayout& timerBlock(DayTab& tab)
{
    return *tab.findChild<QWidget*>(u"timerBlock"_s)->layout();
}

QString textOf(const QWidget& view, const QString& name)
{
    // one() gives null for no match and for several, so "<absent>" stands for both. The marker
    // makes a comparison fail with a readable text where a null dereference would end the run.
    // Labels are tried before buttons.
    if (auto* label = one<QLabel>(view, name))
        return label->text();
    if (auto* button = one<QAbstractButton>(view, name))
        return button->text();
    return u"<absent>"_s;
}

QStringList menuEntries(QToolButton* button)
{
    // A disabled entry is put in brackets, so one comparison covers order, text and whether an
    // entry can be chosen: a disabled "Vide" would read "(Vide)".
    QStringList entries;
    for (QAction* action : button->menu()->actions())
        entries.append(action->isEnabled() ? action->text() : u"("_s + action->text() + u")"_s);
    return entries;
}

QByteArray projects(const QStringList& names)
{
    // Ids follow the position in the list: names "A" and "B" become p0 and p1. Names go in without
    // JSON escaping, so they must hold no quote or backslash.
    QByteArray list = "{\"projects\":[";
    for (qsizetype i = 0; i < names.size(); ++i)
        list += (i ? "," : "") + "{\"id\":\"p"_ba + QByteArray::number(i) + "\",\"name\":\""_ba
            + names.at(i).toUtf8() + "\"}";
    return list + "]}";
}

} // namespace

// Qt Test runs the private slots in turn, and a slot with a _data partner once for each row. The
// tests share no members: those that need a tab build their own rig, so none depends on what ran
// before.
class DayTabTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void childrenInOrder()
    {
        DayTabRig rig;
        rig.defaults.set(Welcome::sinceKey, double(rig.clock.now().toSecsSinceEpoch() - 3600));
        rig.start();
        TabParts parts(rig);
        // Morning and day end are published before the tab is built, money is not; that is the
        // difference between the two lists compared below, together with the titles hint.
        parts.summaries.morning().publish(Morning(rig.clock.now()));
        parts.summaries.dayEnd().publish(DayEnd(rig.clock.now()));
        // A standing reply rather than a queued one, because two tabs are built in this test and
        // both may load projects. projects({}) gives an empty list.
        rig.runnerServer.always(
            "GET", DayTabRig::projectsPath, HttpServer::Reply::json(200, projects({})));
        parts.pins.setLinks({ QuickLink { u"Hub"_s, u"https://hub.vun.fr/"_s, std::nullopt } });
        auto tab = makeTab(rig, &parts);
        QLayout& column = *tab->layout();
        QCOMPARE(names(column),
            (QStringList { u"welcomeCard"_s, u"morningCard"_s, u"moneyCard"_s, u"dayEndCard"_s,
                u"concentrationRow"_s, u"daySection"_s, u"remindersSection"_s, u"codesSection"_s,
                u"pinnedLinksRow"_s, u"timerBlock"_s, u"titlesHint"_s }));
        // No money alerts: that card takes no room. Titles can be read: no hint, the timer last.
        QCOMPARE(shownNames(column),
            (QStringList { u"welcomeCard"_s, u"morningCard"_s, u"dayEndCard"_s,
                u"concentrationRow"_s, u"daySection"_s, u"remindersSection"_s, u"codesSection"_s,
                u"pinnedLinksRow"_s, u"timerBlock"_s }));
        QCOMPARE(static_cast<QVBoxLayout&>(column).spacing(), DayTab::spacing);

        // Without the services they need, the cards and the codes are left out.
        auto bare = makeTab(rig);
        QCOMPARE(names(*bare->layout()),
            (QStringList { u"welcomeCard"_s, u"concentrationRow"_s, u"remindersSection"_s,
                u"timerBlock"_s, u"titlesHint"_s }));
    }

    void notchFitsTheWrappedWelcome()
    {
        DayTabRig rig;
        rig.defaults.set(Welcome::sinceKey, double(rig.clock.now().toSecsSinceEpoch() - 3600));
        rig.defaults.set(ExpandedView::dayShownKey, true);
        Assistant& assistant = rig.start();
        ExpandedView view(assistant, rig.defaults, rig.clock, {}, {});
        DayTabServices services;
        services.runner = rig.runner.get();
        view.setDayServices(services);
        view.resize(480, 700);
        view.show();
        settle(view);
        // settle() calls adjustSize(), which can change the 480 by 700 set above, so the size is
        // set again and the layout gets three more passes.
        view.resize(480, 700);
        settle(view);
        QVERIFY(view.dayTab());
        QVERIFY(one(*view.dayTab(), u"welcomeCard"_s));
        // The card's lines wrap at the notch's width: the whole tab is shown, nothing to scroll.
        QVERIFY(assistant.notchHeight() < NotchView::mostContentHeight);
        QCOMPARE(view.body()->verticalScrollBar()->maximum(), 0);
        // heightForWidth() is asked at the tab's real width, so the extra lines made by wrapping
        // count; a plain size hint could be lower.
        QVERIFY(view.body()->height() >= view.dayTab()->heightForWidth(view.dayTab()->width()));
    }

    void idleGroupAndLastSession()
    {
        DayTabRig rig(true);
        Assistant& assistant = rig.start();
        auto tab = makeTab(rig);
        QCOMPARE(names(timerBlock(*tab)),
            (QStringList { u"idleRow"_s, u"todayTimers"_s, u"hubSend"_s }));
        QCOMPARE(textOf(*tab, u"idleTitle"_s), u"Minuteur"_s);
        QCOMPARE(one<QLineEdit>(*tab, u"timerName"_s)->placeholderText(), u"Nom (facultatif)"_s);
        QCOMPARE(textOf(*tab, u"timerStart"_s), u"Démarrer"_s);

        QTest::mouseClick(one<Pill>(*tab, u"timerStart"_s), Qt::LeftButton);
        QVERIFY(assistant.timer().tracker().session());
        settle(*tab);
        // While a session runs, the running row alone.
        QCOMPARE(names(timerBlock(*tab)), QStringList { u"runningRow"_s });
        // findChild() also finds hidden widgets, so this checks that the idle widgets are gone,
        // not merely out of sight. settle() has run their deferred deletion by now.
        for (const QString& gone :
            { u"timerName"_s, u"projectMenu"_s, u"todayTimers"_s, u"lastSession"_s, u"hubSend"_s })
            QVERIFY2(!tab->findChild<QWidget*>(gone), qPrintable(gone));

        rig.front(u"Inkscape"_s);
        // 130 seconds make 2 whole minutes and 10 seconds; the captions below say 2 min, so the
        // rest is dropped.
        rig.run(130);
        QTest::mouseClick(one<Pill>(*tab, u"timerStop"_s), Qt::LeftButton);
        settle(*tab);
        QVERIFY(assistant.timer().last());
        QCOMPARE(names(timerBlock(*tab)),
            (QStringList { u"idleRow"_s, u"todayTimers"_s, u"lastSession"_s, u"hubSend"_s }));
        QCOMPARE(textOf(*tab, u"todayCaption"_s), u"AUJOURD’HUI · 2 min"_s);
        QCOMPARE(textOf(*tab, u"lastCaption"_s), u"DERNIÈRE SESSION · 2 min"_s);
        QTRY_VERIFY(one(*tab, u"hubBlock"_s));
    }

    void runningRowFollowsTheSession()
    {
        DayTabRig rig;
        Assistant& assistant = rig.start();
        auto tab = makeTab(rig);
        assistant.timer().toggle();
        settle(*tab);
        QCOMPARE(textOf(*tab, u"sessionLine"_s), u"MINUTEUR · LIBREOFFICE"_s);
        // The window's title without the application's name.
        auto* window = one<ElidedLabel>(*tab, u"windowLine"_s);
        QCOMPARE(window->text(), u"Rapport.odt"_s);
        // This pointer and the window line's are kept to the end of the test, so the row has to be
        // updated in place: rebuilding it on hold or resume would leave them dangling.
        auto* clock = one<QLabel>(*tab, u"runningClock"_s);
        QCOMPARE(clock->text(), u"0:00"_s);
        QCOMPARE(clock->palette().color(QPalette::WindowText), NotchColors::violet);
        QCOMPARE(textOf(*tab, u"timerHold"_s), u"Pause"_s);
        QCOMPARE(textOf(*tab, u"timerStop"_s), u"Arrêter"_s);

        // 3599 seconds are 59 minutes and 59 seconds, the last value in the m:ss form; one more
        // tick reaches 3600 and the hours appear.
        rig.run(3599);
        QCOMPARE(clock->text(), u"59:59"_s);
        rig.run(1);
        QCOMPARE(clock->text(), u"1:00:00"_s);

        QTest::mouseClick(one<Pill>(*tab, u"timerHold"_s), Qt::LeftButton);
        QVERIFY(assistant.timer().isHeld());
        QCOMPARE(textOf(*tab, u"sessionLine"_s), u"MINUTEUR · EN PAUSE"_s);
        QCOMPARE(clock->palette().color(QPalette::WindowText), NotchColors::white(0.55));
        QCOMPARE(textOf(*tab, u"timerHold"_s), u"Reprendre"_s);

        // Resumed in a window without a title: the application's name, in both lines.
        rig.windows.setWindows({});
        rig.front(u"Kate"_s);
        QTest::mouseClick(one<Pill>(*tab, u"timerHold"_s), Qt::LeftButton);
        QVERIFY(!assistant.timer().isHeld());
        rig.run(1);
        QCOMPARE(textOf(*tab, u"sessionLine"_s), u"MINUTEUR · KATE"_s);
        QCOMPARE(window->text(), u"Kate"_s);
        QCOMPARE(clock->palette().color(QPalette::WindowText), NotchColors::violet);
        QCOMPARE(textOf(*tab, u"timerHold"_s), u"Pause"_s);
    }

    void sessionLine_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("project");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("line");
        const std::optional<QString> none;
        // The first part is the name, else the project, else MINUTEUR; the second is EN PAUSE when
        // held, else the application. Both are in capitals, and the separator goes when there is
        // no second part.
        QTest::newRow("neither") << none << none << false << u"MINUTEUR · LIBREOFFICE"_s;
        QTest::newRow("project") << none << std::optional(u"Site Nova"_s) << false
                                 << u"SITE NOVA · LIBREOFFICE"_s;
        QTest::newRow("name wins") << std::optional(u"Relecture"_s) << std::optional(u"Site Nova"_s)
                                   << false << u"RELECTURE · LIBREOFFICE"_s;
        QTest::newRow("held") << std::optional(u"Relecture"_s) << none << true
                              << u"RELECTURE · EN PAUSE"_s;
        QTest::newRow("no application")
            << std::optional(u"Relecture"_s) << none << false << u"RELECTURE"_s;
    }
    void sessionLine()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, project);
        QFETCH(bool, held);
        QFETCH(QString, line);
        // The application is not a column: it is chosen by the row's tag, so renaming that row
        // without changing this string would run it with LibreOffice.
        const QString app
            = QTest::currentDataTag() == "no application"_ba ? QString() : u"LibreOffice"_s;
        QCOMPARE(DayTab::sessionLine(name, project, held, app), line);
    }

    void returnStartsAndStopBringsTheRowBack()
    {
        DayTabRig rig;
        rig.runnerServer.always(
            "GET", DayTabRig::projectsPath, HttpServer::Reply::json(200, projects({ u"Site"_s })));
        Assistant& assistant = rig.start();
        auto tab = makeTab(rig);
        QTRY_COMPARE(assistant.timer().ruddoProjects().size(), 1);
        QCOMPARE(tab->projectLoads(), 1);
        assistant.timer().setTimerProject(assistant.timer().ruddoProjects().first());

        auto* name = one<QLineEdit>(*tab, u"timerName"_s);
        QTest::keyClicks(name, u"Relecture"_s);
        QCOMPARE(assistant.timer().timerName(), u"Relecture"_s);
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(assistant.timer().tracker().session());
        QCOMPARE(assistant.timer().tracker().session()->name, std::optional(u"Relecture"_s));
        settle(*tab);
        // A project is chosen as well, so this also shows the name taking precedence in a live
        // row.
        QCOMPARE(textOf(*tab, u"sessionLine"_s), u"RELECTURE · LIBREOFFICE"_s);

        rig.run(5);
        QTest::mouseClick(one<Pill>(*tab, u"timerStop"_s), Qt::LeftButton);
        // The idle row was removed while the session ran, so the name pointer is no longer valid
        // and the field is looked up again below.
        settle(*tab);
        QVERIFY(!assistant.timer().tracker().session());
        // The row is back, its name empty, the project kept, the list loaded again.
        QCOMPARE(one<QLineEdit>(*tab, u"timerName"_s)->text(), QString());
        QCOMPARE(textOf(*tab, u"projectMenu"_s), u"Site"_s);
        QTRY_COMPARE(rig.runnerServer.requestCount(), 2);
        QCOMPARE(tab->projectLoads(), 2);
    }

    void projectMenuFollowsTheRunner()
    {
        DayTabRig rig;
        // Queued replies are used in order: the first load gets two projects, the second, after a
        // session, gets the 500 below.
        rig.runnerServer.enqueue("GET", DayTabRig::projectsPath,
            HttpServer::Reply::json(200, projects({ u"Site Nova"_s, u"atelier"_s })));
        rig.runnerServer.enqueue(
            "GET", DayTabRig::projectsPath, HttpServer::Reply::text(500, u"panne"_s));
        Assistant& assistant = rig.start();
        auto tab = makeTab(rig);
        auto* menu = one<QToolButton>(*tab, u"projectMenu"_s);
        QCOMPARE(menu->toolTip(),
            u"Lié à un projet Ruddo, le temps compte dans Quennel (Coût par projet)."_s);
        QTRY_COMPARE(assistant.timer().ruddoProjects().size(), 2);
        QCOMPARE(menu->text(), u"Sans projet"_s);
        // The runner's natural order of names, verbatim.
        QCOMPARE(
            menuEntries(menu), (QStringList { u"Sans projet"_s, u"atelier"_s, u"Site Nova"_s }));
        // Entry 0 is the no-project choice, so index 2 is Site Nova, after atelier; sorted by
        // character codes the capital S would come first. Its id is still p0, because ids follow
        // the reply and not the menu.
        menu->menu()->actions().at(2)->trigger();
        QCOMPARE(assistant.timer().timerProject(),
            std::optional(WorkTimer::Project { u"p0"_s, u"Site Nova"_s }));
        QCOMPARE(menu->text(), u"Site Nova"_s);

        // A session later the runner fails: the list empties, the choice stays.
        assistant.timer().toggle();
        settle(*tab);
        assistant.timer().toggle();
        settle(*tab);
        QTRY_VERIFY(assistant.timer().ruddoProjects().isEmpty());
        menu = one<QToolButton>(*tab, u"projectMenu"_s);
        QCOMPARE(menuEntries(menu), (QStringList { u"Sans projet"_s, u"(Ruddo ne répond pas)"_s }));
        QCOMPARE(menu->text(), u"Site Nova"_s);
        QCOMPARE(assistant.timer().timerProject()->id, u"p0"_s);
        menu->menu()->actions().at(0)->trigger();
        QVERIFY(!assistant.timer().timerProject());
        QCOMPARE(menu->text(), u"Sans projet"_s);
    }

    void loadDroppedWhenTheRowHides()
    {
        DayTabRig rig;
        // The reply is held for 300 ms, long enough for the tab to be hidden while it is pending.
        rig.runnerServer.always("GET", DayTabRig::projectsPath,
            HttpServer::Reply::json(200, projects({ u"Site"_s })).delayed(300));
        Assistant& assistant = rig.start();
        const QList<WorkTimer::Project> before { { u"x"_s, u"Ancien"_s } };
        // A recognisable list is put in first: if the dropped load published anything, even an
        // empty list, the comparison after the wait would fail.
        assistant.timer().setRuddoProjects(before);
        auto tab = makeTab(rig);
        // Hiding must come after the request has reached the server, or there would be no load in
        // flight to drop.
        QTRY_COMPARE(rig.runnerServer.requestCount(), 1);
        tab->hide();
        // Twice the reply's delay, so a load that was still listening would have published by
        // then.
        QTest::qWait(600);
        QCOMPARE(assistant.timer().ruddoProjects(), before);

        // Shown again, the new load publishes.
        tab->show();
        QTRY_COMPARE(assistant.timer().ruddoProjects(),
            (QList<WorkTimer::Project> { { u"p0"_s, u"Site"_s } }));
        QCOMPARE(tab->projectLoads(), 2);
    }

    void titlesHintUntilTrusted()
    {
        DayTabRig rig;
        rig.workspace.setCanReadTitles(false);
        Assistant& assistant = rig.start();
        auto tab = makeTab(rig);
        QVERIFY(!assistant.timer().canReadTitles());
        QWidget* hint = one(*tab, u"titlesHint"_s);
        QVERIFY(hint);
        QCOMPARE(textOf(*hint, u"titlesHintText"_s),
            u"Pour noter les titres d'onglets et de fichiers, autorise Tavio dans Accessibilité."_s);
        // Without the permission the click leaves the hint up; the second click, after it is
        // granted, takes it away.
        QTest::mouseClick(one<Pill>(*hint, u"titlesAllow"_s), Qt::LeftButton);
        QVERIFY(!hint->isHidden());
        rig.workspace.setCanReadTitles(true);
        QTest::mouseClick(one<Pill>(*hint, u"titlesAllow"_s), Qt::LeftButton);
        QVERIFY(assistant.timer().canReadTitles());
        // No settle() before this: the hint is hidden within the click, and it is hidden rather
        // than deleted, so the pointer stays good.
        QVERIFY(hint->isHidden());
        QCOMPARE(shownNames(*tab->layout()).last(), u"timerBlock"_s);
    }
};

TAVIO_TEST(DayTabTest)
#include "DayTabTest.moc"
