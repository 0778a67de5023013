#pragma once

#include "Notifications/Inbox.h"
#include "Notifications/InboxGroup.h"
#include "Notifications/InboxRow.h"
#include "Notifications/SourcesConfig.h"
#include "Tavio/Support/NextTurn.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>

class Assistant;
class Clock;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QHBoxLayout;
class NotificationsModel;

// The notifications window's list of the last 7 days, newest first: a caption with the unread
// count, a search field, "Tout lu", one chip per group present plus "Tout" and "Non lus", and
// the rows, bursts folded until clicked. The rows are painted by a delegate of a QListView, so
// only the visible ones are drawn. The search, the switch and the unfolded rows live with the
// view; the group filter is the assistant's.
class NotificationsSection : public QWidget {
    Q_OBJECT
public:
    // One entry of the list: a folded burst, or one notification of a row.
    struct Entry {
        InboxRow row;
        bool folded = false;
        qsizetype item = 0; // the notification's place in the row when not folded
    };

    // What an entry's line shows: drawn by the list, read by a screen reader.
    struct Line {
        QString title;
        QString detail;
        QString date;
        Level level = Level::muted;
        bool unread = false;
        // The title, the detail, the time and "non lu" when unread, as one accessible name.
        QString spoken() const;
    };

    NotificationsSection(Assistant& assistant, Clock& clock, QWidget* parent = nullptr);
    ~NotificationsSection() override;

    // The groups with a notification in the last 7 days, in the groups' order.
    static QList<InboxGroup> groupsPresent(const Inbox& inbox, const QDateTime& now);
    // A notification's detail line: its source, its approval origin, sender and body, the empty
    // ones left out, joined with " · ".
    static QString itemDetail(const TavioNotification& notification, const SourcesConfig& sources);
    // "Aucun résultat" with a search, else "Rien en attente" with the switch on, else
    // "Rien ces 7 derniers jours".
    static QString emptyText(const QString& search, bool unreadOnly);
    // The dot of an unread notification of that level.
    static QColor levelColor(Level level);

    const QList<Entry>& entries() const { return m_entries; }
    Line line(int i) const;
    QListView* list() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }
    bool unreadOnly() const { return m_unreadOnly; }
    // The chips shown, left to right: "Tout", the groups, "Non lus".
    QList<QPushButton*> chips() const;
    // Where entry i's "Approuver" and "Refuser" are, in the list's viewport; empty without.
    QList<QRect> answerRects(int i) const;

    void refresh();
    // Opens an entry as a click does: unfolds a burst, else opens the notification.
    void activate(int i);
    void unfold(const QString& rowID);

private:
    friend class NotificationsDelegate;
    QPushButton* chip(const QString& title, int count, bool on);

    Assistant& m_assistant;
    Clock& m_clock;
    QLabel* m_caption;
    QLineEdit* m_search;
    QPushButton* m_allRead;
    QWidget* m_chips;
    QHBoxLayout* m_chipRow;
    QLabel* m_empty;
    QListView* m_list;
    NotificationsModel* m_model;
    bool m_unreadOnly = false;
    QSet<QString> m_opened;
    QList<Entry> m_entries;
    NextTurn m_refresh { this, [this] { refresh(); } };
};
