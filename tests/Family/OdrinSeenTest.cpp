#include "Family/OdrinSeen.h"
#include "Base/Defaults.h"
#include "Family/OdrinReminders.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QTimeZone zone()
{
    return QTimeZone(3600);
}

QDateTime at(int day, int h = 12)
{
    return QDateTime(QDate(2025, 3, day), QTime(h, 0), zone());
}

OdrinTasks::Item task(const QString& text)
{
    return { text, u"aujourd’hui"_s, false, u"Perso"_s, u"Notes"_s, u"odrin://x"_s };
}

OdrinTasks exportOf(QList<OdrinTasks::Item> items, const QString& date = u"2025-03-14"_s)
{
    OdrinTasks tasks;
    tasks.date = date;
    tasks.tasks = std::move(items);
    return tasks;
}

QStringList texts(const QList<OdrinTasks::Item>& items)
{
    QStringList out;
    for (const auto& item : items)
        out.append(item.text);
    return out;
}

} // namespace

class OdrinSeenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void updateAndGone()
    {
        const auto a = task(u"A"_s), b = task(u"B"_s), c = task(u"C"_s);
        OdrinSeen seen;
        seen.update(exportOf({ a, b }), at(14), zone());
        seen.update(exportOf({ b, c, a }), at(14), zone());
        QCOMPARE(seen.date, u"2025-03-14"_s);
        QCOMPARE(texts(seen.tasks), (QStringList { u"A"_s, u"B"_s, u"C"_s }));

        QCOMPARE(texts(seen.gone(exportOf({ b }))), (QStringList { u"A"_s, u"C"_s }));
        QVERIFY(seen.gone(exportOf({ b }, u"2025-03-15"_s)).isEmpty());

        // An export of an earlier day leaves the state alone.
        const OdrinSeen before = seen;
        seen.update(exportOf({ task(u"D"_s) }, u"2025-03-13"_s), at(14), zone());
        QVERIFY(seen == before);
        // Today's export after yesterday's state starts over.
        seen.update(exportOf({ task(u"D"_s) }, u"2025-03-15"_s), at(15), zone());
        QCOMPARE(seen.date, u"2025-03-15"_s);
        QCOMPARE(texts(seen.tasks), QStringList { u"D"_s });
        // Across midnight in the calendar's zone, not UTC: 00:30 at UTC+1 is already the 15th.
        OdrinSeen early;
        early.update(exportOf({ a }, u"2025-03-15"_s), at(15, 0).addSecs(1800), zone());
        QCOMPARE(early.date, u"2025-03-15"_s);
    }

    void storedStates()
    {
        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        QVERIFY(OdrinSeen::read(defaults) == OdrinSeen());
        QVERIFY(OdrinReminders::read(defaults) == OdrinReminders());

        OdrinSeen seen;
        seen.update(exportOf({ task(u"A"_s) }), at(14), zone());
        seen.write(defaults);
        QVERIFY(OdrinSeen::read(defaults) == seen);
        QVERIFY(OdrinSeen::read(Defaults(env.path(u"defaults.json"_s))) == seen);

        OdrinReminders reminders;
        reminders.take(exportOf({}), false, at(14), zone());
        reminders.postpone(task(u"A"_s), at(14));
        reminders.write(defaults);
        QVERIFY(OdrinReminders::read(defaults) == reminders);

        // Damaged values give fresh states.
        for (const QString& bad : { u"{"_s, u"[]"_s, u"{\"date\": 3, \"tasks\": []}"_s,
                 u"{\"date\": \"x\", \"tasks\": [{\"text\": \"a\"}]}"_s,
                 u"{\"date\": \"x\", \"shown\": [1], \"snoozed\": {}}"_s,
                 u"{\"date\": \"x\", \"shown\": [], \"snoozed\": {\"k\": \"soon\"}}"_s }) {
            defaults.set(QString(OdrinSeen::key), bad);
            defaults.set(QString(OdrinReminders::key), bad);
            QVERIFY(OdrinSeen::read(defaults) == OdrinSeen());
            QVERIFY(OdrinReminders::read(defaults) == OdrinReminders());
        }
        defaults.set(QString(OdrinSeen::key), 12);
        QVERIFY(OdrinSeen::read(defaults) == OdrinSeen());
    }

    void seenIsWrittenOnlyWhenChanged()
    {
        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        int changes = 0;
        connect(&defaults, &Defaults::changed, this, [&] { ++changes; });
        OdrinSeen seen;
        seen.write(defaults);
        seen.write(defaults);
        seen.update(exportOf({ task(u"A"_s) }), at(14), zone());
        seen.write(defaults);
        seen.write(defaults);
        QCOMPARE(changes, 2);
    }

    void tickedLines_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("ticked");

        const QString garage = u"Rappeler le garage"_s;
        QTest::newRow("hyphen, lowercase x")
            << garage << u"# Maison\n- [x] Rappeler le garage\n"_s << true;
        QTest::newRow("indented star, X, more text")
            << garage << u"  * [X] Rappeler le garage avant midi"_s << true;
        QTest::newRow("plus, tabs") << garage << u"\t+\t[x]\tRappeler le garage"_s << true;
        QTest::newRow("no-break spaces")
            << garage << u"-\u00A0[x]\u202FRappeler le garage"_s << true;
        QTest::newRow("text inside the rest")
            << garage << u"- [x] 14/03 Rappeler le garage #auto"_s << true;
        QTest::newRow("task text trimmed")
            << u" \tRappeler le garage\u00A0"_s << u"- [x] Rappeler le garage"_s << true;
        QTest::newRow("empty box") << garage << u"- [ ] Rappeler le garage"_s << false;
        QTest::newRow("no space after marker") << garage << u"-[x] Rappeler le garage"_s << false;
        QTest::newRow("no space after box") << garage << u"- [x]Rappeler le garage"_s << false;
        QTest::newRow("other marker") << garage << u"1. [x] Rappeler le garage"_s << false;
        QTest::newRow("text before the marker")
            << garage << u"Note - [x] Rappeler le garage"_s << false;
        QTest::newRow("case matters") << garage << u"- [x] rappeler le garage"_s << false;
        QTest::newRow("split over two lines") << garage << u"- [x] Rappeler\nle garage"_s << false;
        QTest::newRow("windows line endings")
            << garage << u"# Maison\r\n- [ ] Pain\r\n- [x] Rappeler le garage\r\n"_s << true;
        QTest::newRow("old mac line endings")
            << garage << u"a\r- [x] Rappeler le garage\rb"_s << true;
        QTest::newRow("unicode line separator")
            << garage << u"a\u2028- [x] Rappeler le garage\u2029b"_s << true;
        QTest::newRow("next line break") << garage << u"a\u0085- [x] Rappeler le garage"_s << true;
        QTest::newRow("decomposed accent in note")
            << u"Payer l’été"_s << u"- [x] Payer l’e\u0301te\u0301"_s << true;
        QTest::newRow("decomposed accent in task")
            << u"Payer l’e\u0301te\u0301"_s << u"- [x] Payer l’été"_s << true;
        QTest::newRow("spaces only") << u" \t "_s << u"- [x] a  b"_s << false;
        QTest::newRow("line break is not trimmed")
            << u"Rappeler le garage\n"_s << u"- [x] Rappeler le garage"_s << false;
        QTest::newRow("empty note") << garage << QString() << false;
    }

    void tickedLines()
    {
        QFETCH(QString, task);
        QFETCH(QString, note);
        QFETCH(bool, ticked);
        QCOMPARE(isTicked(task, note), ticked);
    }
};

TAVIO_TEST(OdrinSeenTest)
#include "OdrinSeenTest.moc"
