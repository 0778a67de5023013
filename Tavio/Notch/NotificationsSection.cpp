/*
 * Builds the list of recent notifications and keeps it in step with the inbox. Everything passes
 * through refresh: it reads the inbox, the group filter, the search text and the unread switch,
 * remakes the chips, rebuilds the entries and last tells the model the new count. The model and
 * the delegate hold no entries of their own; they look each row up in the section by index, so the
 * entries and the model's count must change together. Clicks come in through the delegate, which
 * either answers an approval or hands the row to activate.
 */
#include "Tavio/Notch/NotificationsSection.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Notifications/NotificationTargets.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Notch/ApprovalOrigin.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/NowList.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Holds the two text lines that paint draws: the title from 2 to 18 and the detail from 19 to 34,
// measured from the row's top.
constexpr int entryHeight = 36;
constexpr int answerGap = 6;

QFont sized(const QFont& base, int pixelSize, bool semibold)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
    return font;
}

QLabel* label(
    const QString& name, int pixelSize, bool semibold, const QColor& color, QWidget* parent)
{
    auto* shown = new QLabel(parent);
    shown->setObjectName(name);
    // Plain text keeps QLabel from reading markup into a text that happens to look like rich text.
    shown->setTextFormat(Qt::PlainText);
    shown->setFont(sized(shown->font(), pixelSize, semibold));
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, color);
    shown->setPalette(palette);
    return shown;
}

// Sets the dot's colour for a folded burst. The comparison relies on Level's values rising with
// importance; a row without items gives muted.
Level highest(const InboxRow& row)
{
    Level level = Level::muted;
    for (const TavioNotification& n : row.items)
        if (int(n.level) > int(level))
            level = n.level;
    return level;
}

} // namespace

// The section's entries as a list: what a screen reader reads of each row; the delegate paints
// them from the section.
class NotificationsModel : public QAbstractListModel {
public:
    // The const_cast serves only to make the section the model's QObject parent, which deletes it;
    // the model reads the section through a const reference.
    explicit NotificationsModel(const NotificationsSection& section)
        : QAbstractListModel(const_cast<NotificationsSection*>(&section))
        , m_section(section)
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_count;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Keeps a stale or foreign index from reaching line and entries, which need a row in
        // range.
        if (!index.isValid() || index.row() >= m_count)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return m_section.line(index.row()).title;
        case Qt::AccessibleTextRole:
            return m_section.line(index.row()).spoken();
        // Only a folded burst gets a description, since a click on it unfolds it instead of
        // opening a notification.
        case Qt::AccessibleDescriptionRole: {
            const NotificationsSection::Entry& entry = m_section.entries().at(index.row());
            if (entry.folded)
                return u"Déplier les %1 messages"_s.arg(entry.row.items.size());
            return QVariant();
        }
        default:
            return {};
        }
    }
    // Call this after the section's entries are rebuilt: the reset makes the view ask for rows
    // again, and data and paint then index the new entries.
    void setCount(int count)
    {
        beginResetModel();
        m_count = count;
        endResetModel();
    }

private:
    const NotificationsSection& m_section;
    int m_count = 0;
};

