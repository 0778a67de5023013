// The day section over the day model and the real assistant: header, loading, the rows' times
// and links, the answer rows, the servers row and the button that pairs the hub again. Then the
// servers line alone, and the family buttons' opening.
#include "DayRig.h"

#include "Family/OrbelineErrors.h"
#include "Launch/RecentRefs.h"
#include "Notifications/Inbox.h"
#include "Notifications/SourcesConfig.h"
#include "Tavio/Launch/Family.h"
#include "Tavio/Notch/DaySection.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/ServersLine.h"
#include "Tavio/Summaries/MoneyModel.h"
#include "Tavio/Support/OnboardingOpener.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace DayTesting;
using Reply = HttpServer::Reply;
using Access = CalendarSource::Access;

namespace {

// Stands in for the pairing window: it only counts the requests to show it.
struct CountingOnboarding final : OnboardingOpener {
    void show() override { ++shown; }
    int shown = 0;
};

// The identifier is derived from the title, so alerts meant to be distinct need different titles.
// The 11:00 date falls one hour before the rig's noon, on the same day.
TavioNotification alert(const QString& title, std::optional<QUrl> url = std::nullopt)
{
    TavioNotification made { u"ntfy:%1"_s.arg(title), u"ops"_s, std::nullopt, title, u"Corps"_s,
        Level::interrupt, std::move(url), at(11) };
    made.tags = QStringList { u"ev:vps.alert"_s };
    return made;
}

// The section over a day rig, with the money lines on a model of their own.
struct SectionRig {
    DayRig day;
    MoneyModel money { day.base.clock, day.base.defaults, day.base.hub };
    CountingOnboarding onboarding;
    int beeps = 0;
    // Kept last so that it is destroyed first, before the models and the onboarding double it was
    // given.
    std::unique_ptr<DaySection> section;

    // Files read by the assistant are written before.
    void make(bool withOnboarding = true)
    {
        // Has to run before the section is built, since the assistant is dereferenced just below.
        day.base.make();
        // This callback and the section's own raise the same counter, so beeps does not tell which
        // one fired. Both capture the rig's address, so it must stay in place after make().
        MoneyServices moneyServices { day.base.workspace, day.base.clock, day.base.hub, money,
            [this] { ++beeps; }, day.base.env.home() };
        // Without onboarding the section receives a null opener, the case in which its pairing
        // button beeps.
        section = std::make_unique<DaySection>(*day.base.assistant, day.model,
            DaySectionServices { day.base.workspace, day.base.clock, moneyServices,
                withOnboarding ? &onboarding : nullptr, [this] { ++beeps; } });
        section->resize(360, 600);
    }
    // Shows the section, which refreshes the model, and waits for the refresh to end.
    bool showSettled()
    {
        section->show();
        if (!day.settled())
            return false;
        settle();
        return true;
    }
    // Handling events and laying out widgets can post further events, hence several passes. The
    // grab forces layout and painting without relying on the window system to ask for them.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            section->grab();
        }
    }
    // Children are matched by exact object name, hidden ones included, then filtered.
    // isVisibleTo() takes the section as the reference, so a widget inside a hidden container is
    // left out, whether or not the section itself is on screen.
    template<class W = QWidget> QList<W*> visible(const QString& name) const
    {
        QList<W*> shown;
        for (W* widget : section->findChildren<W*>(name))
            if (widget->isVisibleTo(section.get()))
                shown.append(widget);
        return shown;
    }
    // Returns the first match only, and an empty string both for no label and for a blank one.
    // Checks that a row is absent therefore use visible().
    QString text(const QString& name) const
    {
        const QList<QLabel*> labels = visible<QLabel>(name);
        return labels.isEmpty() ? QString() : labels.first()->text();
    }
};

