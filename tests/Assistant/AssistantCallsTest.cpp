// Calls and meeting holds over doubles of the desktop and of the microphone. Time moves only
// when a test says so; the 3-second samples are taken by hand.
#include "AssistantRig.h"

#include "Family/OdrinTasks.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Samples the microphone as busy or idle, one sample per character ('b' or '.').
void samples(AssistantRig& rig, const char* pattern)
{
    // The sample comes before the 3 s step, so a pattern of n characters takes its last sample at
    // 3 × (n − 1) s and leaves the clock at 3 × n s. The microphone keeps the state of the last
    // character.
    for (const char* at = pattern; *at; ++at) {
        rig.microphone.busy = *at == 'b';
        rig.assistant->availability().sampleMicrophone();
        rig.advance(3000);
    }
}

} // namespace

// Each test builds its own rig, so no call, hold or inbox passes from one to the next. The _data
// slots feed the test of the same name, which runs once per row.
class AssistantCallsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void callsAreDebounced_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<bool>("inCall");
        // The busy sample stands alone between idle ones, so the two in a row that open a call are
        // never reached.
        QTest::newRow("one busy sample") << QByteArray("..b.") << false;
        QTest::newRow("two busy samples") << QByteArray(".bb") << true;
        // The call opens on the second sample; two idle ones are still one short of closing it.
        QTest::newRow("two idle in a call") << QByteArray("bb..") << true;
        QTest::newRow("three idle in a call") << QByteArray("bb...") << false;
        // Four idle samples follow the start of the call, but the busy one splits them into runs
        // of two, and closing takes three in a row.
        QTest::newRow("a busy one resets the idle count") << QByteArray("bb..b..") << true;
    }
    void callsAreDebounced()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(bool, inCall);
        AssistantRig rig;
        rig.make();
        samples(rig, pattern.constData());
        QCOMPARE(rig.assistant->availability().call().inCall, inCall);
    }

    void callHoldsAndReplaysTheInterrupt()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        // Shows that a glance and a card do appear outside a call, so their absence later is the
        // call's doing.
        assistant.receive(note(u"avant"_s, Level::glance));
        QVERIFY(assistant.notices().glance() && !assistant.notices().toasts().cards.isEmpty());
        samples(rig, "b");
        QVERIFY(assistant.notices().glance());
        samples(rig, "b");
        // Entered on the second busy sample: cards and glance go at once.
        QVERIFY(assistant.availability().call().inCall);
        QVERIFY(!assistant.notices().glance());
        QVERIFY(assistant.notices().toasts().cards.isEmpty());
        QVERIFY(assistant.notices().quiet());

        // Empties the record of sounds, so that the check below sees just those of the three notes
        // received in the call.
        rig.player.clear();
        assistant.receive(note(u"urgent"_s, Level::interrupt, u"Serveur tombé"_s));
        assistant.receive(note(u"muet"_s, Level::muted));
        assistant.receive(note(u"coup"_s, Level::glance));
        QVERIFY(!assistant.notices().glance());
        QVERIFY(assistant.notices().toasts().cards.isEmpty());
        QVERIFY(rig.player.played().isEmpty());
        // Held ids keep their order of arrival. The muted note is not among them, nor is "avant",
        // which was shown before the call.
        QCOMPARE(assistant.availability().call().held, QStringList({ u"urgent"_s, u"coup"_s }));
        // The mood still turns to alert: the hold silences the interrupt without hiding that one
        // is waiting.
        QVERIFY(assistant.mood() == Mood::alert);
        // Filed all the same (the muted one read).
        QCOMPARE(assistant.notices().inbox().items.size(), 4);
        // Four items are "avant" and the three received in the call; without the muted one, three
        // are unread.
        QCOMPARE(assistant.notices().inbox().unread.size(), 3);

        // Two idle samples release nothing. The third closes the call and replays the interrupt,
        // even though "coup" came after it.
        samples(rig, "..");
        QVERIFY(!assistant.notices().glance());
        samples(rig, ".");
        QVERIFY(!assistant.availability().call().inCall);
        QCOMPARE(assistant.notices().glance()->id, u"urgent"_s);
        // An interrupt's glance does not time out: it is still up after ten times the life of an
        // ordinary one.
        rig.advance(Notices::glanceMs * 10);
        QCOMPARE(assistant.notices().glance()->id, u"urgent"_s);
        QVERIFY(assistant.availability().call().held.isEmpty());
    }

    void holdEndsWithTheCount_data()
    {
        QTest::addColumn<bool>("interruptRead");
        QTest::addColumn<QString>("summary");
        QTest::newRow("three glances") << false << u"3 notifications t’attendent."_s;
        // The count is of what was held, not of what is unread: a, b, c and the interrupt make 4
        // although all were marked read. An interrupt already read is not replayed, so the summary
        // takes its place.
        QTest::newRow("an interrupt read meanwhile") << true << u"4 notifications t’attendent."_s;
    }
    void holdEndsWithTheCount()
    {
        QFETCH(bool, interruptRead);
        QFETCH(QString, summary);
        AssistantRig rig;
        Assistant& assistant = rig.make();
        assistant.availability().startMeetingHold(30);
        for (const char* id : { "a", "b", "c" })
            assistant.receive(note(QString::fromLatin1(id), Level::glance));
        if (interruptRead) {
            assistant.receive(note(u"urgent"_s, Level::interrupt));
            assistant.notices().markAllRead(std::nullopt);
        }
        // A timed hold ends at the first sample after its date.
        rig.advance(30 * 60000 - 3000);
        // This sample falls at 29 min 57 s and the clock then moves to 30 min. Reaching the date
        // changes nothing by itself; the next sample, taken at exactly 30 min, ends the hold.
        samples(rig, ".");
        QVERIFY(!assistant.notices().glance());
        QVERIFY(assistant.availability().call().manualUntil);
        samples(rig, ".");
        QVERIFY(!assistant.availability().call().manualUntil);
        QCOMPARE(assistant.notices().glance()->title, u"Notifications en attente"_s);
        QCOMPARE(assistant.notices().glance()->body, summary);
        QCOMPARE(assistant.notices().glance()->source, u"Tavio"_s);
        QVERIFY(assistant.notices().glance()->id.startsWith(u"tavio:call-"_s));
        // The summary only tells of notes already filed, so it does not count as one more unread
        // item.
        QVERIFY(!assistant.notices().inbox().unread.contains(assistant.notices().glance()->id));
        // Unlike a replayed interrupt, the summary leaves after the usual glance time.
        rig.advance(Notices::glanceMs);
        QVERIFY(!assistant.notices().glance());
    }

    void ownListeningAndTheSettingAreNoCall_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QVariant>("duringCalls");
        QTest::addColumn<bool>("inCall");
        // An invalid QVariant leaves the setting unwritten, so this row also covers the default,
        // which is on.
        QTest::newRow("a call") << false << QVariant() << true;
        QTest::newRow("the assistant listens") << true << QVariant() << false;
        QTest::newRow("detection off") << false << QVariant(false) << false;
        // A value that is not a boolean is ignored rather than converted: the text "non" does not
        // turn detection off.
        QTest::newRow("another type counts as on") << false << QVariant(u"non"_s) << true;
    }
    void ownListeningAndTheSettingAreNoCall()
    {
        QFETCH(bool, listening);
        QFETCH(QVariant, duringCalls);
        QFETCH(bool, inCall);
        AssistantRig rig;
        if (duringCalls.isValid())
            rig.defaults.set(u"quiet.duringCalls"_s, duringCalls);
        Assistant& assistant = rig.make();
        assistant.setListening(listening);
        // One busy sample more than a call needs, so a false result comes from the listening or
        // the setting and not from the debounce.
        samples(rig, "bbb");
        QCOMPARE(assistant.availability().call().inCall, inCall);
        // A meeting hold holds whatever the setting.
        assistant.setListening(false);
        // Detection is switched off with the assistant already running, and three idle samples
        // close the call of the rows that had one. What holds afterwards is the meeting hold
        // alone.
        rig.defaults.set(u"quiet.duringCalls"_s, false);
        samples(rig, "...");
        assistant.availability().startMeetingHold(60);
        assistant.receive(note(u"pendant"_s, Level::glance));
        QVERIFY(!assistant.notices().glance());
        // The sample is taken at 59 min and the clock ends at 59 min 3 s, still inside the 60
        // minutes.
        rig.advance(59 * 60000);
        samples(rig, ".");
        QVERIFY(assistant.availability().call().holding(rig.clock.now()));
    }

    void openHoldStoppedInACall()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        samples(rig, "bb");
        assistant.receive(note(u"un"_s, Level::glance));
        // Started in a call: what the call held so far stays.
        assistant.availability().startMeetingHold(std::nullopt);
        assistant.receive(note(u"deux"_s, Level::dot));
        // Two days go by and a hold without a date does not run out. The call is still on here
        // too; the open hold is checked by itself further down.
        rig.advance(qint64(2) * 86400 * 1000);
        samples(rig, "b");
        QVERIFY(assistant.availability().call().holding(rig.clock.now()));
        // Stopped while the call goes on: nothing yet.
        assistant.availability().stopMeetingHold();
        // The call and the meeting hold overlap, and the notes are released only once both are
        // over.
        QVERIFY(!assistant.notices().glance());
        QVERIFY(assistant.availability().call().inCall);
        // Both notes are counted, "un" from before the hold and "deux" from during it; a dot
        // counts like a glance.
        samples(rig, "...");
        QCOMPARE(assistant.notices().glance()->body, u"2 notifications t’attendent."_s);

        // Until stopped, without a call.
        assistant.availability().startMeetingHold(std::nullopt);
        assistant.receive(note(u"trois"_s, Level::glance));
        rig.advance(qint64(3) * 86400 * 1000);
        // Idle samples close a call, but they do not end a hold that has no date.
        samples(rig, "...");
        QVERIFY(assistant.availability().call().holding(rig.clock.now()));
        // With no call on, stopping releases at once, without waiting for a sample. The count
        // starts afresh: "trois" alone, hence the singular.
        assistant.availability().stopMeetingHold();
        QCOMPARE(assistant.notices().glance()->body, u"1 notification t’attend."_s);
    }

    void remindersWaitForTheHold()
    {
        AssistantRig rig;
        // Announcements are on, so the silence checked below is due to the hold and not to the
        // setting.
        rig.defaults.set(u"voice.announce"_s, true);
        Assistant& assistant = rig.make();
        assistant.availability().startMeetingHold(60);
        QVERIFY(assistant.reminders().add(u"Appeler Lisa"_s, rig.clock.now().addSecs(60)));
        rig.player.clear();
        // Brings the clock exactly to the reminder's time, one minute into a hold of sixty.
        rig.advance(60000);
        // Filed and held: no glance, sound or voice.
        QVERIFY(!assistant.notices().glance());
        QVERIFY(rig.player.played().isEmpty());
        QVERIFY(rig.voice.said.isEmpty());
        QVERIFY(assistant.availability().call().heldInterrupt);
        QVERIFY(assistant.availability().call().heldInterrupt->startsWith(u"rappel:"_s));

        // A notes-app task due meanwhile waits for the end of the hold too.
        OdrinTasks exported;
        exported.date = u"2025-06-02"_s;
        OdrinTasks::Item item { u"Relire"_s, u"aujourd'hui"_s, false, u"C"_s, u"N"_s,
            u"odrin://r"_s };
        item.due_at = u"2025-06-02T10:05:00Z"_s;
        exported.tasks = { item };
        QVERIFY(rig.env.writeFile(
            OdrinTasks::fileURL(), QJsonDocument(exported.toJson().toQt().toObject()).toJson()));
        // The tick is run by hand with the task already on disk, and the hold still lets no glance
        // through.
        assistant.clockTick();
        QVERIFY(!assistant.notices().glance());

        // The replay and the check of the notes app's tasks both happen within this call: the
        // assertions follow with no tick, sample or advance.
        assistant.availability().stopMeetingHold();
        // The reminder is replayed; the notes app's task, checked after, shows over it only as
        // a lesser glance would: the interrupt stays.
        QCOMPARE(assistant.notices().glance()->title, u"Appeler Lisa"_s);
        // The task is filed even though its glance gave way to the interrupt.
        QVERIFY(std::any_of(assistant.notices().inbox().items.cbegin(),
            assistant.notices().inbox().items.cend(),
            [](const TavioNotification& n) { return n.title == u"Relire"_s; }));
    }
};

// The Q_OBJECT class lives in this .cpp, so its .moc must be included after it or the test does
// not link.
TAVIO_TEST(AssistantCallsTest)
#include "AssistantCallsTest.moc"
