#pragma once

#include <QSet>
#include <QString>

// The statuses of a hub mission that count as finished, compared with an already lower-cased
// status text: "4", "5", "7", "completed", "archived", "cancelled".
const QSet<QString>& finishedStatuses();