// Paints the rows and takes their clicks. It is a friend of the section because it reads the
// entries and the assistant directly; the answer buttons are not widgets but boxes computed on
// demand by answers.
class NotificationsDelegate : public QStyledItemDelegate {
public:
    NotificationsDelegate(NotificationsSection& section)
        : QStyledItemDelegate(&section)
        , m_section(section)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return { option.rect.width(), entryHeight };
    }

    // The answer buttons of an unread single notification, right to left from the edge.
    static QList<QPair<NotificationAction, QRect>> answers(const NotificationsSection& section,
        const NotificationsSection::Entry& entry, const QRect& rect)
    {
        // The one source of the button boxes: paint, editorEvent and answerRects all come here, so
        // what is drawn, clicked and reported follows the same layout. A folded burst or a read
        // notification gives an empty list.
        QList<QPair<NotificationAction, QRect>> list;
        if (entry.folded)
            return list;
        const TavioNotification& n = entry.row.items.at(entry.item);
        if (!section.m_assistant.notices().inbox().unread.contains(n.id))
            return list;
        const QFontMetrics metrics(sized(QFont(), 11, true));
        int right = rect.right();
        // The open action gets no button, because a click elsewhere on the row already opens the
        // notification.
        QList<NotificationAction> own;
        for (const NotificationAction& action : actions(n))
            if (action.kind != NotificationAction::Kind::open)
                own.append(action);
        // Walks from the last action to the first while prepending, so the list ends up left to
        // right. With a right edge of 299 and a title 50 wide, the box is 54 wide and spans 246 to
        // 299, as QRect's right edge is inclusive; the next box then ends at 240.
        for (qsizetype i = own.size() - 1; i >= 0; --i) {
            const int width = metrics.horizontalAdvance(own.at(i).title()) + 4;
            const QRect box(right - width + 1, rect.top(), width, rect.height());
            list.prepend({ own.at(i), box });
            right = box.left() - answerGap;
        }
        return list;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        const NotificationsSection::Entry& entry = m_section.m_entries.at(index.row());
        const auto [title, detail, date, level, unread] = m_section.line(index.row());

        // The view uses one painter for its rows, so the pen, brush, font and antialiasing set
        // here must be undone by the restore at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QRect rect = option.rect;
        const auto buttons = answers(m_section, entry, rect);
        painter->setFont(sized(option.font, 11, true));
        painter->setPen(NotchColors::warmRed);
        for (const auto& [action, box] : buttons)
            painter->drawText(box, Qt::AlignCenter, action.title());
        // The first button is the leftmost. Moving the right edge in front of it keeps the date
        // and both text lines clear of the buttons.
        if (!buttons.isEmpty())
            rect.setRight(buttons.first().second.left() - answerGap);

        painter->setPen(Qt::NoPen);
        // The level's colour shows only while unread; a read entry gets the same faint dot
        // whatever its level.
        painter->setBrush(
            unread ? NotificationsSection::levelColor(level) : NotchColors::white(0.3));
        painter->drawEllipse(QRectF(rect.left(), rect.top() + 5 + 2, 6, 6));

        painter->setFont(sized(option.font, 11, false));
        const int dateWidth = painter->fontMetrics().horizontalAdvance(date);
        painter->setPen(NotchColors::white(0.35));
        // The extra pixel makes the box end exactly on the inclusive right edge.
        painter->drawText(QRect(rect.right() - dateWidth, rect.top() + 2, dateWidth + 1, 16),
            Qt::AlignRight | Qt::AlignTop, date);

        const int textLeft = rect.left() + 14;
        // Leaves 8 pixels before the date and never goes negative in a narrow row. With a left
        // edge of 0, a right edge of 299 and a date 30 wide, the text starts at 14 and gets 247
        // pixels, while the date starts at 269.
        const int textWidth = std::max(rect.right() - dateWidth - 8 - textLeft, 0);
        painter->setFont(sized(option.font, 12, unread));
        painter->setPen(unread ? NotchColors::white(0.96) : NotchColors::white(0.6));
        painter->drawText(QRect(textLeft, rect.top() + 2, textWidth, 16),
            Qt::AlignLeft | Qt::AlignTop,
            painter->fontMetrics().elidedText(title, Qt::ElideRight, textWidth));
        painter->setFont(sized(option.font, 11, false));
        painter->setPen(NotchColors::white(0.55));
        painter->drawText(QRect(textLeft, rect.top() + 19, textWidth, 15),
            Qt::AlignLeft | Qt::AlignTop,
            painter->fontMetrics().elidedText(detail, Qt::ElideRight, textWidth));
        painter->restore();
    }

    // Acts on the left button's release only. The answer boxes are tried first, so a click on one
    // of them does not also open the notification.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const int i = index.row();
        // A copy, so that the notification passed to answerApproval does not depend on m_entries
        // staying unchanged during the call.
        const NotificationsSection::Entry entry = m_section.m_entries.at(i);
        for (const auto& [action, box] : answers(m_section, entry, option.rect))
            if (box.contains(mouse->position().toPoint())) {
                // The last argument is true for approve alone; any other kind that has a button is
                // sent as false.
                m_section.m_assistant.approvals().answerApproval(entry.row.items.at(entry.item),
                    action.payload, action.kind == NotificationAction::Kind::approve);
                return true;
            }
        // After the click is handled: the entries may be rebuilt by it.
        QTimer::singleShot(0, &m_section, [section = &m_section, i] {
            // The list may have become shorter by the time this runs, and activate needs an index
            // in range. With the section as context object, the call is dropped if the section is
            // destroyed first.
            if (i < section->entries().size())
                section->activate(i);
        });
        return true;
    }

