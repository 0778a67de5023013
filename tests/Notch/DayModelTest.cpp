// The day model over a scripted hub, the calendar double and the notes app's export in a
// temporary home: notes by condition and order, the calendar's filtering, the order in which a
// refresh publishes, and overlapping refreshes. Then what waits, asked of the hub.
#include "DayRig.h"

#include "Family/MoneyAnswers.h"
#include "Family/OdrinTasks.h"
#include "Family/OrbelineErrors.h"
#include "Family/WaitingAnswers.h"
#include "Hub/HubPaths.h"
#include "Tavio/Launch/Family.h"
#include "Tavio/Notch/DayModel.h"
#include "support/FakeCalendarSource.h"
#include "support/HttpServer.h"
#include "support/TaskOutcome.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;
using Access = CalendarSource::Access;
using namespace DayTesting;

// Two levels are exercised here: build(), which returns its result without publishing, and open(),
// which refreshes the model and emits its signals. The last two cases call Family::waiting
// directly, with no day model at all.
class DayModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row crosses a hub status, a calendar access and an export date. The reminder is handed
    // to build() in every row, so "Rappel" is expected whatever the sources do. Expected titles
    // are written in sorted order because the titles() helper sorts what it finds.
    void notesByCondition_data()
    {
        QTest::addColumn<int>("hubStatus"); // 0: not connected
        QTest::addColumn<int>("access");
        QTest::addColumn<QString>("exportDate"); // empty: no export
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QStringList>("titles");
        const QString stale
            = u"Ta liste d’Odrin date du 2024-06-14 : ouvre Odrin pour la mettre à jour."_s;
        // The reconnect wording comes from OrbelineErrors so that it may change without touching
        // this row; only the prefix is fixed here.
        const QString expired = u"Orbeline : "_s + OrbelineErrors::reconnect();
        QTest::newRow("no hub, calendar, export of today")
            << 0 << int(Access::fullAccess) << u"2024-06-15"_s << QStringList { DayModel::hubNote }
            << QStringList { u"Calendrier"_s, u"Rappel"_s, u"Tâche Odrin"_s };
        QTest::newRow("no hub, no export")
            << 0 << int(Access::fullAccess) << QString() << QStringList { DayModel::hubNote }
            << QStringList { u"Calendrier"_s, u"Rappel"_s };
        // A 401 comes from a hub that is connected but refuses the read, so its own note takes the
        // place of hubNote. It stays ahead of the calendar's note.
        QTest::newRow("expired hub, calendar denied")
            << 401 << int(Access::denied) << QString()
            << QStringList { expired, DayModel::calendarNote } << QStringList { u"Rappel"_s };
        // The calendar double holds "Calendrier" in this row too; its absence from the titles
        // shows that a denied calendar contributes nothing.
        QTest::newRow("hub, calendar denied: the hub's events")
            << 200 << int(Access::denied) << QString() << QStringList { DayModel::calendarNote }
            << QStringList { u"Devis Nova"_s, u"Point hub"_s, u"Rappel"_s };
        // An access not yet asked for falls back on the hub's events just as a denied one does,
        // but without a note.
        QTest::newRow("hub, calendar unset: the hub's events, no note")
            << 200 << int(Access::notDetermined) << QString() << QStringList()
            << QStringList { u"Devis Nova"_s, u"Point hub"_s, u"Rappel"_s };
        // Only events are replaced: "Point hub" gives way to "Calendrier" while the hub's task
        // "Devis Nova" stays.
        QTest::newRow("hub, calendar: its events replace the hub's")
            << 200 << int(Access::fullAccess) << QString() << QStringList()
            << QStringList { u"Calendrier"_s, u"Devis Nova"_s, u"Rappel"_s };
        // The merge itself leaves out an export of another day.
        QTest::newRow("stale export: its note after the others")
            << 0 << int(Access::denied) << u"2024-06-14"_s
            << QStringList { DayModel::hubNote, DayModel::calendarNote, stale }
            << QStringList { u"Rappel"_s };
    }
    void notesByCondition()
    {
        QFETCH(int, hubStatus);
        QFETCH(int, access);
        QFETCH(QString, exportDate);
        QFETCH(QStringList, notes);
        QFETCH(QStringList, titles);
        DayRig rig;
        // With 0 the rig stays unconnected and nothing is scripted. With 200 the hub serves the
        // digest; another status, such as 401, is sent as a bare reply.
        if (hubStatus) {
            rig.connect();
            rig.hubServer.always("GET", homePath,
                hubStatus == 200 ? Reply::json(200, DayFixtures::home()) : Reply::fixed(hubStatus));
        }
        rig.calendar.setAccess(Access(access));
        rig.calendar.setEvents({ calendarEvent(u"Calendrier"_s, 14) });
        if (!exportDate.isEmpty())
            rig.writeExport(exportDate);
        const DayModel::Built built = rig.build({ reminder(u"Rappel"_s) });
        QCOMPARE(built.notes, notes);
        // The leading :: is needed because the fetched variable of the same name hides the helper;
        // the global lookup finds it through the using directive.
        QCOMPARE(::titles(built.items), titles);
        // Building publishes nothing.
        QVERIFY(rig.model.items().isEmpty());
        QVERIFY(rig.model.notes().isEmpty());
    }

    // Busy includes tentative: of the four events, the canceled one and the free one are dropped,
    // while the tentative one and the one with no end are kept. No hub is connected, so nothing
    // else can enter the list.
    void keepsOnlyBusyEventsOfToday()
    {
        DayRig rig;
        CalendarSource::Event canceled = calendarEvent(u"Annulé"_s, 14);
        canceled.status = CalendarSource::Status::canceled;
        CalendarSource::Event free = calendarEvent(u"Libre"_s, 15);
        free.availability = CalendarSource::Availability::free;
        CalendarSource::Event tentative = calendarEvent(u"Peut-être"_s, 16);
        tentative.status = CalendarSource::Status::tentative;
        rig.calendar.setEvents({ canceled, free, tentative, calendarEvent(u"Sans fin"_s, 13, {}) });
        const DayModel::Built built = rig.build();
        QCOMPARE(titles(built.items), (QStringList { u"Peut-être"_s, u"Sans fin"_s }));
        // The calendar is asked once for the whole day, from midnight to the next midnight, and
        // not from the rig's current time: at noon on 15 June the bounds are 15 June 00:00 and 16
        // June 00:00.
        QCOMPARE(rig.calendar.asked.size(), 1);
        QCOMPARE(rig.calendar.asked.first().first,
            QDateTime(QDate(2024, 6, 15), QTime(0, 0), QTimeZone::utc()));
        QCOMPARE(rig.calendar.asked.first().second,
            QDateTime(QDate(2024, 6, 16), QTime(0, 0), QTimeZone::utc()));
    }

    // Items first, then notes and money, then what waits, whatever order the reads end in.
    void publishesInOrder()
    {
        DayRig rig;
        rig.connect();
        // Money is read only when this key is on; without it the documents would not be asked for
        // and the quotes below would be empty.
        rig.base.defaults.set(MoneyAlerts::onKey, true);
        rig.calendar.setAccess(Access::notDetermined);
        // The digest is held back 300 ms while the other replies carry no delay, so publishing
        // each result as it arrived would put money ahead of items.
        rig.hubServer.always("GET", homePath, Reply::json(200, DayFixtures::home()).delayed(300));
        rig.hubServer.always("GET", hubPath(HubPaths::documents()),
            Reply::json(200, familyFixture("documents.json")));
        // One of the two money reads fails on purpose: the quotes must still be published, and the
        // failure must show up as a note about invoices alone.
        rig.hubServer.always("GET", hubPath(HubPaths::work(u"figures"_s)), Reply::fixed(500));
        rig.hubServer.always(
            "GET", conversationsPath, Reply::json(200, familyFixture("conversations.json")));
        QStringList order;
        // The name is captured by copy because the parameter is gone once the helper returns; the
        // list is captured by reference and has to outlive the refresh.
        const auto record = [&](auto signal, const QString& name) {
            QObject::connect(
                &rig.model, signal, &rig.model, [&order, name] { order.append(name); });
        };
        record(&DayModel::itemsChanged, u"items"_s);
        record(&DayModel::notesChanged, u"notes"_s);
        record(&DayModel::moneyChanged, u"money"_s);
        record(&DayModel::waitingChanged, u"waiting"_s);
        record(&DayModel::loadingChanged, u"loading"_s);

        rig.model.open({});
        QVERIFY(rig.model.loading());
        QVERIFY(rig.settled());
        // Comparing the full list also rejects a signal emitted twice. Loading appears at both
        // ends, since it changes once when the refresh starts and once when it finishes.
        QCOMPARE(order,
            (QStringList {
                u"loading"_s, u"items"_s, u"notes"_s, u"money"_s, u"waiting"_s, u"loading"_s }));
        QCOMPARE(titles(rig.model.items()), (QStringList { u"Devis Nova"_s, u"Point hub"_s }));
        QCOMPARE(rig.model.notes(), QStringList { u"Orbeline ne répond pas : pas de factures."_s });
        QCOMPARE(rig.model.money().quotes.size(), 4);
        QVERIFY(rig.model.waiting().has_value());
        QVERIFY(rig.model.waiting()->text.startsWith(u"En attente"_s));
    }

    void moneyOffReadsNoMoney()
    {
        DayRig rig;
        rig.connect();
        rig.base.defaults.set(MoneyAlerts::onKey, false);
        rig.hubServer.always("GET", homePath, Reply::json(200, DayFixtures::home()));
        // The documents are scripted even though they must not be read: had they been requested,
        // the reply would have filled the quotes.
        rig.hubServer.always("GET", hubPath(HubPaths::documents()),
            Reply::json(200, familyFixture("documents.json")));
        rig.model.open({});
        QVERIFY(rig.settled());
        QVERIFY(rig.model.money().quotes.isEmpty());
        QVERIFY(rig.model.money().invoices.isEmpty());
        QVERIFY(rig.model.notes().isEmpty());
        // Empty lists could also come from a failed read, so the requests themselves are searched
        // for the documents path.
        for (const HttpServer::Request& request : rig.hubServer.requests())
            QVERIFY2(request.path != hubPath(HubPaths::documents()), qPrintable(request.path));
    }

    // The older refresh ends last: it publishes nothing, and loading lasts until it ends.
    void olderRefreshNeverOverwrites()
    {
        DayRig rig;
        rig.connect();
        // Queued replies are handed out in turn: the first request gets the slow "Ancienne", the
        // second the immediate "Nouvelle".
        rig.hubServer.enqueue(
            "GET", homePath, Reply::json(200, DayFixtures::home("Ancienne")).delayed(600));
        rig.hubServer.enqueue("GET", homePath, Reply::json(200, DayFixtures::home("Nouvelle")));
        rig.calendar.setAccess(Access::notDetermined);
        QSignalSpy loading(&rig.model, &DayModel::loadingChanged);
        QSignalSpy items(&rig.model, &DayModel::itemsChanged);
        QSignalSpy waiting(&rig.model, &DayModel::waitingChanged);
        rig.model.open({});
        // The first request must have reached the server before the second open(); otherwise the
        // two refreshes could receive each other's reply.
        QVERIFY(rig.hubServer.waitForRequests(1));
        rig.model.open({});
        // The newer one has ended; the older one still waits for its digest.
        QVERIFY(waiting.wait(5000));
        QVERIFY(rig.model.loading());
        QVERIFY(rig.settled());
        // Both digests hold "Point hub", so the task's title alone tells which refresh was
        // published.
        QCOMPARE(titles(rig.model.items()), (QStringList { u"Nouvelle"_s, u"Point hub"_s }));
        // One items signal and one waiting signal mean the older refresh was dropped. Loading
        // changes only twice, on and off, although two refreshes overlapped.
        QCOMPARE(items.count(), 1);
        QCOMPARE(waiting.count(), 1);
        QCOMPARE(loading.count(), 2);
    }

    void waitsInOrderDespiteAFailure()
    {
        AssistantRig base;
        HttpServer hub;
        base.hubAt.point(hub.baseUrl(), u"t"_s);
        const QByteArray conversations = familyFixture("conversations.json");
        const QByteArray bugs = familyFixture("bugs.json");
        // The delay on the first reply makes the sequence measurable: a second request sent in
        // parallel would arrive well before 150 ms had passed.
        hub.always("GET", conversationsPath, Reply::json(200, conversations).delayed(150));
        hub.always("GET", ticketsPath, Reply::fixed(500));
        hub.always("GET", bugsPath, Reply::json(200, bugs));
        const std::optional<FamilyAnswer> answer = *Tasks::run(Family::waiting(base.hub)).value;
        // The failed ticket read is passed as nullopt, which keeps it distinct from a count of
        // zero. The other two counts come from the same parsers the code uses, so this checks how
        // answers are combined, not how they are parsed.
        QCOMPARE(answer,
            waitingSummary(
                waitingMessages(conversations)->size(), std::nullopt, bugsToHandle(bugs)->size()));
        // Two empty optionals compare equal, so the comparison above would pass without any answer
        // at all.
        QVERIFY(answer);
        // One after the other: each asked once the previous one was answered.
        QCOMPARE(hub.requestCount(), 3);
        QCOMPARE(hub.requests().at(0).path, conversationsPath);
        QCOMPARE(hub.requests().at(1).path, ticketsPath);
        QCOMPARE(hub.requests().at(2).path, bugsPath);
        QVERIFY(hub.requests().at(1).receivedMs - hub.requests().at(0).receivedMs >= 150);
    }

    void waitsForNothingWithoutAHubOrAnAnswer()
    {
        // The server runs from the start but its address is not given to the hub yet, so the zero
        // count below shows that no request was attempted.
        AssistantRig base;
        HttpServer hub;
        QVERIFY(!*Tasks::run(Family::waiting(base.hub)).value);
        QCOMPARE(hub.requestCount(), 0);
        base.hubAt.point(hub.baseUrl(), u"t"_s);
        hub.setDefaultReply(Reply::fixed(500));
        QVERIFY(!*Tasks::run(Family::waiting(base.hub)).value);
        // A failure does not cut the sequence short: all three lists are asked for, and only when
        // each has failed is there no answer. The first run added nothing to this count.
        QCOMPARE(hub.requestCount(), 3);
    }
};

TAVIO_TEST(DayModelTest)
#include "DayModelTest.moc"
