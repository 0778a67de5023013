/*
 * Fixes the clock at noon and lets a test script the hub, the calendar and the export separately.
 * A new rig knows no hub until connect() is called. After that, build() runs one task to its
 * value, whereas settled() waits for a refresh begun with open() or by showing a section. The
 * builders below date their values on that same day.
 */
#pragma once

// A day model over an assistant's doubles, the calendar double and a hub on 127.0.0.1, at noon
// on 15 June 2024 (UTC), and the helpers its tests share.

#include "../Assistant/AssistantRig.h"
#include "DayFixtures.h"

#include "Family/OdrinTasks.h"
#include "Hub/HubPaths.h"
#include "Tavio/Notch/DayModel.h"
#include "support/FakeCalendarSource.h"
#include "support/HttpServer.h"
#include "support/TaskOutcome.h"
#include "support/TestFiles.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace DayTesting {

// The leading slash makes the result comparable with the path the server records for a request.
inline QString hubPath(const QString& resource)
{
    return u"/"_s + HubPaths::api(resource);
}

inline const QString homePath = hubPath(HubPaths::work(u"home"_s));
inline const QString conversationsPath = hubPath(HubPaths::conversations());
inline const QString ticketsPath = hubPath(HubPaths::tickets());
inline const QString bugsPath = hubPath(HubPaths::bugs());

inline QByteArray familyFixture(const char* name)
{
    return TestFiles::contents(QStringLiteral(FAMILY_FIXTURES "/") + QLatin1String(name));
}

inline QDateTime at(int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 6, 15), QTime(hour, minute), QTimeZone::utc());
}

// An event ends at 18:00 unless told otherwise, and {} gives it no end. Hours go through QTime, so
// they run from 0 to 23.
inline CalendarSource::Event calendarEvent(
    const QString& title, int hour, std::optional<int> endHour = 18)
{
    CalendarSource::Event made { title, at(hour),
        endHour ? std::optional(at(*endHour)) : std::nullopt };
    return made;
}

// A day model on an assistant's doubles at noon on 15 June 2024 (UTC), with a hub on 127.0.0.1
// once connected.
struct DayRig {
    AssistantRig base;
    HttpServer hubServer;
    FakeCalendarSource calendar;
    // Declared last because it is built from the members above, and so destroyed before them.
    DayModel model { base.hub, calendar, base.defaults, base.clock };

    DayRig() { base.clock.set(at(12)); }
    void connect() { base.hubAt.point(hubServer.baseUrl(), u"t"_s); }
    void writeExport(const QString& date)
    {
        QVERIFY(base.env.writeFile(OdrinTasks::fileURL(), DayFixtures::odrinExport(date)));
    }
    DayModel::Built build(const QList<Reminder>& reminders = {})
    {
        return *Tasks::run(model.build(reminders)).value;
    }
    // Gives false if the model still loads after 5 s. It is true at once when no refresh has
    // begun, so start one first.
    bool settled()
    {
        return QTest::qWaitFor([this] { return !model.loading(); }, 5000);
    }
};

// Sorted, so a comparison says nothing about the model's own order.
inline QStringList titles(const QList<DayItem>& items)
{
    QStringList found;
    for (const DayItem& item : items)
        found.append(item.title);
    found.sort();
    return found;
}

inline Reminder reminder(const QString& text)
{
    return Reminder { QUuid::createUuid(), text, at(17), at(8), false, std::nullopt };
}

} // namespace DayTesting
