// Focus periods and the summary glances over doubles of the desktop. Time moves only when a
// test says so.
#include "AssistantRig.h"

#include "Family/OdrinTasks.h"
#include "Summaries/DayEnd.h"
#include "Summaries/Morning.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using Setup = std::function<void(AssistantRig&)>;
using Announce = std::function<void(Assistant&)>;
// QTest columns can only carry types known to the meta-type system. These declarations let a row
// hold a function, and must come before the first addColumn that uses one.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Announce)

namespace {

// Puts the notes app's export on disk with one task due. A failed QVERIFY leaves only this helper:
// the failure is recorded, but the calling test goes on.
void writeTaskDueNow(AssistantRig& rig)
{
    OdrinTasks exported;
    exported.date = u"2025-06-02"_s;
    OdrinTasks::Item item { u"Rappeler Lisa"_s, u"aujourd'hui"_s, false, u"Coffre"_s, u"Note"_s,
        u"odrin://lisa"_s };
    item.due_at = u"2025-06-02T10:00:00Z"_s;
    exported.tasks = { item };
    QVERIFY(rig.env.writeFile(
        OdrinTasks::fileURL(), QJsonDocument(exported.toJson().toQt().toObject()).toJson()));
}

// Searches the inbox and not the glance, so it tells whether the reminder was filed at all, even
// if something else is on show.
bool hasOdrinReminder(const Assistant& assistant)
{
    return std::any_of(assistant.notices().inbox().items.cbegin(),
        assistant.notices().inbox().items.cend(),
        [](const TavioNotification& item) { return item.source == u"Odrin"_s; });
}

} // namespace

