#pragma once

#include "Base/Calendar.h"

#include <QDateTime>
#include <QString>

// A reminder's due time in short written French: « aujourd'hui 18:30 », « demain 09:00 »,
// « lun. 9 juin 09:05 ».
QString reminderWhen(const QDateTime& due, const QDateTime& now, const Calendar& calendar);

// The same to be read aloud: « dans 5 minutes », « demain à 9 h », « lundi 9 juin à 9 h 05 ».
QString reminderSpoken(const QDateTime& due, const QDateTime& now, const Calendar& calendar);
