/*
 * Builds the end-of-day card over a real model with fake services, publishes summaries into that
 * model and reads back what the card lays out. Most tests create a rig, publish a day through it,
 * then compare the texts in layout order or click a button and look at the model, the beep count
 * or the card again. The table of done lines needs no rig, since it calls a static function of the
 * card. Dates are fixed in June 2025, UTC, so the expected texts don't depend on the day of the
 * run.
 */
#include "Tavio/Summaries/DayEndCard.h"
#include "Tavio/Summaries/DayEndModel.h"

#include "Base/Defaults.h"
#include "Base/TavioHome.h"
#include "Hub/HubClient.h"
#include "Runner/RunnerClient.h"

#include "support/FakeCalendarSource.h"
#include "support/FakeWorkspace.h"
#include "support/MemorySecretStore.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2025, 6, day), QTime(hour, 0), QTimeZone::utc());
}

// Each project lasts a minute less than the one before, so the list comes sorted from longest to
// shortest and its sum shows whether a project was left out. Names count from 0: projects(7) runs
// from "Projet 0" at 3600 s to "Projet 6" at 3240 s.
QList<DayEnd::ProjectTime> projects(int count, double seconds = 3600)
{
    QList<DayEnd::ProjectTime> made;
    for (int i = 0; i < count; ++i)
        made.append({ u"Projet %1"_s.arg(i), seconds - i * 60 });
    return made;
}

// Counts from 1, unlike the projects: numbered("T-", 4) gives T-1 to T-4.
QStringList numbered(const QString& head, int count)
{
    QStringList made;
    for (int i = 1; i <= count; ++i)
        made.append(head + QString::number(i));
    return made;
}

// The order of the members matters: they are built from top to bottom and destroyed in reverse.
// The defaults need the folder of env, the hub needs the secrets and the clock, the model is
// handed the services above it, and the card, built last on the model, goes first.
struct DayEndCardRig {
    TempEnv env;
    TestClock clock { at(2, 18) };
    Defaults defaults { env.path(u"defaults.json"_s) };
    MemorySecretStore secrets;
    HubClient hub { secrets, clock };
    FakeCalendarSource calendar;
    FakeWorkspace workspace;
    int beeps = 0;
    RunnerClient runner;
    // The beep is a callback that counts, so a test can tell a refused action from a successful
    // one without any sound. It captures this, which ties the model to this very rig: the rig must
    // not be copied or moved.
    DayEndModel model { DayEndModel::Services {
        clock, defaults, hub, runner, calendar, workspace, [this] { ++beeps; }, Calendar {} } };
    DayEndCard card { model };

    // With notesApp false the workspace knows no notes app, which is the case where the card
    // offers no note button.
    explicit DayEndCardRig(bool notesApp = true)
    {
        if (notesApp)
            workspace.install(u"fr.vun.odrin"_s, u"fr.vun.odrin.desktop"_s);
        card.resize(360, 800);
    }

    void show(const DayEnd& summary)
    {
        model.publish(summary);
        // Outside a running event loop, objects given to deleteLater stay alive until this event
        // is delivered. Without it, findChild could still return a widget of the previous content.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The card's texts in the order of its layout, top to bottom and left to right.
    QStringList texts() const
    {
        QStringList found;
        if (card.layout())
            collect(*card.layout(), found);
        return found;
    }

    // Goes down into nested layouts depth first, so the texts of a row stay together, left to
    // right, before the next row. Spacers and widgets other than labels and buttons add nothing.
    // Since it walks the layout and not the screen, it also works on a card that was never drawn.
    static void collect(QLayout& layout, QStringList& found)
    {
        for (int i = 0; i < layout.count(); ++i) {
            QLayoutItem* item = layout.itemAt(i);
            if (QLayout* inner = item->layout())
                collect(*inner, found);
            else if (const auto* label = qobject_cast<const QLabel*>(item->widget()))
                found.append(label->text());
            else if (const auto* button = qobject_cast<const QAbstractButton*>(item->widget()))
                found.append(button->text());
        }
    }

    // Looked up anew at each call: a pointer kept from before a rebuild of the card may be
    // dangling.
    QAbstractButton* noteButton() const
    {
        return card.findChild<QAbstractButton*>(u"noteButton"_s);
    }

    // New rows show at the event loop's next turn once the card is on screen.
    void layOut()
    {
        card.show();
        QCoreApplication::processEvents();
        card.grab();
    }
};

} // namespace

class DayEndCardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void doneLines_data()
    {
        QTest::addColumn<qint64>("ok");
        QTest::addColumn<qint64>("failed");
        QTest::addColumn<int>("tickets");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("nothing") << qint64(0) << qint64(0) << 0 << 0 << QStringList();
        QTest::newRow("3 ok, 1 failed") << qint64(3) << qint64(1) << 0 << 0
                                        << QStringList { u"Ruddo : 3 réussis, 1 en échec"_s };
        QTest::newRow("1 ok") << qint64(1) << qint64(0) << 0 << 0
                              << QStringList { u"Ruddo : 1 réussi"_s };
        // Zero takes the singular, "0 réussi", and the successes are named even when all the runs
        // failed; with no run at all, as in the first row, the line is absent.
        QTest::newRow("0 ok, 2 failed") << qint64(0) << qint64(2) << 0 << 0
                                        << QStringList { u"Ruddo : 0 réussi, 2 en échec"_s };
        QStringList four;
        for (const QString& ticket : numbered(u"T-"_s, 4))
            four.append(u"Ticket fermé : "_s + ticket);
        QTest::newRow("four tickets, no overflow") << qint64(0) << qint64(0) << 4 << 0 << four;
        // Four tickets are named and the rest counted: six give T-1 to T-4, then 6 - 4 = 2 others.
        // Exactly four add no such line.
        QTest::newRow("six tickets") << qint64(0) << qint64(0) << 6 << 0
                                     << (QStringList(four) << u"et 2 autres tickets fermés"_s);
        QStringList tasks;
        for (const QString& task : numbered(u"Tâche "_s, 4))
            tasks.append(u"Tâche cochée : "_s + task);
        QTest::newRow("five tasks: the words stay plural") << qint64(
            0) << qint64(0) << 0 << 5 << (QStringList(tasks) << u"et 1 autres tâches cochées"_s);
    }

    void doneLines()
    {
        QFETCH(qint64, ok);
        QFETCH(qint64, failed);
        QFETCH(int, tickets);
        QFETCH(int, tasks);
        QFETCH(QStringList, lines);
        DayEnd summary(at(2, 18));
        summary.runsOK = ok;
        summary.runsFailed = failed;
        summary.ticketsClosed = numbered(u"T-"_s, tickets);
        summary.odrinDone = numbered(u"Tâche "_s, tasks);
        QCOMPARE(DayEndCard::doneLines(summary), lines);

        // Releases come after the runs, all of them.
        summary.releases = { u"v1"_s, u"v2"_s };
        const QStringList withReleases = DayEndCard::doneLines(summary);
        // The runs take one line, whatever their number, and none when both counts are 0, so the
        // releases start at index 1 or 0. Tickets and tasks come after them and don't shift this.
        const qsizetype runs = ok + failed > 0 ? 1 : 0;
        QCOMPARE(withReleases.mid(runs, 2), (QStringList { u"Publiée : v1"_s, u"Publiée : v2"_s }));
    }

    void nothingWithoutASummary()
    {
        DayEndCardRig rig;
        QVERIFY(rig.card.isHidden());
        QVERIFY(rig.texts().isEmpty());
    }

    void emptyDay()
    {
        DayEndCardRig rig;
        rig.show(DayEnd(at(2, 18)));
        rig.layOut();
        QVERIFY(!rig.card.isHidden());
        QCOMPARE(rig.texts(),
            (QStringList { u"Fin de journée"_s, u"✕"_s,
                u"Rien de noté aujourd’hui. Bonne soirée !"_s, u"Noter dans Odrin"_s }));
        QVERIFY(!rig.card.findChild<QLabel*>(u"total"_s));

        // A remark shows below the empty-day text.
        DayEnd remarked(at(2, 18));
        remarked.notes = { DayEndModel::runnerNote };
        rig.show(remarked);
        rig.layOut();
        // Index 0 is the title and 1 the close button, so the content starts at 2.
        const QStringList texts = rig.texts();
        QCOMPARE(texts.mid(2, 2),
            (QStringList {
                u"Rien de noté aujourd’hui. Bonne soirée !"_s, DayEndModel::runnerNote }));
    }

    void projectsWeekAndTomorrow()
    {
        DayEndCardRig rig;
        DayEnd summary(at(2, 18));
        // Seven projects today and six this week, more than the card has rows for, so that both
        // cuts are seen.
        summary.projects = projects(7);
        summary.week = projects(6, 7200);
        // An event over the whole day, midnight to midnight, without a title: it is shown as
        // "journée · Occupé". With the four meetings after it there are five events, of which the
        // card shows this one and the first three meetings.
        summary.tomorrow = { DayEvent { std::nullopt, at(3, 0), at(4, 0), true } };
        for (int i = 0; i < 4; ++i)
            summary.tomorrow.append(
                DayEvent { u"Réunion %1"_s.arg(i), at(3, 9 + i), at(3, 10 + i), false });
        rig.show(summary);
        rig.layOut();
        const QStringList texts = rig.texts();
        const QLabel* total = rig.card.findChild<QLabel*>(u"total"_s);
        QVERIFY(total);
        // The total counts all seven projects, not just the five shown: 7 × 3600 - 60 × (0 + 1 + …
        // + 6) = 23940 s, or 6 h 39. The week's header does the same with six: 6 × 7200 - 60 × 15
        // = 42300 s, or 11 h 45.
        QCOMPARE(total->text(), u"6 h 39"_s);
        const qsizetype week = texts.indexOf(u"CETTE SEMAINE · 11 h 45"_s);
        QVERIFY(week > 0);
        // Five rows today, four under the week's header.
        QCOMPARE(texts.mid(0, week).filter(u"Projet"_s).size(), 5);
        QVERIFY(!texts.mid(0, week).contains(u"Projet 5"_s));
        const qsizetype tomorrow = texts.indexOf(u"DEMAIN"_s);
        QCOMPARE(texts.mid(week, tomorrow - week).filter(u"Projet"_s).size(), 4);
        // After the header come the first project's name, then its time: 7200 s.
        QCOMPARE(texts.at(week + 2), u"2 h 00"_s);
        QCOMPARE(texts.at(tomorrow + 1), u"journée · Occupé"_s);
        QCOMPARE(texts.filter(u"Réunion"_s).size(), 3);
        QVERIFY(!texts.filter(u"Réunion 3"_s).size());
        QVERIFY(!texts.contains(u"FAIT"_s));
        QVERIFY(!texts.contains(u"Rien de noté aujourd’hui. Bonne soirée !"_s));
        // Drawn on the dark notch: the rows' white text is there.
        QPalette dark = rig.card.palette();
        dark.setColor(QPalette::Window, Qt::black);
        rig.card.setPalette(dark);
        // Makes the card paint the black of its palette behind the rows, so that bright pixels can
        // only come from what is drawn on top.
        rig.card.setAutoFillBackground(true);
        const QImage picture = rig.card.grab().toImage();
        int bright = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                bright += QColor(picture.pixel(x, y)).lightness() > 200 ? 1 : 0;
        QVERIFY(bright > 500);

        // A week of 2 h without a project today: the week alone, no empty-day text.
        DayEnd weekOnly(at(2, 18));
        weekOnly.week = { { u"Site"_s, 7200 } };
        rig.show(weekOnly);
        QCOMPARE(rig.texts().mid(2),
            (QStringList {
                u"CETTE SEMAINE · 2 h 00"_s, u"Site"_s, u"2 h 00"_s, u"Noter dans Odrin"_s }));
    }

    void noteButton()
    {
        DayEndCardRig rig;
        // These two bytes are not valid UTF-8. The file sits at the path of the daily note for the
        // rig's clock, 2 June, so the click has to deal with an existing note that it can't
        // decode.
        QVERIFY(rig.env.writeFile(
            TavioHome::documents() + u"/Odrin/Bac à sable/Journal/2025-06-02.md"_s,
            QByteArray("\xff\xfe")));
        rig.show(DayEnd(at(2, 18)));
        rig.layOut();
        QAbstractButton* note = rig.noteButton();
        QVERIFY(note);
        QCOMPARE(
            note->toolTip(), u"Ajoute ce résumé à ta note du jour, dans le Bac à sable d’Odrin."_s);
        QVERIFY(note->isEnabled());
        // A note that cannot be read: a beep, the button as it was.
        note->click();
        QCOMPARE(rig.beeps, 1);
        QCOMPARE(rig.noteButton()->text(), u"Noter dans Odrin"_s);

        QVERIFY(
            QFile::remove(TavioHome::documents() + u"/Odrin/Bac à sable/Journal/2025-06-02.md"_s));
        rig.noteButton()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Still 1: the second click, with the bad file gone, succeeded without a beep. The button
        // then stays, renamed and disabled, so the same summary can't be noted twice from it.
        QCOMPARE(rig.beeps, 1);
        QCOMPARE(rig.noteButton()->text(), u"Noté dans Odrin"_s);
        QVERIFY(!rig.noteButton()->isEnabled());

        // Without the notes app, no button.
        DayEndCardRig bare(false);
        bare.show(DayEnd(at(2, 18)));
        QVERIFY(!bare.noteButton());
        QVERIFY(!bare.texts().contains(u"Noter dans Odrin"_s));
    }

    void closeButton()
    {
        DayEndCardRig rig;
        rig.show(DayEnd(at(2, 18)));
        rig.layOut();
        // The close button shows only "✕", so it is found by the name it gives to screen readers.
        for (QAbstractButton* button : rig.card.findChildren<QAbstractButton*>())
            if (button->accessibleName() == u"Fermer la fin de journée"_s)
                button->click();
        // Closing clears the summary in the model as well as hiding the card, so publishing one
        // again is enough to bring it back.
        QVERIFY(!rig.model.summary());
        QVERIFY(rig.card.isHidden());
        // Asked again from the settings, it shows again.
        rig.show(DayEnd(at(2, 18)));
        QVERIFY(!rig.card.isHidden());
    }
};

TAVIO_TEST(DayEndCardTest)

#include "DayEndCardTest.moc"