QColor colorOf(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace

// Widgets are looked up by object name. Renaming one in the section breaks the checks that expect
// it, but those that expect an empty list would go on passing, so rename it here too.
class DaySectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerCountsTheItems()
    {
        SectionRig rig;
        rig.day.calendar.setEvents({ calendarEvent(u"Un"_s, 13), calendarEvent(u"Deux"_s, 14),
            calendarEvent(u"Trois"_s, 15) });
        rig.make();
        QVERIFY(rig.showSettled());
        QCOMPARE(rig.text(u"dayTitle"_s), u"MA JOURNÉE · 3"_s);
        QVERIFY(rig.visible(u"dayEmpty"_s).isEmpty());
        QCOMPARE(rig.visible(u"dayRow"_s).size(), 3);
        // The rig was never connected, which is why the hub's note is the one on show.
        QCOMPARE(rig.text(u"dayNote"_s), DayModel::hubNote);
        // No missed call, nothing waiting, no monitoring: no such rows.
        QVERIFY(rig.visible(u"dayCalls"_s).isEmpty());
        QVERIFY(rig.visible(u"dayWaiting"_s).isEmpty());
        QVERIFY(rig.visible(u"dayServers"_s).isEmpty());
        QVERIFY(rig.visible(u"dayReconnect"_s).isEmpty());
    }

    void emptyOnceLoaded()
    {
        SectionRig rig;
        rig.day.connect();
        // Keeps the calendar from adding events or a note of its own, so the day ends up really
        // empty.
        rig.day.calendar.setAccess(Access::notDetermined);
        // The delay leaves time to look at the section while it loads; the 404 then ends the
        // refresh with no item.
        rig.day.hubServer.always("GET", homePath, Reply::fixed(404).delayed(800));
        rig.make();
        // Shown directly, because showSettled() would return only after the loading state had
        // passed.
        rig.section->show();
        rig.settle();
        // While loading: neither a count nor the empty text, and the indicator.
        QVERIFY(rig.day.model.loading());
        QCOMPARE(rig.text(u"dayTitle"_s), u"MA JOURNÉE"_s);
        QVERIFY(rig.visible(u"dayEmpty"_s).isEmpty());
        QCOMPARE(rig.visible<QProgressBar>(u"dayLoading"_s).size(), 1);
        QVERIFY(rig.day.settled());
        rig.settle();
        // At zero the count is dropped altogether: the title stays bare and does not become "· 0".
        QCOMPARE(rig.text(u"dayTitle"_s), u"MA JOURNÉE"_s);
        QCOMPARE(rig.text(u"dayEmpty"_s), u"Rien de prévu aujourd'hui"_s);
        QVERIFY(rig.visible(u"dayLoading"_s).isEmpty());
    }

    void listScrollsPast360()
    {
        SectionRig rig;
        QList<CalendarSource::Event> many;
        for (int i = 0; i < 30; ++i)
            many.append(calendarEvent(u"Réunion %1"_s.arg(i), 13));
        rig.day.calendar.setEvents(many);
        rig.make();
        QVERIFY(rig.showSettled());
        // The list grows with its rows up to listMaxHeight and then stops. A scroll maximum above
        // zero shows that the 30 rows are taller than the visible part.
        QScrollArea* list = rig.section->findChild<QScrollArea*>(u"dayList"_s);
        QCOMPARE(list->height(), DaySection::listMaxHeight);
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
    }

    void when_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<bool>("late");
        QTest::addColumn<QString>("text");
        QTest::newRow("timed") << int(DayItem::Kind::task) << at(9, 5) << false << u"09:05"_s;
        // Being late does not alter the text of a timed item: 14:30 stays "14:30". Only an untimed
        // one changes, from "à faire" to "en retard".
        QTest::newRow("timed and late")
            << int(DayItem::Kind::reminder) << at(14, 30) << true << u"14:30"_s;
        // An invalid QDateTime stands for no time: the test then leaves the item's time unset.
        QTest::newRow("all-day event")
            << int(DayItem::Kind::event) << QDateTime() << false << u"journée"_s;
        QTest::newRow("untimed, late")
            << int(DayItem::Kind::odrin) << QDateTime() << true << u"en retard"_s;
        QTest::newRow("untimed") << int(DayItem::Kind::task) << QDateTime() << false
                                 << u"à faire"_s;
    }
    void when()
    {
        QFETCH(int, kind);
        QFETCH(QDateTime, time);
        QFETCH(bool, late);
        QFETCH(QString, text);
        DayItem item { u"x"_s, DayItem::Kind(kind) };
        if (time.isValid())
            item.time = time;
        item.late = late;
        // The zone is passed in, so the expected hours do not depend on the machine's own: 09:05
        // UTC reads "09:05".
        QCOMPARE(DaySection::when(item, QTimeZone::utc()), text);
    }

    // The notes app's rows: late in the alert colour, and each opens its note in the notes app,
    // or beeps when it is missing.
    void notesAppRowsOpenInTheApp()
    {
        SectionRig rig;
        QVERIFY(rig.day.base.env.writeFile(OdrinTasks::fileURL(), DayFixtures::odrinTwoTasks()));
        rig.make();
        QVERIFY(rig.showSettled());
        // Indexed by title so that the checks do not depend on the order of the rows.
        QHash<QString, QLabel*> times;
        for (QWidget* row : rig.visible(u"dayRow"_s))
            times.insert(row->findChild<QLabel*>(u"dayItemTitle"_s)->text(),
                row->findChild<QLabel*>(u"dayWhen"_s));
        QCOMPARE(times.value(u"En retard"_s)->text(), u"en retard"_s);
        QCOMPARE(colorOf(times.value(u"En retard"_s)), NotchColors::warmRed);
        QCOMPARE(times.value(u"À faire"_s)->text(), u"à faire"_s);
        QCOMPARE(colorOf(times.value(u"À faire"_s)), NotchColors::white(0.55));

        QList<QAbstractButton*> buttons = rig.visible<QAbstractButton>(u"dayRowButton"_s);
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.first()->toolTip(), u"Ouvrir la note dans Odrin"_s);
        // The notes app is not installed yet: the click beeps once and opens nothing.
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        QCOMPARE(rig.beeps, 1);
        QVERIFY(rig.day.base.workspace.opened().isEmpty());

        // The same button works after the install without the section being rebuilt, so the
        // presence of the app is looked up at the click. The beep count staying at 1 shows that
        // the second click succeeded.
        rig.day.base.workspace.install(u"fr.vun.odrin"_s);
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        QCOMPARE(rig.beeps, 1);
        QCOMPARE(rig.day.base.workspace.opened().size(), 1);
        QCOMPARE(rig.day.base.workspace.opened().first().desktopEntry,
            std::optional(u"fr.vun.odrin.desktop"_s));
        QVERIFY(rig.day.base.workspace.opened().first().url.toString().startsWith(u"odrin://"_s));
    }

    void waitingRowFromTheHub()
    {
        SectionRig rig;
        rig.day.connect();
        rig.day.calendar.setAccess(Access::notDetermined);
        rig.day.hubServer.always("GET", homePath, Reply::json(200, DayFixtures::home()));
        QVERIFY(rig.day.base.env.writeFile(OdrinTasks::fileURL(), DayFixtures::odrinTwoTasks()));
        rig.day.hubServer.always(
            "GET", conversationsPath, Reply::json(200, familyFixture("conversations.json")));
        rig.make();
        QVERIFY(rig.showSettled());
        const QList<QWidget*> rows = rig.visible(u"dayWaiting"_s);
        QCOMPARE(rows.size(), 1);
        // The whole sentence is exposed as the row's accessible name, while the visible title is a
        // fixed heading.
        QCOMPARE(rows.first()->accessibleName(), rig.day.model.waiting()->text);
        QCOMPARE(rows.first()->findChild<QLabel*>(u"dayWaitingTitle"_s)->text(), u"EN ATTENTE"_s);
        const QList<QPushButton*> buttons
            = rows.first()->findChildren<QPushButton*>(u"dayAnswerButton"_s);
        // Compared with the model's answer and not with literal text, so the fixture may change
        // without breaking this.
        QCOMPARE(buttons.size(), rig.day.model.waiting()->buttons.size());
        QCOMPARE(buttons.first()->text(), rig.day.model.waiting()->buttons.first().title);
    }

    void serversRowWhenWatched_data()
    {
        QTest::addColumn<QString>("topics");
        QTest::addColumn<bool>("shown");
        // The topic matches whatever its case, and need not come first in the list.
        QTest::newRow("ops") << u"[\"alerts\", \"OPS\"]"_s << true;
        // The whole topic must match: "devops" ends in "ops" and still does not bring up the row.
        QTest::newRow("no ops") << u"[\"devops\"]"_s << false;
    }
    void serversRowWhenWatched()
    {
        QFETCH(QString, topics);
        QFETCH(bool, shown);
        SectionRig rig;
        QVERIFY(rig.day.base.env.writeFile(SourcesConfig::url(),
            (u"{\"ntfy\": {\"server\": \"https://ntfy.example\", \"topics\": "_s + topics + u"}}"_s)
                .toUtf8()));
        rig.make();
        QVERIFY(rig.showSettled());
        QCOMPARE(rig.visible(u"dayServers"_s).size(), shown ? 1 : 0);
        // A watched server with no alert in the inbox still gets its row, with the reassuring
        // text.
        if (shown)
            QCOMPARE(rig.text(u"serversText"_s), u"Tout va bien"_s);
    }

    // The answer rows and the servers line read the assistant's inbox.
    void callsAndAlertsFromTheInbox()
    {
        SectionRig rig;
        TavioNotification call { u"ntfy:appel"_s, u"nyra"_s, std::nullopt, u"Chloé"_s, u"Corps"_s,
            Level::glance, std::nullopt, at(9) };
        call.tags = QStringList { u"ev:call.missed"_s };
        call.ref = VunRef::make(VunRef::Kind::call, u"C1"_s);
        Inbox inbox;
        // Both entries date from the rig's day, the alert at 11:00 and the call at 09:00, which
        // lets the call count as missed today. One inbox feeds two places: the call goes to the
        // calls row, the alert to the servers line.
        inbox.items = { alert(u"vps1 en panne"_s, QUrl(u"https://status.example"_s)), call };
        // Saved before make(), as the assistant reads this file.
        inbox.save(rig.day.base.inboxFile());
        QVERIFY(rig.day.base.env.writeFile(SourcesConfig::url(),
            "{\"ntfy\": {\"server\": \"https://ntfy.example\", \"topics\": [\"ops\"]}}"));
        rig.make();
        QVERIFY(rig.showSettled());

        const QList<QWidget*> calls = rig.visible(u"dayCalls"_s);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first()->accessibleName(), u"1 appel manqué aujourd’hui : Chloé"_s);
        QCOMPARE(
            calls.first()->findChild<QLabel*>(u"dayCallsTitle"_s)->text(), u"APPELS MANQUÉS"_s);
        QPushButton* back = calls.first()->findChild<QPushButton*>(u"dayAnswerButton"_s);
        QCOMPARE(back->text(), u"Rappeler Chloé"_s);
        QCOMPARE(back->palette().color(QPalette::ButtonText), NotchColors::warmRed);
        // The calling app is not installed at this point, so the first click only beeps; the
        // second, after the install, opens it.
        back->click();
        QCOMPARE(rig.beeps, 1);
        rig.day.base.workspace.install(u"fr.vun.nyra"_s);
        back->click();
        QCOMPARE(rig.day.base.workspace.opened().size(), 1);
        QCOMPARE(rig.day.base.workspace.opened().first().desktopEntry,
            std::optional(u"fr.vun.nyra.desktop"_s));

        QCOMPARE(rig.text(u"serversText"_s), u"vps1 en panne"_s);
        // The button is there because the alert carries an https link.
        QCOMPARE(rig.visible<QAbstractButton>(u"serversButton"_s).size(), 1);
    }

    void reconnectButtonAfterAnExpiredAccess()
    {
        // Each pass builds its own rig, so both counters start from zero.
        for (const bool withOnboarding : { true, false }) {
            SectionRig rig;
            rig.day.connect();
            // Set as the default reply, so every path the refresh asks for is refused, not just
            // the digest.
            rig.day.hubServer.setDefaultReply(Reply::fixed(401));
            rig.make(withOnboarding);
            QVERIFY(rig.showSettled());
            QCOMPARE(rig.text(u"dayNote"_s), u"Orbeline : "_s + OrbelineErrors::reconnect());
            const QList<QPushButton*> buttons = rig.visible<QPushButton>(u"dayReconnect"_s);
            QCOMPARE(buttons.size(), 1);
            QCOMPARE(buttons.first()->text(), u"Se connecter avec Orbeline"_s);
            buttons.first()->click();
            // Exactly one of the two happens on a click: the pairing is shown when there is an
            // opener, otherwise a beep.
            QCOMPARE(rig.onboarding.shown, withOnboarding ? 1 : 0);
            QCOMPARE(rig.beeps, withOnboarding ? 0 : 1);
        }
    }

    void serversLine_data()
    {
        QTest::addColumn<QList<TavioNotification>>("problems");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::addColumn<QString>("link");
        QTest::newRow("no problem")
            << QList<TavioNotification>() << u"Tout va bien"_s << false << QString();
        // An http address counts as no link: the problem is still shown in red, but with no
        // button.
        QTest::newRow("a problem without a link")
            << QList<TavioNotification> { alert(u"vps1 en panne"_s, QUrl(u"http://x.example"_s)) }
            << u"vps1 en panne"_s << true << QString();
        // The titles are joined in order, and the link comes from the first alert that has a
        // usable one, here the second: the first has none.
        QTest::newRow("a problem with an https link") << QList<TavioNotification> {
            alert(u"vps1 en panne"_s), alert(u"vps2 lent"_s, QUrl(u"https://status.example/vps2"_s))
        } << u"vps1 en panne · vps2 lent"_s << true << u"https://status.example/vps2"_s;
    }
    void serversLine()
    {
        QFETCH(QList<TavioNotification>, problems);
        QFETCH(QString, text);
        QFETCH(bool, red);
        QFETCH(QString, link);
        FakeWorkspace workspace;
        ServersLine line(problems, workspace);
        // The line is never shown, so the grab is what gets it laid out.
        line.grab();
        QLabel* label = line.findChild<QLabel*>(u"serversText"_s);
        QCOMPARE(label->text(), text);
        QCOMPARE(colorOf(label), red ? NotchColors::warmRed : NotchColors::white(0.55));
        QAbstractButton* button = line.findChild<QAbstractButton*>(u"serversButton"_s);
        // Without a link the button does not exist at all; it is not merely hidden.
        QCOMPARE(button != nullptr, !link.isEmpty());
        if (!button)
            return;
        QCOMPARE(button->toolTip(), u"Ouvrir la surveillance des sites"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(workspace.opened().size(), 1);
        QCOMPARE(workspace.opened().first().url, QUrl(link));
        // No desktop entry is named, unlike the links into the family's own apps, so the address
        // is opened without choosing an application.
        QVERIFY(!workspace.opened().first().desktopEntry);
    }

    void familyOpen_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("withReference");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("recorded");
        // A reference does not help when the app is absent: nothing is opened or recorded, and the
        // beep is the only effect.
        QTest::newRow("not installed") << false << true << false << false;
        QTest::newRow("a reference") << true << true << true << true;
        // With no reference the app is opened with an empty URL, and nothing enters the recent
        // references since there is nothing to return to.
        QTest::newRow("no target: launched only") << true << false << true << false;
    }
    void familyOpen()
    {
        QFETCH(bool, installed);
        QFETCH(bool, withReference);
        QFETCH(bool, opened);
        QFETCH(bool, recorded);
        AssistantRig base;
        if (installed)
            base.workspace.install(u"fr.vun.odrin"_s);
        FamilyButton button { u"Courses"_s, VunApp::odrin };
        if (withReference)
            button.ref = VunRef::make(VunRef::Kind::note, u"N1"_s);
        int beeps = 0;
        // The result reports whether the app could be opened, and the beep goes with a false
        // result.
        QCOMPARE(Family::open(
                     base.workspace, button, [&] { ++beeps; }, at(12)),
            installed);
        QCOMPARE(beeps, installed ? 0 : 1);
        QCOMPARE(base.workspace.opened().size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(base.workspace.opened().first().url, withReference ? *button.url() : QUrl());
        // Loaded back from the standard store, so this checks what was saved and not merely what
        // was passed along.
        const QList<RecentRef> recents = RecentRefs::standard().load();
        QCOMPARE(recents.size(), recorded ? 1 : 0);
        // The recent entry takes its title from the button's label.
        if (recorded)
            QCOMPARE(recents.first().title, std::optional(u"Courses"_s));
    }
};

TAVIO_TEST(DaySectionTest)
#include "DaySectionTest.moc"
