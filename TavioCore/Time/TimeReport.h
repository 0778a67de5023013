#pragma once

#include "Base/Calendar.h"
#include "Base/Json.h"
#include "Time/Session.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The sessions that started in [from, until), latest first; equal starts keep their order.
QList<Session> sessions(const QList<Session>& all, const QDateTime& from, const QDateTime& until);
// The sessions that started on the day of `date` in the calendar, latest first.
QList<Session> sessions(const QList<Session>& all, const QDateTime& date, const Calendar& calendar);

// The agent runner's time-log record of a session with a project and at least a minute of
// tracked time; nothing otherwise.
std::optional<Json> timingBody(const Session& session);

// A running clock: "0:07", "59:59", "1:00:00".
QString clock(double seconds);
// A short duration: "45 min", "1 h 05".
QString human(double seconds);
