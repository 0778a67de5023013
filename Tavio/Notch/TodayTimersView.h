#pragma once

#include "Time/Session.h"

#include <QList>
#include <QWidget>

// Today's timer sessions: a caption with the total of them all, then the first six rows, each
// with its start time, title, project, duration and, for a session bound to a runner project,
// whether the runner has received its time. Nothing at all without sessions.
class TodayTimersView : public QWidget {
    Q_OBJECT
public:
    static constexpr int shownRows = 6;

    // sessions: in the order shown (the assistant's today, newest first).
    explicit TodayTimersView(const QList<Session>& sessions, QWidget* parent = nullptr);

    // The start time as a row shows it: hours and minutes, in French, in local time.
    static QString startText(const QDateTime& start);
};
