// The reminder driver over doubles of the desktop: own reminders through "reminders.json", and
// the notes app's tasks due now. Time moves only when a test says so.
#include "AssistantRig.h"

#include "Base/Uuid.h"
#include "Family/OdrinTasks.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Tests use this path both to plant a file before make() and to read back what the driver wrote.
QString remindersFile(const AssistantRig& rig)
{
    return rig.env.support() + u"/Tavio/reminders.json"_s;
}

// The inbox's own reminder notifications, oldest first.
QStringList firedTitles(const Assistant& assistant)
{
    QStringList titles;
    // The inbox keeps its newest item first, so prepending turns the order round. The prefix
    // leaves out what other sources filed, such as the notes app's reminders.
    for (const TavioNotification& item : assistant.notices().inbox().items)
        if (item.id.startsWith(u"rappel:"_s))
            titles.prepend(item.title);
    return titles;
}

// One reminder can own several notifications, since each launch fires it under a new id. They are
// therefore matched on the UUID inside the id, not on the whole id.
QStringList unreadReminderIDs(const Assistant& assistant, const QUuid& id)
{
    QStringList ids;
    for (const TavioNotification& item : assistant.notices().inbox().items)
        if (assistant.notices().inbox().unread.contains(item.id)
            && Reminders::reminderID(item.id) == id)
            ids.append(item.id);
    return ids;
}

// Starts the application again on the same files.
Assistant& restart(AssistantRig& rig)
{
    // Quitting writes the inbox at once instead of after its delay, so the next assistant finds
    // the notifications of this one. The old assistant is destroyed before make(), which would
    // otherwise build the new one while the old one still lives. References taken before a restart
    // dangle; use the returned one.
    rig.assistant->prepareForQuit();
    rig.assistant.reset();
    return rig.make();
}

// dueAt is ISO text in UTC, such as "2025-06-02T10:05:00Z", which is five minutes after the rig's
// clock starts.
OdrinTasks::Item task(const QString& text, const QString& dueAt, const QString& link)
{
    OdrinTasks::Item item { text, u"aujourd'hui"_s, false, u"Coffre"_s, u"Note"_s, link };
    item.due_at = dueAt;
    return item;
}

// Call it before make() when the tasks must be seen at launch. A QVERIFY that fails here marks the
// test as failed but returns only from this helper, so the caller goes on.
void writeExport(AssistantRig& rig, const QList<OdrinTasks::Item>& tasks)
{
    OdrinTasks exported;
    exported.date = u"2025-06-02"_s;
    exported.tasks = tasks;
    QVERIFY(rig.env.writeFile(
        OdrinTasks::fileURL(), QJsonDocument(exported.toJson().toQt().toObject()).toJson()));
}

} // namespace

class AssistantRemindersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void remindersFireOnceEachInOrder()
    {
        AssistantRig rig;
        rig.defaults.set(u"voice.announce"_s, true);
        Assistant& assistant = rig.make();
        const QDateTime start = rig.clock.now();
        // Text that is blank once trimmed is refused, and without the confirming glance.
        QVERIFY(!assistant.reminders().add(u"  \n "_s, start.addSecs(60)));
        QVERIFY(!assistant.notices().glance());
        // The spaces around the text are dropped before it is stored: the confirmation and the
        // later notification both read "Appeler Lisa".
        QVERIFY(assistant.reminders().add(u" Appeler Lisa "_s, start.addSecs(60)));
        QCOMPARE(assistant.notices().glance()->title, u"C'est noté"_s);
        QCOMPARE(assistant.notices().glance()->body, u"Appeler Lisa · aujourd'hui 10:01"_s);
        QVERIFY(assistant.reminders().add(u"Banque"_s, start.addSecs(60)));
        // Beyond what one timer holds.
        QVERIFY(assistant.reminders().add(u"Loin"_s, start.addDays(26)));
        QCOMPARE(assistant.reminders().upcoming().size(), 3);

        // The reminders are due 60,000 ms after the start: nothing may fire at 59,999, and both
        // must fire on the next millisecond.
        rig.advance(59999);
        QVERIFY(firedTitles(assistant).isEmpty());
        rig.advance(1);
        // Same second: file order, each once, with sound and voice.
        QCOMPARE(firedTitles(assistant), QStringList({ u"Appeler Lisa"_s, u"Banque"_s }));
        // Both fired in one step, and the glance belongs to the later of the two, "Banque".
        QCOMPARE(assistant.notices().glance()->title, u"Banque"_s);
        QCOMPARE(assistant.notices().glance()->body, u"10:01"_s);
        QCOMPARE(assistant.notices().glance()->source, u"Rappel"_s);
        QVERIFY(assistant.notices().glance()->level == Level::interrupt);
        // The launch's id closes the notification's id. That is what makes the ids differ after a
        // restart, where the same reminder with the same due time would otherwise look like a
        // repeat.
        QVERIFY(assistant.notices().glance()->id.endsWith(u':' + assistant.reminders().launchID()));
        // Firing does not complete a reminder: both are still in upcoming(), with "Banque" second.
        QCOMPARE(Reminders::reminderID(assistant.notices().glance()->id),
            std::optional(assistant.reminders().upcoming().at(1).id));
        QCOMPARE(rig.player.names(),
            QStringList({ u"message-new-instant"_s, u"message-new-instant"_s }));
        QCOMPARE(rig.voice.said, QStringList({ u"Rappel : Appeler Lisa"_s, u"Rappel : Banque"_s }));
        QVERIFY(assistant.mood() == Mood::alert);
        // Neither an hour more nor a wake from sleep, which can make the driver look at its list
        // again, may fire them a second time.
        rig.advance(3600 * 1000);
        rig.workspace.wake();
        QCOMPARE(firedTitles(assistant).size(), 2);

        // 26 days are 2,246,400,000 ms, more than the 2,147,483,647 that a signed 32-bit count of
        // milliseconds holds, or about 24.8 days. The driver therefore has to cover such a wait in
        // more than one step, and the qint64 cast keeps this product from overflowing an int.
        rig.advance(qint64(26) * 86400 * 1000);
        QCOMPARE(firedTitles(assistant).last(), u"Loin"_s);

        // After a restart what is due and not done fires again, once, under new ids.
        Assistant& again = restart(rig);
        // Three notifications kept in the inbox from the first launch, and three from this one.
        QCOMPARE(firedTitles(again).size(), 6);
        rig.advance(60000);
        QCOMPARE(firedTitles(again).size(), 6);
    }

    // Follows one reminder through restart, re-dating, snoozing, completion and removal. Snoozing
    // and completing settle its notifications, which means that they are marked read and the
    // glance goes, whichever launch they came from.
    void changesSettleTheirNotifications()
    {
        AssistantRig rig;
        Assistant& first = rig.make();
        const QDateTime due = rig.clock.now().addSecs(60);
        QVERIFY(first.reminders().add(u"Thé"_s, due));
        const QUuid id = first.reminders().all().first().id;
        rig.advance(60000);
        // The reminder is past due and not done, so the new launch fires it again beside the
        // stored notification.
        Assistant& assistant = restart(rig);
        // This launch's notification and the earlier one's.
        QCOMPARE(unreadReminderIDs(assistant, id).size(), 2);
        QVERIFY(assistant.notices().glance());

        // A re-date settles nothing.
        const QDateTime redated = rig.clock.now().addSecs(3600);
        // setDue() changes the date alone: snoozedFrom stays empty too, which is how a re-date
        // differs from a snooze.
        assistant.reminders().setDue(id, redated);
        QCOMPARE(unreadReminderIDs(assistant, id).size(), 2);
        QVERIFY(assistant.notices().glance());
        QVERIFY(!assistant.reminders().all().first().snoozedFrom);

        // Snoozing reaches the earlier launch's notification as well as this one's. It keeps the
        // due date it replaces, here the re-dated one and not the first.
        assistant.reminders().snooze(id, rig.clock.now().addSecs(600));
        QVERIFY(unreadReminderIDs(assistant, id).isEmpty());
        QVERIFY(!assistant.notices().glance());
        QCOMPARE(assistant.reminders().all().first().snoozedFrom, std::optional(redated));
        // Ten minutes later it fires once. The two notifications settled before stay read, so a
        // single unread id is left.
        rig.advance(600000);
        QCOMPARE(unreadReminderIDs(assistant, id).size(), 1);
        QCOMPARE(Reminders::reminderID(assistant.notices().glance()->id), std::optional(id));

        // A completed reminder stays in all(), marked done, but leaves upcoming(). With its glance
        // gone the face returns from alert to idle.
        assistant.reminders().complete(id);
        QVERIFY(unreadReminderIDs(assistant, id).isEmpty());
        QVERIFY(!assistant.notices().glance());
        QVERIFY(assistant.reminders().all().first().done);
        QVERIFY(assistant.reminders().upcoming().isEmpty());
        QVERIFY(assistant.mood() == Mood::idle);

        assistant.reminders().remove(id);
        QVERIFY(assistant.reminders().all().isEmpty());
        // Removing the last reminder leaves a file with an empty array, not a missing file.
        const QJsonDocument written = QJsonDocument::fromJson(rig.env.readFile(remindersFile(rig)));
        QVERIFY(written.isArray() && written.array().isEmpty());
    }

    // The ids have the form "rappel:", a UUID, then the due time in seconds and the launch id. The
    // last two parts may be absent, but the UUID must be whole and the prefix must stand at the
    // very start: "odrin-rappel:" contains "rappel:" and is still refused.
    void reminderIDs_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("found");
        const QString uuid = u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s;
        QTest::newRow("ours") << u"rappel:"_s + uuid + u":1748858460:ABCDEF12"_s << true;
        QTest::newRow("lower case") << u"rappel:"_s + uuid.toLower() + u":1:x"_s << true;
        QTest::newRow("bare") << u"rappel:"_s + uuid << true;
        QTest::newRow("short") << u"rappel:E621E1F8-C36C"_s << false;
        QTest::newRow("another source") << u"odrin-rappel:"_s + uuid << false;
    }
    void reminderIDs()
    {
        QFETCH(QString, id);
        QFETCH(bool, found);
        QCOMPARE(Reminders::reminderID(id).has_value(), found);
        // Comparing QUuid values rather than text lets the lower-case row match the same reminder.
        if (found)
            QCOMPARE(*Reminders::reminderID(id), QUuid(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s));
    }

    // While the file cannot be parsed, no change may be written, because a write would replace
    // whatever the user could still recover from it. The notifications must not change either.
    void unreadableFileChangesNothing()
    {
        AssistantRig rig;
        const QByteArray damaged = "[{\"id\": ";
        QVERIFY(rig.env.writeFile(remindersFile(rig), damaged));
        Assistant& assistant = rig.make();
        QCOMPARE(*assistant.saveError(),
            u"reminders.json est illisible : les rappels ne seront pas modifiés."_s);

        // The refusal shows twice: as a glance for the user, and as a save error whose text goes
        // on with a detail in brackets, hence the check on its start only.
        QVERIFY(!assistant.reminders().add(u"Pain"_s, rig.clock.now().addSecs(60)));
        QCOMPARE(assistant.notices().glance()->title, u"Rappel non enregistré"_s);
        QCOMPARE(assistant.notices().glance()->body, u"reminders.json est illisible."_s);
        QVERIFY(assistant.saveError()->startsWith(
            u"reminders.json est illisible : rien n'a été modifié ("_s));

        // A reminder's notification from before the damage stays as it is.
        const QUuid id = QUuid::createUuid();
        // Built by hand in the shape the driver uses; 1748858460 is 10:01 UTC on 2 June 2025, one
        // minute after the rig's clock starts.
        const QString shown = u"rappel:"_s + Uuid::text(id) + u":1748858460:ABCDEF12"_s;
        assistant.receive(note(shown, Level::interrupt));
        // None of the three changes can be stored, so none may settle the notification. If one
        // did, the reminder would vanish from view although nothing had been done about it.
        assistant.reminders().complete(id);
        assistant.reminders().snooze(id, rig.clock.now().addSecs(600));
        assistant.reminders().remove(id);
        QCOMPARE(assistant.notices().glance()->id, shown);
        QVERIFY(assistant.notices().inbox().unread.contains(shown));
        // Compared byte for byte, so even a rewrite of the same broken content in another form
        // would show.
        QCOMPARE(rig.env.readFile(remindersFile(rig)), damaged);

        // A later success clears a reminder error, and only such an error.
        QVERIFY(rig.env.writeFile(remindersFile(rig), "[]"));
        // The file was mended while the assistant ran, and the next change reads it again, so no
        // restart is needed to recover.
        QVERIFY(assistant.reminders().add(u"Pain"_s, rig.clock.now().addSecs(60)));
        QVERIFY(!assistant.saveError());
        // The message of another part of the assistant is put in place first; completing a
        // reminder succeeds and must leave it standing.
        assistant.setSaveError(u"Google Chat : refusé"_s);
        assistant.reminders().complete(assistant.reminders().all().first().id);
        QCOMPARE(*assistant.saveError(), u"Google Chat : refusé"_s);
    }

    // Paris is one hour ahead of UTC in winter and two in summer, so nine o'clock there is 08:00
    // or 07:00 UTC. The times are given in UTC so that no row is ambiguous around a clock change.
    void tomorrowNine_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("expected");
        const auto utc = [](int month, int day, int hour, int minute) {
            return QDateTime(QDate(2025, month, day), QTime(hour, minute), QTimeZone::utc());
        };
        // 22:30 UTC is 23:30 in Paris on 29 March. The next day is already on summer time, so nine
        // o'clock is 07:00 UTC; counting a fixed number of hours from winter time would land at
        // ten.
        QTest::newRow("eve of spring forward") << utc(3, 29, 22, 30) << utc(3, 30, 7, 0);
        QTest::newRow("during the gap") << utc(3, 30, 1, 30) << utc(3, 31, 7, 0);
        QTest::newRow("eve of fall back") << utc(10, 25, 12, 0) << utc(10, 26, 8, 0);
        // 00:30 UTC is the first of the two 02:30s in Paris on 26 October. The day is still the
        // 26th, so the answer is the 27th at 08:00 UTC.
        QTest::newRow("in the repeated hour") << utc(10, 26, 0, 30) << utc(10, 27, 8, 0);
        // 22:30 UTC on 1 June is already 00:30 on the 2nd in Paris, so tomorrow is the 3rd. Taking
        // the day from UTC would give the 2nd.
        QTest::newRow("local day ahead of UTC") << utc(6, 1, 22, 30) << utc(6, 3, 7, 0);
    }
    void tomorrowNine()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, expected);
        // The zone is passed in, so the result does not depend on that of the machine running the
        // test.
        const Calendar paris { QTimeZone("Europe/Paris") };
        QCOMPARE(Reminders::tomorrowNine(from, paris), expected);
    }

    // Walks the notes app's tasks through their whole life: shown ten minutes ahead, opened,
    // postponed, and met again after a restart. The clock stands at 10:00 at launch, so the tasks
    // due at 10:05 show and the one due at 10:30 waits.
    void odrinRemindersShowAndSettle()
    {
        AssistantRig rig;
        writeExport(rig,
            { task(u"Relire le devis"_s, u"2025-06-02T10:05:00Z"_s, u"odrin://note/devis"_s),
                task(u"Sans lien"_s, u"2025-06-02T10:05:00Z"_s, u"https://example.org/"_s),
                task(u"Plus tard"_s, u"2025-06-02T10:30:00Z"_s, u"odrin://note/tard"_s) });
        rig.workspace.setHandler(u"odrin"_s, u"odrin.desktop"_s);
        Assistant& assistant = rig.make();
        // The two due within ten minutes, at start.
        QCOMPARE(assistant.notices().glance()->title, u"Sans lien"_s);
        QCOMPARE(assistant.notices().glance()->body, u"à 10:05"_s);
        QCOMPARE(assistant.notices().glance()->source, u"Odrin"_s);
        QVERIFY(assistant.reminders().isOdrinReminder(*assistant.notices().glance()));
        QCOMPARE(rig.player.names(), QStringList({ u"bip"_s, u"bip"_s }));
        QVERIFY(rig.defaults.contains(u"odrin.reminders"_s));
        // Both are copied, because opening a reminder clears the glance and changes the inbox that
        // they come from. The inbox is newest first, so index 1 is the task shown before "Sans
        // lien".
        const TavioNotification unlinked = *assistant.notices().glance();
        const TavioNotification linked = assistant.notices().inbox().items.at(1);
        QCOMPARE(linked.title, u"Relire le devis"_s);

        // The task's link is a web address and not an odrin: one, so nothing is opened, but the
        // reminder is settled all the same.
        assistant.reminders().openOdrinReminder(unlinked);
        QVERIFY(rig.workspace.opened().isEmpty());
        QVERIFY(!assistant.notices().glance());
        assistant.reminders().openOdrinReminder(linked);
        QCOMPARE(rig.workspace.opened().size(), 1);
        QCOMPARE(rig.workspace.opened().first().url, QUrl(u"odrin://note/devis"_s));
        QVERIFY(!assistant.notices().inbox().unread.contains(linked.id));
        // Once opened, the notification no longer leads to a task, so it stops counting as one of
        // these reminders.
        QVERIFY(!assistant.reminders().isOdrinReminder(linked));

        // The third on the clock's check ten minutes before it; postponed, back 15 min later.
        rig.advance(20 * 60000);
        // Moving time runs only the delays that came due. The tasks are looked at on the clock's
        // tick, so the test has to call it after each step. It is now 10:20, exactly ten minutes
        // before the task.
        assistant.clockTick();
        QCOMPARE(assistant.notices().glance()->title, u"Plus tard"_s);
        const TavioNotification later = *assistant.notices().glance();
        // Postponing settles the notification at once and counts from now: at 10:20 it sets the
        // return for 10:35, so the tick at 10:34 shows nothing and the one at 10:35 does.
        assistant.reminders().postponeOdrinReminder(later);
        QVERIFY(!assistant.notices().glance());
        QVERIFY(!assistant.notices().inbox().unread.contains(later.id));
        rig.advance(14 * 60000);
        assistant.clockTick();
        QVERIFY(!assistant.notices().glance());
        rig.advance(60000);
        assistant.clockTick();
        QCOMPARE(assistant.notices().glance()->title, u"Plus tard"_s);
        // The return has an id of its own. Under the old id it would be a repeat of something
        // already read.
        QVERIFY(assistant.notices().glance()->id != later.id);

        // After a restart an old glance finds no task: it only settles.
        const TavioNotification old = *assistant.notices().glance();
        Assistant& again = restart(rig);
        QVERIFY(!again.reminders().isOdrinReminder(old));
        // The link between a notification and its task does not outlive the launch. Opening and
        // postponing can then only mark the old one read, and the count of opened addresses stays
        // at 1 from before.
        again.reminders().openOdrinReminder(old);
        again.reminders().postponeOdrinReminder(old);
        QCOMPARE(rig.workspace.opened().size(), 1);
        QVERIFY(!again.notices().inbox().unread.contains(old.id));
    }

    // The glance shows in every row; the settings decide only whether it is heard.
    void odrinReminderSounds_data()
    {
        QTest::addColumn<bool>("quietHour");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QStringList>("played");
        QTest::newRow("chosen") << false << u"bip"_s << false << QStringList { u"bip"_s };
        QTest::newRow("none chosen") << false << QString() << false << QStringList();
        QTest::newRow("quiet hour") << true << u"bip"_s << false << QStringList();
        QTest::newRow("muted") << false << u"bip"_s << true << QStringList();
    }
    void odrinReminderSounds()
    {
        QFETCH(bool, quietHour);
        QFETCH(QString, sound);
        QFETCH(bool, muted);
        QFETCH(QStringList, played);
        AssistantRig rig;
        if (quietHour)
            rig.quietNow();
        // The rig chooses a glance sound when it is built, so "none chosen" has to take that key
        // away rather than leave it unset.
        if (sound.isEmpty())
            rig.defaults.remove(u"sound.glance"_s);
        rig.defaults.set(u"sound.muted"_s, muted);
        // Due at the very minute of launch: a task is still shown when no time is left before it.
        writeExport(rig, { task(u"Appel"_s, u"2025-06-02T10:00:00Z"_s, u"odrin://a"_s) });
        Assistant& assistant = rig.make();
        QCOMPARE(assistant.notices().glance()->title, u"Appel"_s);
        QCOMPARE(rig.player.names(), played);
    }
};

TAVIO_TEST(AssistantRemindersTest)
#include "AssistantRemindersTest.moc"