private:
    NotificationsSection& m_section;
};

NotificationsSection::NotificationsSection(Assistant& assistant, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_assistant(assistant)
    , m_clock(clock)
{
    setObjectName(u"notificationsSection"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_caption = label(u"notificationsCaption"_s, 10, true, NotchColors::white(0.55), this);
    header->addWidget(m_caption);
    header->addStretch(1);
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"search"_s);
    m_search->setPlaceholderText(u"Chercher"_s);
    m_search->setFont(sized(m_search->font(), 11, false));
    m_search->setFixedWidth(120 + 16);
    m_search->setStyleSheet(u"QLineEdit { background: rgb(36, 36, 36); color: white; border: none;"
                            " border-radius: 9px; padding: 3px 8px; }"_s);
    header->addWidget(m_search);
    m_allRead = new QPushButton(u"Tout lu"_s, this);
    m_allRead->setObjectName(u"allRead"_s);
    m_allRead->setFlat(true);
    m_allRead->setFont(sized(m_allRead->font(), 11, false));
    m_allRead->setStyleSheet(
        u"QPushButton { color: rgba(255, 255, 255, 140); border: none; background: transparent; }"_s);
    header->addWidget(m_allRead);
    column->addLayout(header);

    auto* chipScroll = new QScrollArea(this);
    chipScroll->setObjectName(u"chipsScroll"_s);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the chips' widget follow the viewport and grow with its row; with both scroll bars off,
    // the strip keeps its fixed height.
    chipScroll->setWidgetResizable(true);
    chipScroll->setFixedHeight(24);
    chipScroll->setStyleSheet(
        u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    // Made without a parent because setWidget below takes ownership of it.
    m_chips = new QWidget;
    m_chips->setObjectName(u"chips"_s);
    m_chipRow = new QHBoxLayout(m_chips);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(4);
    chipScroll->setWidget(m_chips);
    column->addWidget(chipScroll);

    m_empty = label(u"notificationsEmpty"_s, 12, false, NotchColors::white(0.35), this);
    column->addWidget(m_empty);

    m_list = new QListView(this);
    m_list->setObjectName(u"notificationsList"_s);
    m_list->setFrameShape(QFrame::NoFrame);
    // Allowed because sizeHint gives every row the same height; the view may then measure one row
    // for all.
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(3);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(u"QListView { background: transparent; }"_s);
    m_model = new NotificationsModel(*this);
    m_list->setModel(m_model);
    // Neither setModel nor setItemDelegate takes ownership; the section owns both objects as their
    // parent.
    m_list->setItemDelegate(new NotificationsDelegate(*this));
    column->addWidget(m_list, 1);

    connect(m_search, &QLineEdit::textChanged, this, &NotificationsSection::refresh);
    // The filter is read at the moment of the click, so the button acts on the group whose unread
    // count the caption shows.
    connect(m_allRead, &QPushButton::clicked, this,
        [this] { m_assistant.notices().markAllRead(m_assistant.notices().inboxFilter()); });
    // Inbox signals ask for a refresh through m_refresh, whereas typing in the search field
    // refreshes directly.
    const auto later = [this] { m_refresh.request(); };
    connect(&assistant.notices(), &Notices::inboxChanged, this, later);
    connect(&assistant.notices(), &Notices::inboxFilterChanged, this, later);
    // Must come last: refresh uses the labels, the chip row, the search field and the model.
    refresh();
}

NotificationsSection::~NotificationsSection() = default;

// Lists without filter, search or unread switch, so that choosing a group or typing does not make
// the other chips disappear. The second loop follows allInboxGroups, which makes the chips' order
// independent of the notifications' order.
QList<InboxGroup> NotificationsSection::groupsPresent(const Inbox& inbox, const QDateTime& now)
{
    QSet<InboxGroup> seen;
    for (const TavioNotification& n :
        inbox.list(std::nullopt, false, QString(), now.addSecs(-Inbox::days)))
        seen.insert(inboxGroupOf(n));
    QList<InboxGroup> present;
    for (InboxGroup group : allInboxGroups())
        if (seen.contains(group))
            present.append(group);
    return present;
}

// A missing sender counts as empty. With source "Mail", no origin, no sender and body "Bonjour",
// the result is "Mail · Bonjour".
QString NotificationsSection::itemDetail(
    const TavioNotification& notification, const SourcesConfig& sources)
{
    QStringList parts;
    // Whoever sent an approval request can name any source: its origin goes beside it.
    for (const QString& part : { notification.source, approvalOrigin(notification, sources),
             notification.sender.value_or(QString()), notification.body })
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(u" · "_s);
}

QString NotificationsSection::emptyText(const QString& search, bool unreadOnly)
{
    if (!search.isEmpty())
        return u"Aucun résultat"_s;
    if (unreadOnly)
        return u"Rien en attente"_s;
    return u"Rien ces 7 derniers jours"_s;
}

QColor NotificationsSection::levelColor(Level level)
{
    // There is no default case, so a compiler that checks enum switches can point out a Level
    // added later.
    switch (level) {
    case Level::interrupt:
        return NotchColors::warmRed;
    case Level::glance:
        return NotchColors::amber;
    case Level::muted:
    case Level::dot:
        break;
    }
    return NotchColors::white(0.45);
}

QList<QPushButton*> NotificationsSection::chips() const
{
    // Reads the layout and not the children of m_chips, since chips waiting for deletion are still
    // children. The stretch has no widget, so the cast gives null and skips it.
    QList<QPushButton*> list;
    for (int i = 0; i < m_chipRow->count(); ++i)
        if (auto* button = qobject_cast<QPushButton*>(m_chipRow->itemAt(i)->widget()))
            list.append(button);
    return list;
}

QPushButton* NotificationsSection::chip(const QString& title, int count, bool on)
{
    // A count of 0 leaves the title alone: "Tout" with 3 unread becomes "Tout 3", with none it
    // stays "Tout".
    auto* button = new QPushButton(count > 0 ? u"%1 %2"_s.arg(title).arg(count) : title, m_chips);
    button->setObjectName(u"chip"_s);
    button->setCheckable(true);
    button->setChecked(on);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(sized(button->font(), 11, on));
    // The look depends on the value given here, not on the button's checked state; it changes when
    // refresh makes the chip again.
    button->setStyleSheet(on
            ? u"QPushButton { color: black; background: rgb(217, 217, 217);"
              " border: none; border-radius: 9px; padding: 3px 9px; }"_s
            : u"QPushButton { color: rgb(217, 217, 217); background: rgb(41, 41, 41);"
              " border: none; border-radius: 9px; padding: 3px 9px; }"_s);
    m_chipRow->addWidget(button);
    return button;
}

void NotificationsSection::refresh()
{
    m_refresh.done();
    // Read once, so that the chips and the rows are cut off at the same moment.
    const QDateTime now = m_clock.now();
    const Inbox& inbox = m_assistant.notices().inbox();
    const std::optional<InboxGroup> filter = m_assistant.notices().inboxFilter();

    // The count follows the group filter but ignores the search and the unread switch, so it can
    // exceed the number of rows shown.
    const int unread = filter ? inbox.unreadCount(*filter, m_clock) : inbox.unreadCount(m_clock);
    m_caption->setText(unread > 0 ? u"NOTIFICATIONS · %1"_s.arg(unread) : u"NOTIFICATIONS"_s);
    m_allRead->setVisible(unread > 0);

    // The chips are made again; the one clicked goes after its click is over.
    for (QPushButton* old : chips()) {
        // Leaves the layout at once, because chips() and the new chips' positions go by the
        // layout; hidden because it remains a child until it is deleted.
        m_chipRow->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    const QList<InboxGroup> present = groupsPresent(inbox, now);
    // The parent of m_chips is the scroll area's viewport, and the viewport's parent is the scroll
    // area: this hides the whole strip.
    m_chips->parentWidget()->parentWidget()->setVisible(!present.isEmpty());
    if (!present.isEmpty()) {
        connect(chip(u"Tout"_s, inbox.unreadCount(m_clock), !filter), &QPushButton::clicked, this,
            [this] { m_assistant.notices().setInboxFilter(std::nullopt); });
        for (InboxGroup group : present)
            connect(chip(toString(group), inbox.unreadCount(group, m_clock), filter == group),
                &QPushButton::clicked, this,
                [this, group] { m_assistant.notices().setInboxFilter(group); });
        connect(chip(u"Non lus"_s, 0, m_unreadOnly), &QPushButton::clicked, this, [this] {
            m_unreadOnly = !m_unreadOnly;
            // Waits until the click is over, as refresh replaces the very chip that sent it.
            QTimer::singleShot(0, this, &NotificationsSection::refresh);
        });
        m_chipRow->addStretch(1);
    }
    // Drops the stretch left by the previous chips.
    for (int i = m_chipRow->count() - 1; i >= 0; --i) {
        // Going backwards keeps the indexes still to visit valid after takeAt, which also hands
        // over ownership, hence the delete. On a second refresh the row is old stretch, chips, new
        // stretch: index 0 goes and the last item stays. With no groups, the old stretch is itself
        // last and survives until chips return.
        QLayoutItem* item = m_chipRow->itemAt(i);
        if (item->spacerItem() && i != m_chipRow->count() - 1)
            delete m_chipRow->takeAt(i);
    }

    m_entries.clear();
    const QList<InboxRow> rows = InboxRow::rows(
        inbox.list(filter, m_unreadOnly, m_search->text(), now.addSecs(-Inbox::days)));
    for (const InboxRow& row : rows) {
        // A row with a label is a burst and takes one entry until its id is in m_opened; other
        // rows give one entry per notification. A burst of 3 and a single one make 2 entries, then
        // 4 once the burst is unfolded.
        if (row.label() && !m_opened.contains(row.id())) {
            m_entries.append({ row, true, 0 });
            continue;
        }
        for (qsizetype i = 0; i < row.items.size(); ++i)
            m_entries.append({ row, false, i });
    }
    m_empty->setText(emptyText(m_search->text(), m_unreadOnly));
    m_empty->setVisible(rows.isEmpty());
    // Comes after the entries are complete, because the reset makes the view read them.
    m_model->setCount(int(m_entries.size()));
}

// Needs i within the entries. A folded entry takes its date from the row's first item but its
// level and unread mark from all items, so one unread notification is enough to mark the burst.
NotificationsSection::Line NotificationsSection::line(int i) const
{
    const Entry& entry = m_entries.at(i);
    const Inbox& inbox = m_assistant.notices().inbox();
    const TavioNotification& first = entry.row.items.at(entry.folded ? 0 : entry.item);
    Line line;
    line.date = NowList::timeText(first.date, m_clock.now(), Calendar::current());
    line.level = first.level;
    if (entry.folded) {
        line.title = entry.row.label().value_or(first.title);
        line.detail = toString(inboxGroupOf(first)) + u" · "_s + first.title;
        line.level = highest(entry.row);
        for (const TavioNotification& n : entry.row.items)
            line.unread = line.unread || inbox.unread.contains(n.id);
    } else {
        line.title = first.title;
        line.detail = itemDetail(first, m_assistant.notices().sourceConfig());
        line.unread = inbox.unread.contains(first.id);
    }
    return line;
}

// The date is added even when the detail is left out, for example "Titre, 10:42, non lu".
QString NotificationsSection::Line::spoken() const
{
    QStringList parts { title };
    if (!detail.isEmpty())
        parts.append(detail);
    parts.append(date);
    if (unread)
        parts.append(u"non lu"_s);
    return parts.join(u", "_s);
}

QList<QRect> NotificationsSection::answerRects(int i) const
{
    QList<QRect> rects;
    // The rectangle is in viewport coordinates and moves with scrolling, so the result holds only
    // for the current scroll position.
    const QRect rect = m_list->visualRect(m_model->index(i));
    for (const auto& [action, box] : NotificationsDelegate::answers(*this, m_entries.at(i), rect))
        rects.append(box);
    return rects;
}

void NotificationsSection::activate(int i)
{
    // A copy is needed: unfold refreshes at once, which clears m_entries and would leave a
    // reference dangling.
    const Entry entry = m_entries.at(i);
    if (entry.folded)
        unfold(entry.row.id());
    else
        m_assistant.notices().open(entry.row.items.at(entry.item));
}

void NotificationsSection::unfold(const QString& rowID)
{
    // Inserted before the refresh, which reads m_opened to decide what to fold. Nothing removes
    // ids again, so the row stays unfolded across later refreshes as long as its id is the same.
    m_opened.insert(rowID);
    refresh();
}
