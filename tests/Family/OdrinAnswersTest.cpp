#include "Family/OdrinAnswers.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QTimeZone zone()
{
    return QTimeZone(3600);
}

QDateTime at(int h, int m, int day = 14)
{
    return QDateTime(QDate(2025, 3, day), QTime(h, m), zone());
}

OdrinTasks::Item task(const QString& text, bool overdue = false,
    const QString& note = u"Projets/Maison"_s, const QString& link = u"odrin://open?file=a"_s,
    std::optional<QString> dueAt = std::nullopt)
{
    return { text, overdue ? u"hier"_s : u"aujourd’hui"_s, overdue, u"Perso"_s, note, link, dueAt };
}

OdrinTasks exportOf(QList<OdrinTasks::Item> items, const QString& date = u"2025-03-14"_s)
{
    OdrinTasks tasks;
    tasks.date = date;
    tasks.tasks = std::move(items);
    return tasks;
}

QStringList titles(const QList<FamilyButton>& buttons)
{
    QStringList out;
    for (const FamilyButton& button : buttons)
        out.append(button.title);
    return out;
}

const FamilyButton openOdrin { u"Ouvrir Odrin"_s, VunApp::odrin };

} // namespace

class OdrinAnswersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void absentAndStaleExports()
    {
        const OdrinTasks stale = exportOf({ task(u"A"_s, true) }, u"2025-03-13"_s);
        for (const auto& tasks : { std::optional<OdrinTasks>(), std::optional(stale) }) {
            QVERIFY(odrinDayItems(tasks, at(9, 0), zone()).isEmpty());
            QVERIFY(odrinLateAnswer(tasks, at(9, 0), zone())
                == (FamilyAnswer { u"Rien en retard dans tes tâches d’Odrin."_s, { openOdrin } }));
        }
        QVERIFY(odrinTasksAnswer(std::nullopt, at(9, 0), zone())
            == (FamilyAnswer {
                u"Odrin n’a pas encore posé tes tâches. Ouvre Odrin une fois."_s, { openOdrin } }));
        QVERIFY(odrinTasksAnswer(stale, at(9, 0), zone())
            == (FamilyAnswer {
                u"Ta liste d’Odrin date du 2025-03-13 : ouvre Odrin pour la mettre à jour."_s,
                { openOdrin } }));
    }

    void rowsAroundTheDueHour_data()
    {
        QTest::addColumn<QString>("dueAt");
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("time"); // invalid: untimed
        QTest::addColumn<bool>("late");
        QTest::addColumn<QString>("detail"); // empty: none

        const QString nineThirty = u"2025-03-14T09:30:00+01:00"_s;
        QTest::newRow("before") << nineThirty << false << u"Projets/Maison"_s << at(8, 0)
                                << at(9, 30) << false << u"Maison"_s;
        QTest::newRow("one hour exactly") << nineThirty << false << u"Projets/Maison"_s
                                          << at(10, 30) << at(9, 30) << false << u"Maison"_s;
        QTest::newRow("past the hour") << nineThirty << false << u"Projets/Maison"_s << at(10, 31)
                                       << QDateTime() << true << u"Maison · prévue à 09:30"_s;
        QTest::newRow("past, no note name") << nineThirty << false << u"/"_s << at(10, 31)
                                            << QDateTime() << true << u"prévue à 09:30"_s;
        QTest::newRow("given in UTC")
            << u"2025-03-14T08:30:00Z"_s << false << u"Maison"_s << at(12, 0) << QDateTime() << true
            << u"Maison · prévue à 09:30"_s;
        QTest::newRow("yesterday, overdue") << u"2025-03-13T09:30:00+01:00"_s << true << u"A/B/"_s
                                            << at(12, 0) << QDateTime() << true << u"B"_s;
        QTest::newRow("yesterday, not overdue") << u"2025-03-13T09:30:00+01:00"_s << false << u"B"_s
                                                << at(12, 0) << QDateTime() << false << u"B"_s;
        QTest::newRow("unreadable time")
            << u"09:30"_s << true << QString() << at(12, 0) << QDateTime() << true << QString();
    }

    void rowsAroundTheDueHour()
    {
        QFETCH(QString, dueAt);
        QFETCH(bool, overdue);
        QFETCH(QString, note);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, time);
        QFETCH(bool, late);
        QFETCH(QString, detail);
        const OdrinTasks::Item item = task(u"Plombier"_s, overdue, note, u"odrin://x"_s, dueAt);
        const auto rows = odrinDayItems(exportOf({ item }), now, zone());
        QCOMPARE(rows.size(), 1);
        const DayItem& row = rows.first();
        QCOMPARE(row.id, u"odrin-"_s + item.key());
        QVERIFY(row.kind == DayItem::Kind::odrin);
        QCOMPARE(row.title, u"Plombier"_s);
        QCOMPARE(row.time.value_or(QDateTime()), time);
        QCOMPARE(row.late, late);
        QCOMPARE(row.detail.value_or(QString()), detail);
        QCOMPARE(row.link, QUrl(u"odrin://x"_s));
    }

    void oneRowPerTask()
    {
        const OdrinTasks tasks
            = exportOf({ task(u"A"_s, true), task(u"B"_s, true), task(u"A"_s, true) });
        const auto rows = odrinDayItems(tasks, at(9, 0), zone());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(odrinLateAnswer(tasks, at(9, 0), zone()).text,
            u"2 tâches en retard :\n- A — Maison\n- B — Maison"_s);
    }

    void lateAnswer()
    {
        const OdrinTasks tasks
            = exportOf({ task(u"Rappeler le garage"_s, true, u"Maison"_s, u"odrin://1"_s),
                task(u"Sans note"_s, true, QString(), u"odrin://2"_s),
                task(u"Même lien"_s, true, u"X"_s, u"odrin://1"_s),
                task(u"Ailleurs"_s, true, u"X"_s, u"https://example.com/"_s),
                task(u"Pas en retard"_s, false, u"X"_s, u"odrin://5"_s),
                task(u"Quatrième"_s, true, u"X"_s, u"odrin://3"_s),
                task(u"Cinquième"_s, true, u"X"_s, u"odrin://4"_s) });
        const FamilyAnswer answer = odrinLateAnswer(tasks, at(9, 0), zone());
        QCOMPARE(answer.text,
            u"6 tâches en retard :\n- Rappeler le garage — Maison\n- Sans note\n- Même lien — X\n"
            "- Ailleurs — X\n- Quatrième — X\n- Cinquième — X"_s);
        QCOMPARE(titles(answer.buttons),
            (QStringList {
                u"Rappeler le garage"_s, u"Sans note"_s, u"Quatrième"_s, u"Ouvrir Odrin"_s }));
        QCOMPARE(answer.buttons.first().url(), QUrl(u"odrin://1"_s));
        QVERIFY(answer.buttons.first().app == VunApp::odrin && !answer.buttons.first().ref);
        QCOMPARE(odrinLateAnswer(exportOf({ task(u"Seule"_s, true) }), at(9, 0), zone()).text,
            u"1 tâche en retard :\n- Seule — Maison"_s);
    }

    void tasksAnswerHeads_data()
    {
        QTest::addColumn<QList<bool>>("overdue");
        QTest::addColumn<qint64>("week");
        QTest::addColumn<QString>("head");

        QTest::newRow("five, two late") << QList<bool> { true, false, true, false, false }
                                        << qint64(0) << u"3 tâches aujourd’hui, 2 en retard :"_s;
        QTest::newRow("one") << QList<bool> { false } << qint64(0) << u"1 tâche aujourd’hui :"_s;
        QTest::newRow("two late") << QList<bool> { true, true } << qint64(0)
                                  << u"0 tâches aujourd’hui, 2 en retard :"_s;
        QTest::newRow("none, week 0")
            << QList<bool> {} << qint64(0) << u"Aucune tâche pour aujourd’hui ni en retard."_s;
        QTest::newRow("none, week 1")
            << QList<bool> {} << qint64(1)
            << u"Aucune tâche pour aujourd’hui ni en retard, 1 tâche d’ici dimanche."_s;
        QTest::newRow("none, week 4")
            << QList<bool> {} << qint64(4)
            << u"Aucune tâche pour aujourd’hui ni en retard, 4 tâches d’ici dimanche."_s;
    }

    void tasksAnswerHeads()
    {
        QFETCH(QList<bool>, overdue);
        QFETCH(qint64, week);
        QFETCH(QString, head);
        QList<OdrinTasks::Item> items;
        for (qsizetype i = 0; i < overdue.size(); ++i)
            items.append(task(u"T"_s + QString::number(i), overdue.at(i)));
        OdrinTasks tasks = exportOf(items);
        tasks.week = week;
        tasks.today = 99; // the counts come from the list itself
        const FamilyAnswer answer = odrinTasksAnswer(tasks, at(9, 0), zone());
        QCOMPARE(answer.text.section(u'\n', 0, 0), head);
        QCOMPARE(answer.text.count(u'\n'), overdue.size());
        QCOMPARE(answer.buttons.last(), openOdrin);
    }

    void tasksAnswerLinesAndButtons()
    {
        const OdrinTasks tasks
            = exportOf({ task(u"Courses"_s, false, u"A/Courses"_s, u"odrin://a"_s),
                task(u"Lait"_s, true, u"B/Courses"_s, u"odrin://b"_s),
                task(u"Sans note"_s, false, QString(), u"odrin://c"_s),
                task(u"Même lien"_s, false, u"C"_s, u"odrin://a"_s),
                task(u"Web"_s, false, u"D"_s, u"https://example.com/"_s),
                task(u"Cinquième"_s, false, u"E/"_s, u"odrin://e"_s) });
        const FamilyAnswer answer = odrinTasksAnswer(tasks, at(9, 0), zone());
        QCOMPARE(answer.text,
            u"5 tâches aujourd’hui, 1 en retard :\n"
            "- aujourd’hui · Courses — A/Courses\n"
            "- en retard (hier) · Lait — B/Courses\n"
            "- aujourd’hui · Sans note\n"
            "- aujourd’hui · Même lien — C\n"
            "- aujourd’hui · Web — D\n"
            "- aujourd’hui · Cinquième — E/"_s);
        // Both notes are named "Courses"; a task without a note is labelled by its text.
        QCOMPARE(titles(answer.buttons),
            (QStringList { u"Courses"_s, u"Courses"_s, u"Sans note"_s, u"Ouvrir Odrin"_s }));
        QCOMPARE(answer.buttons.at(1).url(), QUrl(u"odrin://b"_s));
    }

    void doneTexts()
    {
        OdrinTasks tasks = exportOf({});
        QVERIFY(!odrinDoneTexts(tasks, at(9, 0), zone()));
        QVERIFY(!odrinDoneTexts(std::nullopt, at(9, 0), zone()));
        tasks.done
            = QList<OdrinTasks::Done> { { u"Pain"_s, u"08:10"_s, u"P"_s, u"N"_s, u"odrin://p"_s },
                  { u"Lait"_s, u"08:20"_s, u"P"_s, u"N"_s, u"odrin://l"_s } };
        QCOMPARE(odrinDoneTexts(tasks, at(9, 0), zone()), (QStringList { u"Pain"_s, u"Lait"_s }));
        QCOMPARE(odrinDoneTexts(tasks, at(9, 0, 15), zone()), QStringList {});
    }

    void clockText()
    {
        QCOMPARE(hourText(at(7, 5), zone()), u"07:05"_s);
        QCOMPARE(hourText(at(0, 0), zone()), u"00:00"_s);
        QCOMPARE(hourText(at(0, 0), QTimeZone::utc()), u"23:00"_s);
    }
};

TAVIO_TEST(OdrinAnswersTest)
#include "OdrinAnswersTest.moc"
