// The assistant's state, intake and presentation, opening and dismissing, over doubles of the
// desktop, in a temporary home. Time moves only when a test says so.
#include "AssistantRig.h"

#include "Base/InternalNotifications.h"
#include "Notifications/SourcesConfig.h"
#include "Tavio/Tools/ScriptRunner.h"
#include "Tools/ScriptCommand.h"
#include "support/FakePasteboard.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using Setup = std::function<void(AssistantRig&)>;
// Lets these types be columns of a test table, which QTest stores as QVariant. Setup holds a step
// to run on the rig, so a row can carry behaviour as well as values.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(TavioNotification)
Q_DECLARE_METATYPE(Mood)
Q_DECLARE_METATYPE(std::optional<QUrl>)

namespace {

// A source that hands over what the test gives it.
class ManualSource final : public NotificationSource {
public:
    QString name() const override { return u"Manuel"_s; }
    // Being started again replaces the emitter and is counted, so a test can see a source attached
    // twice.
    void start(EmitFn emitFn) override
    {
        ++starts;
        m_emit = std::move(emitFn);
    }
    // Dropping the emitter makes a later send() do nothing, as a stopped source should.
    void stop() override
    {
        ++stops;
        m_emit = {};
    }
    void send(const TavioNotification& notification)
    {
        if (m_emit)
            m_emit(notification);
    }
    int starts = 0;
    int stops = 0;

private:
    EmitFn m_emit;
};

// Keeps the order of the stack, which the tests compare as well as the members.
QStringList cardIDs(const ToastStack& stack)
{
    QStringList ids;
    for (const ToastStack::Card& card : stack.cards)
        ids.append(card.id());
    return ids;
}

} // namespace

class AssistantTest : public QObject {
    Q_OBJECT

    SystemClock m_clock;

private Q_SLOTS:
    // Checks what a launch makes of stored state, damaged state included. An invalid QVariant
    // means that the setting is not written at all.
    void constructionReadsWhatIsStored_data()
    {
        QTest::addColumn<QByteArray>("sessions");
        QTest::addColumn<QByteArray>("reminders");
        QTest::addColumn<QVariant>("until");
        QTest::addColumn<bool>("hasLast");
        QTest::addColumn<QString>("saveError");
        QTest::addColumn<bool>("concentrating");
        QTest::newRow("nothing stored")
            << QByteArray() << QByteArray() << QVariant() << false << QString() << false;
        // Both files are cut short, but only the reminders raise a save error; damaged sessions
        // simply read as none.
        QTest::newRow("damaged files")
            << QByteArray("[{\"start\":") << QByteArray("{oops") << QVariant() << false
            << u"reminders.json est illisible : les rappels ne seront pas modifiés."_s << false;
        // The period ends 600 seconds after the clock's start, so it is still running when the
        // assistant is made.
        QTest::newRow("a focus period as a number")
            << QByteArray() << QByteArray()
            << QVariant(double(TestClock::defaultStart().toSecsSinceEpoch() + 600)) << false
            << QString() << true;
        // A text is ignored rather than read as a time: no focus period and no error.
        QTest::newRow("a focus period of another type")
            << QByteArray() << QByteArray() << QVariant(u"demain"_s) << false << QString() << false;
    }
    void constructionReadsWhatIsStored()
    {
        QFETCH(QByteArray, sessions);
        QFETCH(QByteArray, reminders);
        QFETCH(QVariant, until);
        QFETCH(bool, hasLast);
        QFETCH(QString, saveError);
        QFETCH(bool, concentrating);
        AssistantRig rig;
        if (!sessions.isEmpty())
            rig.env.writeFile(rig.env.support() + u"/Tavio/sessions.json"_s, sessions);
        if (!reminders.isEmpty())
            rig.env.writeFile(rig.env.support() + u"/Tavio/reminders.json"_s, reminders);
        if (until.isValid())
            rig.defaults.set(u"concentration.until"_s, until);
        Assistant& assistant = rig.make();
        QCOMPARE(assistant.timer().last().has_value(), hasLast);
        QVERIFY(assistant.timer().today().isEmpty());
        QVERIFY(assistant.reminders().all().isEmpty());
        QCOMPARE(assistant.saveError().value_or(QString()), saveError);
        QCOMPARE(assistant.availability().concentration().isOn(rig.clock.now()), concentrating);
        QVERIFY(assistant.mood() == Mood::idle);
        // The damaged files stay as they were.
        if (!sessions.isEmpty())
            QCOMPARE(rig.env.readFile(rig.env.support() + u"/Tavio/sessions.json"_s), sessions);
        if (!reminders.isEmpty())
            QCOMPARE(rig.env.readFile(rig.env.support() + u"/Tavio/reminders.json"_s), reminders);
        // The morning and money checks ran at launch, in that order.
        QCOMPARE(rig.summaries.calls, QStringList({ u"morning"_s, u"money"_s }));
    }

