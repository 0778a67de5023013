#pragma once

#include "Base/Calendar.h"
#include "Launch/Reminder.h"
#include "Notifications/Inbox.h"
#include "Notifications/InboxRow.h"
#include "Notifications/NotificationTargets.h"
#include "Tavio/Support/NextTurn.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Assistant;
class Clock;
class DayEndModel;
class MoneyModel;
class MorningModel;
class QVBoxLayout;

// The "Maintenant" tab: due reminders, rows of unread notifications of the last 7 days and the
// ready summaries in one list of which the first five are drawn, then a footer with the count of
// the others, "Tout voir…" and the work timer's controls. Rebuilt from the assistant's and the
// summary models' state on each of their changes.
class NowList : public QWidget {
    Q_OBJECT
public:
    // One line of the list.
    struct Line {
        enum class Kind { reminder, row, card };
        Kind kind;
        // "r-<UUID>", "n-<row id>" or "c-<title>".
        QString id;
        std::optional<Reminder> reminder;
        std::optional<InboxRow> row;
        // A card's title and subtitle.
        QString title;
        QString subtitle;
    };
    // Which summaries are ready.
    struct Cards {
        bool morning = false;
        bool money = false;
        bool dayEnd = false;
    };
    // The summary models the cards follow; each may be absent.
    struct Models {
        MorningModel* morning = nullptr;
        MoneyModel* money = nullptr;
        DayEndModel* dayEnd = nullptr;
    };

    static constexpr int shownLines = 5;

    // The reminders (not done, by due date) due at or before now, then the rows of unread
    // notifications since now − 7 days, then the cards of the ready summaries.
    static QList<Line> lines(
        const QList<Reminder>& upcoming, const Inbox& inbox, const QDateTime& now, Cards cards);
    // What a notification row shows: headline, detail and, on the right, either the approval
    // button's title (approval holds the action) or the time.
    struct RowText {
        QString headline;
        QString detail;
        QString time;
        std::optional<NotificationAction> approval;
        QColor dot;
    };
    // origin: the approval origin of the row's first notification (empty for most).
    static RowText rowText(
        const InboxRow& row, const QString& origin, const QDateTime& now, const Calendar& calendar);
    // "HH:mm" on the day of now in the calendar, else the day and abbreviated month, in French.
    static QString timeText(const QDateTime& date, const QDateTime& now, const Calendar& calendar);

    // seeAll: what "Tout voir…" does (a beep when empty); openDay: what a card does.
    NowList(Assistant& assistant, Clock& clock, Models models, std::function<void()> seeAll,
        std::function<void()> openDay, QWidget* parent = nullptr);

    // The lines now, as last built.
    const QList<Line>& current() const { return m_lines; }
    // Builds the lines and the widgets again.
    void rebuild();

private:
    QWidget* reminderLine(const Reminder& reminder);
    QWidget* notificationLine(const InboxRow& row);
    QWidget* cardLine(const QString& title, const QString& subtitle);
    QWidget* footer();

    Assistant& m_assistant;
    Clock& m_clock;
    Models m_models;
    std::function<void()> m_seeAll;
    std::function<void()> m_openDay;
    QList<Line> m_lines;
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
    NextTurn m_rebuild { this, [this] { rebuild(); } };
    bool m_running = false;
};
