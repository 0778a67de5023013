#include "Summaries/Morning.h"
#include "Base/Defaults.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include "SummaryTestData.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace SummaryTestData;

class MorningTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void isEmpty()
    {
        const QDateTime day = inParis(2025, 3, 4, 7);
        const auto call = *VunRef::make(VunRef::Kind::call, u"c1"_s);
        const TavioNotification alert
            = notification(u"vps down"_s, day, QStringList { u"ev:vps.alert"_s });
        const QList<std::tuple<const char*, std::function<void(Morning&)>, bool>> cases {
            { "new", [](Morning&) {}, true },
            { "notes only", [](Morning& m) { m.notes = { u"Orbeline ne répond pas."_s }; }, true },
            { "unread 0", [](Morning& m) { m.unread = 0; }, true },
            { "unread 1", [](Morning& m) { m.unread = 1; }, false },
            { "servers watched, none", [](Morning& m) { m.servers = QList<TavioNotification>(); },
                true },
            { "one server alert", [&](Morning& m) { m.servers = QList { alert }; }, false },
            { "one failed run", [](Morning& m) { m.runsFailed = 1; }, false },
            { "one good run", [](Morning& m) { m.runsOK = 1; }, false },
            { "agenda",
                [&](Morning& m) {
                    m.agenda = { DayEvent { u"RDV"_s, day } };
                },
                false },
            { "odrin", [](Morning& m) { m.odrin = { OdrinTasks::Item() }; }, false },
            { "late ticket", [](Morning& m) { m.lateTickets = { u"1 · x"_s }; }, false },
            { "call",
                [&](Morning& m) {
                    m.calls = { Morning::Call { u"Léa"_s, call } };
                },
                false },
            { "release", [](Morning& m) { m.releases = { u"v2"_s }; }, false },
        };
        for (const auto& [name, change, empty] : cases) {
            Morning morning(day);
            change(morning);
            QVERIFY2(morning.isEmpty() == empty, name);
        }
    }

    void equality()
    {
        const Morning a(inParis(2025, 3, 4, 7));
        Morning b = a;
        QVERIFY(a == b);
        b.notes = { u"x"_s };
        QVERIFY(!(a == b));
        Morning watched = a;
        watched.servers = QList<TavioNotification>();
        QVERIFY(!(a == watched));
        QVERIFY(!(Morning(inParis(2025, 3, 5, 7)) == a));
    }

    void isDue_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QDateTime>("last"); // invalid: no last run
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("due");

        const QDateTime none;
        QTest::newRow("off") << false << none << inParis(2025, 3, 4, 9) << false;
        QTest::newRow("off, last yesterday")
            << false << inParis(2025, 3, 3, 8) << inParis(2025, 3, 4, 9) << false;
        QTest::newRow("6:00") << true << none << inParis(2025, 3, 4, 6) << true;
        QTest::newRow("11:59:59") << true << none << inParis(2025, 3, 4, 11, 59, 59) << true;
        QTest::newRow("5:59:59") << true << none << inParis(2025, 3, 4, 5, 59, 59) << false;
        QTest::newRow("12:00") << true << none << inParis(2025, 3, 4, 12) << false;
        QTest::newRow("last yesterday 23:30")
            << true << inParis(2025, 3, 3, 23, 30) << inParis(2025, 3, 4, 7) << true;
        QTest::newRow("last today 6:10")
            << true << inParis(2025, 3, 4, 6, 10) << inParis(2025, 3, 4, 9) << false;
        QTest::newRow("last on a later day")
            << true << inParis(2025, 3, 6, 8) << inParis(2025, 3, 4, 8) << true;
        QTest::newRow("later day, outside the window")
            << true << inParis(2025, 3, 6, 8) << inParis(2025, 3, 4, 13) << false;
        // 23:30 UTC the day before is 00:30 in Paris: the same Paris day as now.
        QTest::newRow("same day in the zone, not in UTC")
            << true << utc(2025, 3, 3, 23, 30) << inParis(2025, 3, 4, 9) << false;
        // 5:30 UTC is 7:30 in Paris in summer.
        QTest::newRow("hour read in the zone") << true << none << utc(2025, 7, 1, 5, 30) << true;
        QTest::newRow("day the clocks go forward")
            << true << none << inParis(2025, 3, 30, 6) << true;
    }

    void isDue()
    {
        QFETCH(bool, on);
        QFETCH(QDateTime, last);
        QFETCH(QDateTime, now);
        QFETCH(bool, due);
        const std::optional<QDateTime> lastRun
            = last.isValid() ? std::optional(last) : std::nullopt;
        QCOMPARE(MorningSchedule { on }.isDue(now, lastRun, paris()), due);
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::addColumn<bool>("on");

        QTest::newRow("no file") << QByteArray() << false;
        QTest::newRow("switched on") << QByteArray("{\"morning.on\": {\"bool\": true}}") << true;
        QTest::newRow("switched off") << QByteArray("{\"morning.on\": {\"bool\": false}}") << false;
        QTest::newRow("damaged file")
            << QByteArray("{\"morning.on\": {\"bool\": true}, \"x\": tr") << false;
    }

    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, on);
        TempEnv env;
        const QString path = env.path(u"defaults.json"_s);
        if (!file.isEmpty())
            QVERIFY(env.writeFile(path, file));
        const Defaults defaults(path);
        QVERIFY(MorningSchedule::load(defaults) == MorningSchedule { on });
    }

    void loadIgnoresOtherTypes()
    {
        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        defaults.set(MorningSchedule::onKey, u"true"_s);
        QVERIFY(!MorningSchedule::load(defaults).on);
        defaults.set(MorningSchedule::onKey, 1);
        QVERIFY(!MorningSchedule::load(defaults).on);
        defaults.set(MorningSchedule::onKey, true);
        QVERIFY(MorningSchedule::load(defaults).on);
    }
};

TAVIO_TEST(MorningTest)
#include "MorningTest.moc"