    // The timer keeps the last application worth naming. Other windows coming forward must not
    // wipe it, or work would lose its application each time the assistant itself is used.
    void frontApplication()
    {
        AssistantRig rig;
        rig.workspace.setFront(std::nullopt);
        Assistant& assistant = rig.make();
        // Watched only from here, so the count of 1 at the end belongs to Gedit alone: the three
        // later changes of window send no signal.
        QSignalSpy changed(&assistant.timer(), &WorkTimer::currentAppChanged);
        rig.workspace.bringToFront(FrontApplication { u"org.gnome.gedit"_s, u"Gedit"_s, 41 });
        QCOMPARE(assistant.timer().currentApp(), u"Gedit"_s);
        QCOMPARE(assistant.timer().frontPID(), std::optional<qint64>(41));
        // Ours, or one without a name, leaves them.
        rig.workspace.bringToFront(FrontApplication { u"fr.vun.tavio"_s, u"Tavio"_s, 42 });
        rig.workspace.bringToFront(FrontApplication { u"org.example.Nameless"_s, QString(), 43 });
        rig.workspace.bringToFront(std::nullopt);
        QCOMPARE(assistant.timer().currentApp(), u"Gedit"_s);
        QCOMPARE(assistant.timer().frontPID(), std::optional<qint64>(41));
        QCOMPARE(changed.count(), 1);
    }

    void wakeAndUnlockRunTheMorningThenMoney()
    {
        AssistantRig rig;
        rig.make();
        // make() already ran both checks once. Clearing the record leaves just what the unlock and
        // the wake add, one pair each.
        rig.summaries.calls.clear();
        rig.workspace.unlock();
        rig.workspace.wake();
        QCOMPARE(rig.summaries.calls,
            QStringList({ u"morning"_s, u"money"_s, u"morning"_s, u"money"_s }));
        // The day's end is looked at on the clock's tick.
        rig.assistant->clockTick();
        QCOMPARE(rig.summaries.calls.last(), u"dayEnd"_s);
    }

    void rulesAndThemesFollowTheirFiles()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        // Received before any rule exists, as the comparison for the same title under the rule
        // below.
        assistant.receive(note(u"a"_s, Level::glance, u"deploy"_s));
        QCOMPARE(assistant.notices().inbox().items.first().level, Level::glance);

        rig.env.writeFile(SourcesConfig::url(), R"({"rules":[{"match":"deploy","level":3}]})");
        // The assistant learns of the new file through this signal. The rule matches "deploy" and
        // gives it level 3, which raises a glance to an interrupt.
        Q_EMIT rig.notifications.tavioSourcesChanged();
        assistant.receive(note(u"b"_s, Level::glance, u"deploy"_s));
        QCOMPARE(assistant.notices().inbox().items.first().level, Level::interrupt);

