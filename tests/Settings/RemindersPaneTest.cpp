/*
 * Checks the reminders pane against the assistant's reminders: edits go in through the widgets,
 * and the result is read from the stored list and from the rows shown afterwards. A row is found
 * by a prefix for its kind plus the reminder's id, so two reminders with the same text stay apart.
 * After each click or edit, settle() runs before anything is looked up, and rows are fetched anew
 * because a change can move a reminder to another section.
 */
#include "SettingsRig.h"

#include "Launch/Reminder.h"
#include "Launch/ReminderWording.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/RemindersPane.h"
#include "support/TestMain.h"
#include "support/WidgetLookup.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The kind is "reminder:" for one still to come and "done:" for a finished one. Returns null when
// the pane has no such row.
QWidget* row(QWidget* pane, const QString& kind, const Reminder& reminder)
{
    return pane->findChild<QWidget*>(kind + reminder.id.toString(QUuid::WithoutBraces));
}

// Runs what a click left on the event queue, so the pane is read in its new state.
void settle()
{
    QCoreApplication::processEvents();
}

} // namespace

// Under Europe/Paris: the rig's clock stands at 2 June 2025, 12:00 local time.
class RemindersPaneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void empty()
    {
        SettingsRig rig;
        RemindersPane pane(*rig.base.assistant, rig.base.clock);
        QVERIFY(shows(&pane, u"none"_s));
        QCOMPARE(pane.findChild<QLabel*>(u"none"_s)->text(), u"Aucun rappel à venir."_s);
        QVERIFY(pane.findChild<QLabel*>(u"footer"_s)
                    ->text()
                    .startsWith(u"Dans le lanceur (Alt+Espace)"_s));
        // The section must be absent, not merely hidden, since findChild() also finds hidden
        // widgets.
        QVERIFY(!pane.findChild<QWidget*>(u"recent"_s));
    }

    void upcomingDoneAndBack()
    {
        SettingsRig rig;
        Assistant& assistant = *rig.base.assistant;
        const QDateTime now = rig.base.clock.now();
        // One reminder is a minute late and the other an hour ahead, with the same text on
        // purpose: an action that went by text would hit both or the wrong one.
        QVERIFY(assistant.reminders().add(u"appeler Tilo"_s, now.addSecs(-60)));
        QVERIFY(assistant.reminders().add(u"appeler Tilo"_s, now.addSecs(3600)));
        RemindersPane pane(assistant, rig.base.clock);
        // A copy taken before any click; its ids and due times serve as the reference after the
        // reminders have changed. The late one comes first.
        const QList<Reminder> upcoming = assistant.reminders().upcoming();
        QCOMPARE(upcoming.size(), 2);
        // Late: amber; later: the text colour.
        QCOMPARE(row(&pane, u"reminder:"_s, upcoming[0])
                     ->findChild<QLabel*>(u"text"_s)
                     ->palette()
                     .color(QPalette::WindowText),
            Palette::amber);
        QCOMPARE(row(&pane, u"reminder:"_s, upcoming[1])
                     ->findChild<QLabel*>(u"text"_s)
                     ->palette()
                     .color(QPalette::WindowText),
            Palette::text);
        QCOMPARE(row(&pane, u"reminder:"_s, upcoming[1])->findChild<QDateTimeEdit*>()->dateTime(),
            now.addSecs(3600).toLocalTime());

        // Same text, done one at a time by id.
        QTest::mouseClick(
            row(&pane, u"reminder:"_s, upcoming[0])->findChild<QPushButton*>(u"done"_s),
            Qt::LeftButton);
        settle();
        QCOMPARE(assistant.reminders().upcoming().size(), 1);
        QWidget* done = row(&pane, u"done:"_s, upcoming[0]);
        QVERIFY(done);
        QVERIFY(done->findChild<QLabel*>(u"text"_s)->font().strikeOut());
        // A finished reminder still shows the time it was due, not the time it was ticked off.
        QCOMPARE(done->findChild<QLabel*>(u"when"_s)->text(),
            reminderWhen(upcoming[0].due, now, Calendar::current()));

        QTest::mouseClick(done->findChild<QPushButton*>(u"tomorrow"_s), Qt::LeftButton);
        settle();
        // The other reminder is not done, so with this one back among the upcoming the section has
        // nothing left to show and goes.
        QVERIFY(!pane.findChild<QWidget*>(u"recent"_s));
        // Found by id, since its place in the list may change with its due time.
        const Reminder back
            = *std::find_if(assistant.reminders().all().begin(), assistant.reminders().all().end(),
                [&](const Reminder& r) { return r.id == upcoming[0].id; });
        QVERIFY(!back.done);
        // "Tomorrow" means 09:00 on the day after the clock's date, not a day added to the old
        // time: due on 2 June at 11:59, it moves to 3 June 09:00 and not to 11:59.
        QCOMPARE(back.due.toLocalTime(), QDateTime(QDate(2025, 6, 3), QTime(9, 0)));

        // Moving one with the date picker.
        auto* picker = row(&pane, u"reminder:"_s, upcoming[1])->findChild<QDateTimeEdit*>();
        picker->setDateTime(QDateTime(QDate(2025, 6, 10), QTime(8, 30)));
        // Setting the value from code does not emit editingFinished, so the test sends the signal
        // a user would cause by leaving the field.
        Q_EMIT picker->editingFinished();
        settle();
        QCOMPARE(
            std::find_if(assistant.reminders().all().begin(), assistant.reminders().all().end(),
                [&](const Reminder& r) { return r.id == upcoming[1].id; })
                ->due.toLocalTime(),
            QDateTime(QDate(2025, 6, 10), QTime(8, 30)));

        QTest::mouseClick(
            row(&pane, u"reminder:"_s, upcoming[1])->findChild<QPushButton*>(u"delete"_s),
            Qt::LeftButton);
        settle();
        // The one left is the reminder that was moved to tomorrow.
        QCOMPARE(assistant.reminders().all().size(), 1);
    }

    void unreadableFile()
    {
        SettingsRig rig;
        Assistant& assistant = *rig.base.assistant;
        QVERIFY(assistant.reminders().add(u"sortir le linge"_s, rig.base.clock.now().addSecs(600)));
        RemindersPane pane(assistant, rig.base.clock);
        const Reminder reminder = assistant.reminders().upcoming().first();
        // The file is spoilt after the reminder was added and the pane built, so it is the write
        // caused by the click that meets it.
        QVERIFY(rig.base.env.writeFile(ReminderStore::standard().url, "illisible"));
        QTest::mouseClick(row(&pane, u"reminder:"_s, reminder)->findChild<QPushButton*>(u"done"_s),
            Qt::LeftButton);
        settle();
        // The refused change must leave no trace: the reminder is still upcoming, its row remains,
        // and the last check finds the file's bytes as they were.
        QCOMPARE(assistant.reminders().upcoming().size(), 1);
        QVERIFY(row(&pane, u"reminder:"_s, reminder));
        QVERIFY(shows(&pane, u"error"_s));
        QVERIFY(pane.findChild<QLabel*>(u"error"_s)
                    ->text()
                    .startsWith(u"reminders.json est illisible : rien n'a été modifié ("_s));
        QCOMPARE(rig.base.env.readFile(ReminderStore::standard().url), "illisible"_ba);
    }
};

TAVIO_TEST(RemindersPaneTest)
#include "RemindersPaneTest.moc"
