// The desktop's calendars over two doubles: the store's access decides, the listed files stand
// in without it, and the store's events come before the files'.
#include "Platform/DesktopCalendar.h"

#include "support/FakeCalendarSource.h"
#include "support/TaskOutcome.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using Access = CalendarSource::Access;
using Event = CalendarSource::Event;

class DesktopCalendarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void access_data()
    {
        QTest::addColumn<int>("store");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("expected");
        QTest::newRow("store answers, nothing listed")
            << int(Access::fullAccess) << int(Access::notDetermined) << int(Access::fullAccess);
        QTest::newRow("store answers, listed files unreadable")
            << int(Access::fullAccess) << int(Access::denied) << int(Access::fullAccess);
        QTest::newRow("no store, a readable file")
            << int(Access::denied) << int(Access::fullAccess) << int(Access::fullAccess);
        QTest::newRow("no store, nothing listed: refused, with the note")
            << int(Access::denied) << int(Access::notDetermined) << int(Access::denied);
        QTest::newRow("no store, listed files unreadable")
            << int(Access::denied) << int(Access::denied) << int(Access::denied);
        QTest::newRow("store not answered yet")
            << int(Access::notDetermined) << int(Access::notDetermined)
            << int(Access::notDetermined);
        QTest::newRow("store not answered yet, a readable file")
            << int(Access::notDetermined) << int(Access::fullAccess) << int(Access::fullAccess);
    }

    void access()
    {
        QFETCH(int, store);
        QFETCH(int, files);
        QFETCH(int, expected);
        auto storeSource = std::make_unique<FakeCalendarSource>();
        auto filesSource = std::make_unique<FakeCalendarSource>();
        storeSource->setAccess(Access(store));
        filesSource->setAccess(Access(files));
        DesktopCalendar calendar(std::move(storeSource), std::move(filesSource));
        QCOMPARE(int(calendar.access()), expected);
        const std::optional<Access> requested = Tasks::result(calendar.requestAccess());
        QVERIFY(requested);
        QCOMPARE(int(*requested), expected);
    }

    void storeFirstThenFiles()
    {
        const QDateTime nine(QDate(2025, 3, 29), QTime(9, 0), QTimeZone::utc());
        auto storeSource = std::make_unique<FakeCalendarSource>();
        auto filesSource = std::make_unique<FakeCalendarSource>();
        storeSource->setEvents({ Event { u"Agenda"_s, nine.addSecs(3600), std::nullopt } });
        filesSource->setEvents({ Event { u"Fichier"_s, nine, std::nullopt } });
        FakeCalendarSource& files = *filesSource;
        DesktopCalendar calendar(std::move(storeSource), std::move(filesSource));
        const std::optional<QList<Event>> events
            = Tasks::result(calendar.events(nine, nine.addDays(1)));
        QVERIFY(events);
        QCOMPARE(events->size(), 2);
        QCOMPARE(events->at(0).title, u"Agenda"_s);
        QCOMPARE(events->at(1).title, u"Fichier"_s);
        QCOMPARE(files.asked.size(), 1);
    }
};

TAVIO_TEST(DesktopCalendarTest)

#include "DesktopCalendarTest.moc"