        // A valid file with an empty list means no themes at all, which differs from having no
        // file. Writing it changes nothing until the signal is sent.
        rig.env.writeFile(rig.env.support() + u"/Tavio/themes.json"_s, R"([])");
        QVERIFY(!assistant.timer().themes().isEmpty()); // the default themes, without a file
        Q_EMIT rig.notifications.tavioThemesChanged();
        QVERIFY(assistant.timer().themes().isEmpty());
    }

    // Each change restarts a delay of one second. The first note would be written at 1000 ms, but
    // the second arrives at 500 and moves the write to 1500. At 1400 there must still be no file.
    void inboxSaveIsDebounced()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        assistant.receive(note(u"first"_s, Level::dot));
        rig.advance(500);
        assistant.receive(note(u"second"_s, Level::dot));
        rig.advance(900);
        QVERIFY(!QFile::exists(rig.inboxFile()));
        rig.advance(100);
        const Inbox written = Inbox::load(rig.inboxFile());
        QCOMPARE(written.items.size(), 2);
        // Newest first, in the file as in memory.
        QCOMPARE(written.items.first().id, u"second"_s);
    }

    // Quitting must not wait for the delay, or the last second of changes would be lost.
    void quitWritesAtOnceAndOnlyOnce()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        assistant.receive(note(u"first"_s, Level::dot));
        rig.advance(200);
        assistant.prepareForQuit();
        QCOMPARE(Inbox::load(rig.inboxFile()).items.size(), 1);
        // The file is removed so that a late write from the pending delay would show by bringing
        // it back.
        QFile::remove(rig.inboxFile());
        rig.advance(2000);
        QVERIFY(!QFile::exists(rig.inboxFile()));
    }

    // A save at quit that fails is told in the log, and the last good file stays as it was.
    void quitSaveFailureIsLogged()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        assistant.receive(note(u"first"_s, Level::dot));
        // Lets the delayed save of the first note finish. This makes the good file that the
        // failing save must leave alone.
        rig.advance(1000);
        QCOMPARE(Inbox::load(rig.inboxFile()).items.size(), 1);
        assistant.receive(note(u"second"_s, Level::dot));
        // The store's lock cannot be opened: every write of the inbox fails.
        const QString lock = rig.inboxFile() + u".lock"_s;
        // A directory in place of the lock file cannot be opened for writing, which makes the lock
        // fail without touching the inbox file itself.
        QVERIFY(QFile::remove(lock));
        QVERIFY(QDir().mkpath(lock));
        // Has to be set before the call that logs. The test also fails if the message never comes,
        // so this line is the check that the failure is reported.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(
                u"^inbox not saved at quit: Impossible de verrouiller inbox.json"_s));
        assistant.prepareForQuit();
        const Inbox stored = Inbox::load(rig.inboxFile());
        QCOMPARE(stored.items.size(), 1);
        QCOMPARE(stored.items.first().id, u"first"_s);
        // The failed save loses nothing in memory: both notes are still there.
        QCOMPARE(assistant.notices().inbox().items.size(), 2);
    }

    // What one notification does after what came before, and under which settings.
    void intake_data()
    {
        // "before" runs ahead of make() and sets what the assistant finds at launch; "after" runs
        // on the finished assistant and sets what is already on screen. The other columns are the
        // state once the note has been received.
        QTest::addColumn<Setup>("before");
        QTest::addColumn<Setup>("after");
        QTest::addColumn<TavioNotification>("incoming");
        QTest::addColumn<QString>("glance");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QStringList>("sounds");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<Mood>("mood");

        const Setup nothing = [](AssistantRig&) {};
        const Setup announce
            = [](AssistantRig& rig) { rig.defaults.set(u"voice.announce"_s, true); };
        const TavioNotification interrupt = note(u"i1"_s, Level::interrupt, u"Panne"_s);
        const TavioNotification glance = note(u"g1"_s, Level::glance, u"Point"_s);

        // The spoken text is the source, a colon and the title.
        QTest::newRow("an interrupt")
            << announce << nothing << interrupt << u"i1"_s << QStringList { u"i1"_s }
            << QStringList { u"message-new-instant"_s } << QStringList { u"Forge : Panne"_s }
            << QStringList { u"i1"_s } << Mood::alert;
        QTest::newRow("an interrupt, muted")
            << Setup([](AssistantRig& rig) { rig.defaults.set(u"sound.muted"_s, true); }) << nothing
            << interrupt << u"i1"_s << QStringList { u"i1"_s } << QStringList() << QStringList()
            << QStringList { u"i1"_s } << Mood::alert;
        // An interrupt crosses quiet hours with its sound, glance and card; only the voice is held
        // back.
        QTest::newRow("an interrupt in quiet hours: rung, not spoken")
            << Setup([](AssistantRig& rig) {
                   rig.defaults.set(u"voice.announce"_s, true);
                   rig.quietNow();
               })
            << nothing << interrupt << u"i1"_s << QStringList { u"i1"_s }
            << QStringList { u"message-new-instant"_s } << QStringList() << QStringList { u"i1"_s }
            << Mood::alert;
        QTest::newRow("a glance") << nothing << nothing << glance << u"g1"_s
                                  << QStringList { u"g1"_s } << QStringList { u"bip"_s }
                                  << QStringList() << QStringList { u"g1"_s } << Mood::idle;
        // The level drops to a dot, and quiet hours silence the dot's own sound too. Nothing is
        // shown or rung, but the item is still filed, and the face sleeps.
        QTest::newRow("a glance in quiet hours becomes a silent dot")
            << Setup([](AssistantRig& rig) { rig.quietNow(); }) << nothing << glance << QString()
            << QStringList() << QStringList() << QStringList() << QStringList() << Mood::sleep;
        // A dot rings its own sound but makes neither a glance nor a card.
        QTest::newRow("a dot") << nothing << nothing << note(u"d1"_s, Level::dot) << QString()
                               << QStringList() << QStringList { u"toc"_s } << QStringList()
                               << QStringList() << Mood::idle;
        QTest::newRow("a dot during a focus period")
            << Setup([](AssistantRig& rig) {
                   rig.defaults.set(
                       u"concentration.until"_s, double(rig.clock.now().toSecsSinceEpoch() + 900));
               })
            << nothing << note(u"d1"_s, Level::dot) << QString() << QStringList() << QStringList()
            << QStringList() << QStringList() << Mood::idle;
        // A focus period quietens a glance just as quiet hours do, but the face stays idle instead
        // of sleeping.
        QTest::newRow("a glance during a focus period: quiet, so a dot, no card")
            << Setup([](AssistantRig& rig) {
                   rig.defaults.set(
                       u"concentration.until"_s, double(rig.clock.now().toSecsSinceEpoch() + 900));
               })
            << nothing << glance << QString() << QStringList() << QStringList() << QStringList()
            << QStringList() << Mood::idle;
        // The desktop's own setting holds back the card alone: the assistant still shows its
        // glance and rings.
        QTest::newRow("a glance while the desktop holds notifications back")
            << Setup([](AssistantRig& rig) { rig.focus.set(true); }) << nothing << glance << u"g1"_s
            << QStringList { u"g1"_s } << QStringList { u"bip"_s } << QStringList() << QStringList()
            << Mood::idle;
        // The same id without a new revision counts as a repeat. The player is cleared after the
        // first arrival, so any sound found would come from the second, while the glance and the
        // card seen are those of the first.
        QTest::newRow("a repeat: nothing more") << nothing << Setup([](AssistantRig& rig) {
            rig.assistant->receive(note(u"g1"_s, Level::glance, u"Point"_s));
            rig.player.clear();
        }) << glance << u"g1"_s << QStringList { u"g1"_s }
                                                << QStringList() << QStringList()
                                                << QStringList { u"g1"_s } << Mood::idle;
        // A glance may not push an interrupt off the screen. It still rings and joins the stack,
        // where the interrupt stays in front and the newer glance comes before the older.
        QTest::newRow("a glance under an interrupt: filed, folded and rung, not shown")
            << nothing << Setup([](AssistantRig& rig) {
                   rig.assistant->receive(note(u"i0"_s, Level::interrupt));
                   rig.assistant->receive(note(u"g0"_s, Level::glance));
                   rig.player.clear();
               })
            << glance << u"i0"_s << QStringList { u"i0"_s } << QStringList { u"bip"_s }
            << QStringList() << QStringList { u"i0"_s, u"g1"_s, u"g0"_s } << Mood::alert;
        // The approval is put up with show() and never received, so it has no card; the stack
        // holds just the interrupt. That interrupt is announced but does not replace what waits
        // for an answer.
        QTest::newRow("an interrupt under an approval: rung and spoken, not shown")
            << announce << Setup([](AssistantRig& rig) {
                   rig.assistant->notices().show(
                       note(u"mcp:a1"_s, Level::interrupt), true, std::nullopt, false);
               })
            << interrupt << u"mcp:a1"_s << QStringList { u"mcp:a1"_s }
            << QStringList { u"message-new-instant"_s } << QStringList { u"Forge : Panne"_s }
            << QStringList { u"i1"_s } << Mood::alert;
        // The same id with another revision updates what is shown without ringing again, so a
        // source can correct its text quietly.
        QTest::newRow("a new revision of the shown glance: in place, silent")
            << nothing << Setup([](AssistantRig& rig) {
                   rig.assistant->receive(
                       note(u"g1"_s, Level::glance, u"Point"_s, u"Forge"_s, u"1"_s));
                   rig.player.clear();
               })
            << note(u"g1"_s, Level::glance, u"Point, 2"_s, u"Forge"_s, u"2"_s) << u"g1"_s
            << QStringList { u"g1"_s } << QStringList() << QStringList() << QStringList { u"g1"_s }
            << Mood::idle;
    }
    // An empty expected glance means that none may be shown, and the members are then not
    // compared.
    void intake()
    {
        QFETCH(Setup, before);
        QFETCH(Setup, after);
        QFETCH(TavioNotification, incoming);
        QFETCH(QString, glance);
        QFETCH(QStringList, members);
        QFETCH(QStringList, sounds);
        QFETCH(QStringList, said);
        QFETCH(QStringList, cards);
        QFETCH(Mood, mood);
        AssistantRig rig;
        before(rig);
        Assistant& assistant = rig.make();
        // Needs the assistant that make() has just built, since these steps call receive() or
        // show() on it.
        after(rig);
        assistant.receive(incoming);

        QCOMPARE(
            assistant.notices().glance() ? assistant.notices().glance()->id : QString(), glance);
        if (!glance.isEmpty())
            QCOMPARE(assistant.notices().glanceMembers(), members);
        QCOMPARE(rig.player.names(), sounds);
        QCOMPARE(rig.voice.said, said);
        QCOMPARE(cardIDs(assistant.notices().toasts()), cards);
        QVERIFY(assistant.mood() == mood);
        // Filed in the inbox in every case.
        QCOMPARE(assistant.notices().inbox().items.first().id, incoming.id);
    }

    // Covers two rules: glances of one source fold into a single one whose time restarts with each
    // arrival, and a timer left over from a replaced glance has no effect.
    void glancesFoldAndTime()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        assistant.receive(note(u"g1"_s, Level::glance));
        // g2 arrives at 3 s, so the fold ends at 9 s: it is still there at 8.9 s and gone at 9 s.
        // Counted from g1 it would have ended at 6 s.
        rig.advance(3000);
        assistant.receive(note(u"g2"_s, Level::glance));
        QVERIFY(assistant.notices().glance()->id.startsWith(u"fold:"_s));
        QCOMPARE(assistant.notices().glanceMembers(), QStringList({ u"g1"_s, u"g2"_s }));
        // Six seconds after the last one, not the first.
        rig.advance(5900);
        QVERIFY(assistant.notices().glance());
        rig.advance(100);
        QVERIFY(!assistant.notices().glance());

        // A timer of a glance no longer shown clears nothing.
        assistant.receive(note(u"g3"_s, Level::glance, u"Autre"_s, u"Chat"_s));
        // g3 would end 6 s after its arrival. "x" takes its place at 3 s, and the next step goes
        // to 7 s, past the old timer, which must see that its glance is gone.
        rig.advance(3000);
        assistant.notices().show(note(u"x"_s, Level::glance), true, std::nullopt, false);
        rig.advance(4000);
        QCOMPARE(assistant.notices().glance()->id, u"x"_s);
    }

    // Hovering holds the cards however much time passes, and leaving lets them go.
    void toastsExpireUnlessHovered()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        assistant.receive(note(u"g1"_s, Level::glance));
        assistant.notices().setToastHovering(true);
        assistant.notices().cancelToastExpiry();
        rig.advance(10000);
        // Arming again while the pointer is still over the cards must not remove them, although
        // ten seconds have gone by.
        assistant.notices().armToasts();
        QCOMPARE(cardIDs(assistant.notices().toasts()), QStringList { u"g1"_s });
        assistant.notices().setToastHovering(false);
        // Once the pointer has left, a card older than its six seconds goes during this very call,
        // without time having to move.
        assistant.notices().armToasts();
        QVERIFY(assistant.notices().toasts().cards.isEmpty());

        assistant.receive(note(u"g2"_s, Level::glance));
        // Without hovering, the limit is exact: the card is there at 5,999 ms and gone at 6,000.
        rig.advance(5999);
        QCOMPARE(assistant.notices().toasts().cards.size(), 1);
        rig.advance(1);
        QVERIFY(assistant.notices().toasts().cards.isEmpty());
    }

    // The assistant's own messages are filed as already read, since they report something the user
    // has just done. They ring no sound and make no card.
    void informFilesReadMessages()
    {
        AssistantRig rig;
        rig.quietNow();
        Assistant& assistant = rig.make();
        // The last argument lets the message show even though quiet hours are on.
        assistant.inform(u"Script fini"_s, u"sauvegarde"_s, true);
        QVERIFY(assistant.notices().glance());
        QCOMPARE(assistant.notices().glance()->title, u"Script fini"_s);
        QVERIFY(assistant.notices().glance()->id.startsWith(u"tavio:"_s));
        QVERIFY(rig.player.played().isEmpty());
        QVERIFY(assistant.notices().toasts().cards.isEmpty());
        QCOMPARE(assistant.notices().inbox().unreadCount(rig.clock), 0);
        // Such a glance lasts six seconds, like one that was received.
        rig.advance(6000);
        QVERIFY(!assistant.notices().glance());

        // Without evenWhenQuiet, quiet hours make it a dot: filed, read, not shown.
        assistant.inform(u"Autre"_s, QString(), false);
        QVERIFY(!assistant.notices().glance());
        QCOMPARE(assistant.notices().inbox().items.size(), 2);
        QCOMPARE(assistant.notices().inbox().unreadCount(rig.clock), 0);
    }

    void samples()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        assistant.notices().sendTest(Level::interrupt);
        QCOMPARE(assistant.notices().glance()->title, u"vun-mail ne répond plus"_s);
        QCOMPARE(assistant.notices().glance()->source, u"Test"_s);
        QVERIFY(assistant.notices().glance()->id.startsWith(u"test:"_s));
        QCOMPARE(assistant.notices().glance()->url, std::optional(Notices::sampleURL));
        // A muted sample is not filed: the inbox still holds just the interrupt from before.
        assistant.notices().sendTest(Level::muted);
        QCOMPARE(assistant.notices().inbox().items.size(), 1);
    }

    // The rows climb in rank, each adding something that must win over the one before: activity,
    // then an interrupt, then listening, then the preview. Sleep shows when none of these is
    // present.
    void mood_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<Mood>("mood");
        QTest::newRow("idle") << Setup([](AssistantRig&) {}) << Mood::idle;
        QTest::newRow("quiet hours sleep") << Setup([](AssistantRig& rig) {
            rig.quietNow();
            // The quiet hours were changed in the settings after launch, so the face has to be
            // recomputed by hand.
            rig.assistant->refreshMood();
        }) << Mood::sleep;
        QTest::newRow("activity") << Setup([](AssistantRig& rig) {
            rig.assistant->setActivity(Mood::think);
        }) << Mood::think;
        QTest::newRow("an interrupt over the activity") << Setup([](AssistantRig& rig) {
            rig.assistant->setActivity(Mood::think);
            rig.assistant->receive(note(u"i"_s, Level::interrupt));
        }) << Mood::alert;
        QTest::newRow("listening over an interrupt") << Setup([](AssistantRig& rig) {
            rig.assistant->receive(note(u"i"_s, Level::interrupt));
            rig.assistant->setListening(true);
        }) << Mood::listen;
        QTest::newRow("the preview over everything") << Setup([](AssistantRig& rig) {
            rig.quietNow();
            rig.assistant->receive(note(u"i"_s, Level::interrupt));
            rig.assistant->setListening(true);
            rig.assistant->setPreview(Mood::cloud);
        }) << Mood::cloud;
    }
    void mood()
    {
        QFETCH(Setup, setup);
        QFETCH(Mood, mood);
        AssistantRig rig;
        rig.make();
        // Watches from after launch, so only changes made by the row's setup and by the refresh
        // below are counted.
        QSignalSpy changed(rig.assistant.get(), &Assistant::moodChanged);
        setup(rig);
        QVERIFY(rig.assistant->mood() == mood);
        // A recomputation that finds the same face says nothing.
        const int count = changed.count();
        rig.assistant->refreshMood();
        QCOMPARE(changed.count(), count);
    }

    // Opening waits 150 ms and closing 350 ms, and each move of the pointer cancels the wait begun
    // by the one before.
    void hoverDelays()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        // A pass shorter than 0.15 s opens nothing.
        assistant.hover(true);
        // The pointer leaves at 100 ms, before the panel would open. The second that follows would
        // reveal an opening that had not been cancelled.
        rig.advance(100);
        assistant.hover(false);
        rig.advance(1000);
        QVERIFY(!assistant.expanded());
        assistant.hover(true);
        rig.advance(150);
        QVERIFY(assistant.expanded());
        // Leaving for less than 0.35 s keeps it open.
        assistant.hover(false);
        // Coming back at 300 ms cancels the closing. The next second proves it, since it runs well
        // past the 350 ms.
        rig.advance(300);
        assistant.hover(true);
        rig.advance(1000);
        QVERIFY(assistant.expanded());
        assistant.hover(false);
        rig.advance(350);
        QVERIFY(!assistant.expanded());
        // Never over an interrupt while closed.
        assistant.receive(note(u"i"_s, Level::interrupt));
        // The interrupt already holds the place where the panel would open, so even a full second
        // of hovering does nothing.
        assistant.hover(true);
        rig.advance(1000);
        QVERIFY(!assistant.expanded());
    }

    void foldedGlances_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("opened") << true;
        QTest::newRow("closed") << false;
    }
    // Dismissing a fold acts on all its members at once, whether or not the user chose to open it.
    void foldedGlances()
    {
        QFETCH(bool, open);
        AssistantRig rig;
        Assistant& assistant = rig.make();
        assistant.receive(note(u"g1"_s, Level::glance));
        assistant.receive(note(u"g2"_s, Level::glance));
        // Copied, because dismissing clears the glance and the group is still needed for the
        // comparison below.
        const TavioNotification folded = *assistant.notices().glance();
        assistant.notices().dismissGlance(open);
        QVERIFY(!assistant.notices().glance());
        QCOMPARE(assistant.notices().inbox().unreadCount(rig.clock), 0);
        QCOMPARE(assistant.expanded(), open);
        // Opening shows the panel narrowed to the fold's group; closing leaves the filter unset.
        QCOMPARE(assistant.notices().inboxFilter(),
            open ? std::optional(inboxGroupOf(folded)) : std::optional<InboxGroup>());
        // The next glance of the group starts a new fold.
        assistant.receive(note(u"g3"_s, Level::glance));
        // Shown under its own id and not one starting with "fold:", which proves that the
        // dismissed members were forgotten.
        QCOMPARE(assistant.notices().glance()->id, u"g3"_s);
    }

    // An application named for the source in the settings comes before the notification's own
    // link, and the link serves when that application is not installed. The key "forge" matches
    // the source "Forge", so case does not matter.
    void targets_data()
    {
        QTest::addColumn<QByteArray>("sources");
        QTest::addColumn<std::optional<QUrl>>("url");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("expected");
        const QUrl web(u"https://forge.example/build/4"_s);
        QTest::newRow("a web link")
            << QByteArray() << std::optional(web) << QStringList() << web.toString();
        QTest::newRow("no target")
            << QByteArray() << std::optional<QUrl>() << QStringList() << QString();
        QTest::newRow("an application opener")
            << QByteArray(R"({"apps":{"forge":"Forgejo"}})") << std::optional<QUrl>()
            << QStringList { u"Forgejo"_s } << u"file:///apps/forgejo.desktop"_s;
        QTest::newRow("an absent application falls back to the link")
            << QByteArray(R"({"apps":{"forge":"Forgejo"}})") << std::optional(web) << QStringList()
            << web.toString();
        // The value comes from a file and must be a plain application name. The double even claims
        // to have this one installed, so it is the name itself that is refused, not a failed
        // search.
        QTest::newRow("an opener that is a path gives nothing")
            << QByteArray(R"({"apps":{"forge":"../../bin/sh"}})") << std::optional<QUrl>()
            << QStringList { u"../../bin/sh"_s } << QString();
    }
    void targets()
    {
        QFETCH(QByteArray, sources);
        QFETCH(std::optional<QUrl>, url);
        QFETCH(QStringList, installed);
        QFETCH(QString, expected);
        AssistantRig rig;
        if (!sources.isEmpty())
            rig.env.writeFile(SourcesConfig::url(), sources);
        // Each name gets an entry such as /apps/forgejo.desktop, which is what the expected file
        // address is made from.
        for (const QString& name : installed)
            rig.workspace.install(name, u"/apps/"_s + name.toLower() + u".desktop"_s);
        Assistant& assistant = rig.make();
        TavioNotification item = note(u"n"_s, Level::glance);
        item.url = url;
        assistant.receive(item);
        const std::optional<QUrl> target = assistant.notices().target(item);
        QCOMPARE(target ? target->toString() : QString(), expected);

        // Opening marks the item read and clears its glance even when there is nothing to open.
        assistant.notices().open(item);
        QCOMPARE(assistant.notices().inbox().unreadCount(rig.clock), 0);
        QVERIFY(!assistant.notices().glance());
        // The three outcomes are told apart by the expected text: empty for none, a .desktop path
        // for an application started by its entry, and anything else for a link handed to the
        // desktop.
        if (expected.isEmpty()) {
            QVERIFY(rig.workspace.opened().isEmpty());
        } else if (expected.endsWith(u".desktop"_s)) {
            QCOMPARE(rig.workspace.opened().size(), 1);
            QCOMPARE(
                rig.workspace.opened().first().desktopEntry, std::optional(target->toLocalFile()));
        } else {
            QCOMPARE(rig.workspace.opened().size(), 1);
            QCOMPARE(rig.workspace.opened().first().url, *target);
        }
    }

    // The two notes have different sources, so they do not fold: the second takes the glance while
    // both have cards.
    void toastActions()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        assistant.receive(note(u"g1"_s, Level::glance, u"A"_s, u"Forge"_s));
        assistant.receive(note(u"g2"_s, Level::glance, u"B"_s, u"Ruddo"_s));
        QCOMPARE(assistant.notices().glance()->id, u"g2"_s);
        // Dismissing the card of the shown glance also clears the glance and marks the item read.
        // The other card is left alone.
        assistant.notices().dismissToast(u"g2"_s);
        QVERIFY(!assistant.notices().glance());
        QCOMPARE(cardIDs(assistant.notices().toasts()), QStringList { u"g1"_s });
        QVERIFY(!assistant.notices().inbox().unread.contains(u"g2"_s));
        // Turns the remaining cards into the open panel, with no filter because they may come from
        // several groups.
        assistant.notices().showFoldedToasts();
        QVERIFY(assistant.notices().toasts().cards.isEmpty());
        QVERIFY(assistant.expanded());
        QCOMPARE(assistant.notices().inboxFilter(), std::nullopt);
        // Without a group, this covers the whole inbox.
        assistant.notices().markAllRead(std::nullopt);
        QCOMPARE(assistant.notices().inbox().unreadCount(rig.clock), 0);
    }

    // Joins a real script to the assistant: the runner starts the process, and its outcome arrives
    // as a message like those of inform().
    void scriptRunGlance()
    {
        AssistantRig rig;
        rig.quietNow();
        Assistant& assistant = rig.make();
        FakePasteboard pasteboard;
        ScriptRunner runner(pasteboard, m_clock);
        runner.setAssistant(&assistant);
        QDir().mkpath(rig.env.path(u"scripts"_s));
        const QString path = rig.env.path(u"scripts/essai.sh"_s);
        // Writes to the error stream and exits with 3, so the title carries the mark of a failure.
        const QByteArray text = "#!/bin/sh\n# @raycast.title Essai\necho raté >&2\nexit 3\n";
        TestFiles::put(path, text);
        // The file needs the owner's execute permission to be started as a program.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // The script runs in real time, so the result is waited for below. The rig's clock stands
        // still meanwhile, so the glance cannot expire before it is seen.
        runner.run(*ScriptCommand::parse(QString::fromUtf8(text), path), {});
        // Past quiet hours, read, and in the inbox.
        QTRY_VERIFY(assistant.notices().glance().has_value());
        QCOMPARE(assistant.notices().glance()->title, u"✗ Essai"_s);
        QCOMPARE(assistant.notices().inbox().items.size(), 1);
        QCOMPARE(assistant.notices().inbox().unreadCount(rig.clock), 0);
    }

    // Attaching does not check for duplicates: the source is started and listed each time.
    void sourcesAttachAndDetach()
    {
        AssistantRig rig;
        Assistant& assistant = rig.make();
        ManualSource source;
        assistant.connections().attach(source);
        assistant.connections().attach(source);
        QCOMPARE(source.starts, 2);
        // What the source emits takes the same path as receive() and ends in the inbox.
        source.send(note(u"s1"_s, Level::glance));
        QCOMPARE(assistant.notices().inbox().items.first().id, u"s1"_s);
        // Both entries of a source attached twice go.
        assistant.connections().detach(source);
        QVERIFY(assistant.connections().sources().isEmpty());
        // Stopped once, although it had been started twice.
        QCOMPARE(source.stops, 1);
    }
};

TAVIO_TEST(AssistantTest)
#include "AssistantTest.moc"