// Each test drives the assistant through its availability and reads the result in the notices, the
// stored settings and the recorded summary calls. Those calls are cleared after launch wherever a
// test counts what comes later.
class AssistantFocusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startKeepsOnlyInterruptCards()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        // The cards are set directly, without going through receive. The interrupt is pushed
        // between the two others, so keeping merely the first or the last card would fail.
        ToastStack cards;
        for (const Level level : { Level::dot, Level::interrupt, Level::glance })
            cards.push(note(u"n"_s + QString::number(toInt(level)), level), 0, rig.clock.now());
        assistant.notices().setToasts(cards);
        assistant.availability().startConcentration(25);
        QCOMPARE(assistant.notices().toasts().cards.size(), 1);
        // Ids are built from the level's number, so "n3" is the interrupt.
        QCOMPARE(assistant.notices().toasts().cards.first().id(), u"n3"_s);
        QCOMPARE(assistant.availability().concentration().until,
            std::optional(rig.clock.now().addSecs(1500)));
        // The end is also stored, as seconds since the epoch, for a later launch to pick up: 25
        // min × 60 = 1500 s from now.
        QCOMPARE(*rig.defaults.number(u"concentration.until"_s),
            double(rig.clock.now().toSecsSinceEpoch() + 1500));
        QVERIFY(assistant.notices().quiet());
    }

    void earlyStopTellsWhatWaits_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("body");
        // Zero has a sentence of its own; one and three cover the singular and the plural.
        QTest::newRow("none") << 0 << u"Rien ne t’attend."_s;
        QTest::newRow("one") << 1 << u"1 notification t’attend."_s;
        QTest::newRow("three") << 3 << u"3 notifications t’attendent."_s;
    }
    void earlyStopTellsWhatWaits()
    {
        QFETCH(int, unread);
        QFETCH(QString, body);
        AssistantRig rig;
        writeTaskDueNow(rig);
        // A period running at launch holds the notes app's reminder back.
        rig.defaults.set(
            u"concentration.until"_s, double(rig.clock.now().toSecsSinceEpoch() + 1500));
        // The stored end and the task file must both be in place before this, since the launch
        // reads the period from the settings.
        Assistant& assistant = rig.make();
        // The reminder is not even filed during the period, unlike a note held by a call, which
        // goes to the inbox at once.
        QVERIFY(!hasOdrinReminder(assistant));
        for (int i = 0; i < unread; ++i)
            assistant.receive(note(u"n"_s + QString::number(i), Level::dot));
        // 15 of the 25 minutes pass, so the period is stopped with 10 left.
        rig.advance(15 * 60000);
        rig.summaries.calls.clear();
        // The spy is made after launch, so it counts just the signal of the stop.
        QSignalSpy changed(&assistant.availability(), &Availability::concentrationChanged);

        assistant.availability().stopConcentration();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!assistant.availability().concentration().until);
        QVERIFY(!rig.defaults.contains(u"concentration.until"_s));
        // The end glance came first; the reminder held back follows it, then the money check.
        const TavioNotification reminder = *assistant.notices().glance();
        QCOMPARE(reminder.source, u"Odrin"_s);
        QCOMPARE(rig.summaries.calls, QStringList { u"money"_s });
        // Postponing takes the reminder down, and the end glance it covered does not come back.
        assistant.reminders().postponeOdrinReminder(reminder);
        QVERIFY(!assistant.notices().glance());
        // A second stop finds no period running and does nothing: no new end glance and no second
        // money check.
        assistant.availability().stopConcentration();
        QVERIFY(!assistant.notices().glance());
        QCOMPARE(rig.summaries.calls, QStringList { u"money"_s });

        // The end glance's own text, without the reminder over it.
        AssistantRig plain;
        // This rig writes no task, so nothing covers the end glance and its text can be read.
        Assistant& other = plain.make();
        for (int i = 0; i < unread; ++i)
            other.receive(note(u"n"_s + QString::number(i), Level::dot));
        other.availability().startConcentration(50);
        other.availability().stopConcentration();
        QCOMPARE(other.notices().glance()->title, u"Concentration finie"_s);
        QCOMPARE(other.notices().glance()->body, body);
        QCOMPARE(other.notices().glance()->id,
            u"tavio:concentration-"_s + QString::number(plain.clock.now().toSecsSinceEpoch()));
        // The end glance is shown without being filed: the inbox holds the notes received and no
        // more.
        QVERIFY(other.notices().inbox().items.size() == unread);
        plain.advance(Notices::glanceMs);
        QVERIFY(!other.notices().glance());
    }

    void periodResumesAfterRestartAndItsEndIsTold()
    {
        AssistantRig rig;
        rig.make().availability().startConcentration(25);
        rig.advance(5 * 60000);
        // Destroys the assistant as a quit would. The stored end stays in the rig's settings,
        // which outlive it.
        rig.assistant.reset();
        // Moves the bare clock, as no assistant is there to follow it. Of the 25 minutes, 5 went
        // by before the quit and 5 during it, so 15 are left.
        rig.clock.advance(5 * 60000);
        Assistant& assistant = rig.make();
        QVERIFY(assistant.availability().concentration().isOn(rig.clock.now()));
        rig.summaries.calls.clear();
        // One millisecond short of the end the period still runs, and the next one ends it. No
        // sample is taken: the period ends by the clock, where a timed meeting hold waits for a
        // sample.
        rig.advance(15 * 60000 - 1);
        QVERIFY(assistant.availability().concentration().until);
        QVERIFY(!assistant.notices().glance());
        rig.advance(1);
        QVERIFY(!assistant.availability().concentration().until);
        QVERIFY(!rig.defaults.contains(u"concentration.until"_s));
        QCOMPARE(assistant.notices().glance()->title, u"Concentration finie"_s);
        // The end brings the money check, but no morning summary.
        QCOMPARE(rig.summaries.calls, QStringList { u"money"_s });
    }

    void periodOverAtLaunchGoesSilently()
    {
        AssistantRig rig;
        // The stored end is a minute in the past. Launch drops it without an end glance, then runs
        // the morning and money checks in that order.
        rig.defaults.set(u"concentration.until"_s, double(rig.clock.now().toSecsSinceEpoch() - 60));
        Assistant& assistant = rig.make();
        QVERIFY(!assistant.availability().concentration().until);
        QVERIFY(!rig.defaults.contains(u"concentration.until"_s));
        QVERIFY(!assistant.notices().glance());
        QCOMPARE(rig.summaries.calls, QStringList({ u"morning"_s, u"money"_s }));
    }

    void summaryGlancesWaitForAFreeUser_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("shown");
        // The setup runs after the assistant is made, since most rows act on it. This row does
        // nothing and shows that the glance appears when nothing stands in its way.
        QTest::newRow("free") << Setup([](AssistantRig&) {}) << true;
        QTest::newRow("focused") << Setup([](AssistantRig& rig) {
            rig.assistant->availability().startConcentration(25);
        }) << false;
        QTest::newRow("quiet hour") << Setup([](AssistantRig& rig) { rig.quietNow(); }) << false;
        QTest::newRow("meeting hold")
            << Setup([](AssistantRig& rig) { rig.assistant->availability().startMeetingHold(60); })
            << false;
        // Two samples with no time between them are enough: the debounce counts samples, not
        // seconds.
        QTest::newRow("call") << Setup([](AssistantRig& rig) {
            rig.microphone.busy = true;
            rig.assistant->availability().sampleMicrophone();
            rig.assistant->availability().sampleMicrophone();
        }) << false;
    }
    void summaryGlancesWaitForAFreeUser()
    {
        QFETCH(Setup, setup);
        QFETCH(bool, shown);
        AssistantRig rig;
        Assistant& assistant = rig.make();
        setup(rig);
        assistant.availability().morningReady(Morning(rig.clock.now()));
        QCOMPARE(assistant.notices().glance().has_value(), shown);
        // The money and day-end glances follow the same rule as the morning: in the blocked rows
        // neither of them gets through.
        assistant.availability().moneyReady(1, 1);
        assistant.availability().dayEndReady(DayEnd(rig.clock.now()));
        QCOMPARE(assistant.notices().glance().has_value(), shown);
        // Shown or not, a summary glance is neither filed nor given a sound.
        QVERIFY(assistant.notices().inbox().items.isEmpty());
        QVERIFY(rig.player.played().isEmpty());
    }

    void summaryGlanceTexts_data()
    {
        QTest::addColumn<Announce>("announce");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        // The summary is built when the row runs and not when it is declared, because its date
        // comes from the assistant's clock.
        const auto dayEnd = [](double seconds) {
            return Announce([seconds](Assistant& assistant) {
                DayEnd summary(assistant.scheduler().clock().now());
                // With 0 the list of projects stays empty, which is the "nothing tracked" case.
                if (seconds > 0)
                    summary.projects = { { u"Tavio"_s, seconds } };
                assistant.availability().dayEndReady(summary);
            });
        };
        const auto money = [](qint64 quotes, qint64 invoices) {
            return Announce([=](Assistant& assistant) {
                assistant.availability().moneyReady(quotes, invoices);
            });
        };
        // 5400 s is 90 minutes, told as 1 h 30; the 2700 s of the next row are under an hour and
        // told in minutes alone.
        QTest::newRow("day end, 1 h 30")
            << dayEnd(5400) << u"tavio:dayend-"_s << u"Fin de journée"_s << u"1 h 30 aujourd’hui"_s;
        QTest::newRow("day end, 45 min")
            << dayEnd(2700) << u"tavio:dayend-"_s << u"Fin de journée"_s << u"45 min aujourd’hui"_s;
        QTest::newRow("day end, nothing tracked")
            << dayEnd(0) << u"tavio:dayend-"_s << u"Fin de journée"_s << u"Ton résumé est prêt"_s;
        QTest::newRow("empty morning") << Announce([](Assistant& assistant) {
            assistant.availability().morningReady(Morning(assistant.scheduler().clock().now()));
        }) << u"tavio:morning-"_s << u"Résumé du matin"_s
                                       << u"Rien ne t’attend ce matin"_s;
        QTest::newRow("empty morning, a source failed")
            << Announce([](Assistant& assistant) {
                   // A single note is enough to drop "Rien ne t’attend": with a source that did
                   // not answer, an empty morning cannot be promised.
                   Morning summary(assistant.scheduler().clock().now());
                   summary.notes = { u"Orbeline n’a pas répondu"_s };
                   assistant.availability().morningReady(summary);
               })
            << u"tavio:morning-"_s << u"Résumé du matin"_s
            << u"Ta journée et ta nuit en un coup d’œil"_s;
        QTest::newRow("busy morning") << Announce([](Assistant& assistant) {
            Morning summary(assistant.scheduler().clock().now());
            summary.lateTickets = { u"VUN-12"_s };
            assistant.availability().morningReady(summary);
        }) << u"tavio:morning-"_s << u"Résumé du matin"_s
                                      << u"Ta journée et ta nuit en un coup d’œil"_s;
        // The two parts are joined by a middle dot. "Devis" is the same in the singular and the
        // plural, while "facture" takes an s from two on.
        QTest::newRow("quotes and an invoice")
            << money(2, 1) << u"tavio:money-"_s << u"Devis et factures"_s
            << u"2 devis sans réponse · 1 facture en retard"_s;
        // A count of zero leaves out its part and the dot with it.
        QTest::newRow("invoices alone") << money(0, 3) << u"tavio:money-"_s
                                        << u"Devis et factures"_s << u"3 factures en retard"_s;
        QTest::newRow("one quote") << money(1, 0) << u"tavio:money-"_s << u"Devis et factures"_s
                                   << u"1 devis sans réponse"_s;
        // With both counts at zero the glance still appears, with its title and no body.
        QTest::newRow("nothing") << money(0, 0) << u"tavio:money-"_s << u"Devis et factures"_s
                                 << QString();
    }
    void summaryGlanceTexts()
    {
        QFETCH(Announce, announce);
        QFETCH(QString, prefix);
        QFETCH(QString, title);
        QFETCH(QString, body);
        AssistantRig rig;
        Assistant& assistant = rig.make();
        announce(assistant);
        // The id ends with the time of the announcement in seconds. It can be worked out here
        // because the clock has not moved since.
        QCOMPARE(assistant.notices().glance()->id,
            prefix + QString::number(rig.clock.now().toSecsSinceEpoch()));
        QCOMPARE(assistant.notices().glance()->source, u"Tavio"_s);
        QCOMPARE(assistant.notices().glance()->title, title);
        QCOMPARE(assistant.notices().glance()->body, body);
        QVERIFY(assistant.notices().glance()->level == Level::glance);
        QVERIFY(assistant.notices().inbox().items.isEmpty());
        rig.advance(Notices::glanceMs);
        QVERIFY(!assistant.notices().glance());
    }

    void openDayEndOpensTheNotch()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        // A filter is set first, so that its removal by openDayEnd can be seen.
        assistant.notices().setInboxFilter(InboxGroup::chat);
        assistant.availability().dayEndReady(DayEnd(rig.clock.now()));
        assistant.availability().openDayEnd();
        QVERIFY(!assistant.notices().glance());
        QVERIFY(!assistant.notices().inboxFilter());
        QVERIFY(assistant.expanded());
        // The time the day-end glance would have lasted goes by, and the notch must not close with
        // it.
        rig.advance(Notices::glanceMs);
        QVERIFY(assistant.expanded());
    }
};

TAVIO_TEST(AssistantFocusTest)
#include "AssistantFocusTest.moc"
