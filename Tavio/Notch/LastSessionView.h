#pragma once

#include "Time/Category.h"
#include "Time/Session.h"

#include <QList>
#include <QWidget>

// The last finished session: its length, then its minutes by category and by theme side by
// side, and its four longest pages and files.
class LastSessionView : public QWidget {
    Q_OBJECT
public:
    static constexpr int shownItems = 4;
    // Groups shorter than this are left out of the columns, in seconds.
    static constexpr double leastSeconds = 60;

    LastSessionView(
        const Session& session, const QList<ThemeRule>& themes, QWidget* parent = nullptr);
};
