/*
 * Turns due reminders, unread notifications and ready summaries into one ordered list and draws
 * its head above a footer. The static functions lines(), rowText() and timeText() work only from
 * their arguments and decide what is shown; rebuild() feeds them the assistant's current state and
 * has the line builders make the widgets. Signals never touch a widget directly: they ask
 * m_rebuild for a new pass, which replaces the whole body. Clicks go back to the assistant or to
 * the two callbacks, and the screen follows from the signals those changes raise.
 */
#include "Tavio/Notch/NowList.h"

#include "Base/Clock.h"
#include "Launch/ReminderWording.h"
#include "Notifications/NotificationTargets.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Notch/ApprovalOrigin.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/NotchText.h"
#include "Tavio/Summaries/DayEndModel.h"
#include "Tavio/Summaries/MoneyModel.h"
#include "Tavio/Summaries/MorningModel.h"
#include "Tavio/Support/Pill.h"
#include "Tavio/Support/Symbols.h"
#include "Time/TimeReport.h"

#include "Tavio/Support/Layouts.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shared by the three kinds of line, so that reminders, notifications and cards keep one rhythm in
// the list.
constexpr int lineHeight = 30;

QLabel* text(const QString& value, int pixelSize, bool semibold, const QColor& color,
    const QString& name, QWidget* parent)
{
    return NotchText::label(
        value, pixelSize, semibold ? QFont::DemiBold : QFont::Normal, color, name, parent);
}

// A dot of 6 × 6 in a colour.
class Dot : public QWidget {
public:
    Dot(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
    {
        setObjectName(u"lineDot"_s);
        setFixedSize(6, 6);
    }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a pen the disc is all fill, and no outline widens it past the widget's edge.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};

// A row of labels that acts on a click, drawing nothing of its own.
class PlainButton : public QWidget {
public:
    explicit PlainButton(QWidget* parent)
        : QWidget(parent)
    {
        setCursor(Qt::PointingHandCursor);
    }
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on the release, and only inside the widget: dragging off before letting go cancels
        // the click. An unset clicked does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && clicked)
            clicked();
    }
};

// The layout belongs to the widget it is built on. Its margins are zero so that a row nested in
// another, as in notificationLine(), adds no inset of its own.
QHBoxLayout* lineRow(QWidget* widget)
{
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return row;
}

const QColor secondary = NotchColors::white(0.55);
const QColor tertiary = NotchColors::white(0.35);

} // namespace

// The order of the three blocks is the order of priority, since rebuild() draws only the first
// shownLines entries. Each entry fills just the fields of its kind, and rebuild() relies on that
// when it dereferences reminder or row.
QList<NowList::Line> NowList::lines(
    const QList<Reminder>& upcoming, const Inbox& inbox, const QDateTime& now, Cards cards)
{
    QList<Line> result;
    // A reminder due exactly at now counts as due. The order of upcoming is kept as it comes;
    // nothing is sorted here.
    for (const Reminder& reminder : upcoming)
        if (!reminder.done && reminder.due <= now)
            result.append({ Line::Kind::reminder,
                u"r-"_s + reminder.id.toString(QUuid::WithoutBraces).toUpper(), reminder, {}, {},
                {} });
    const QList<TavioNotification> unread
        = inbox.list(std::nullopt, true, QString(), now.addSecs(-Inbox::days));
    for (const InboxRow& row : InboxRow::rows(unread))
        result.append({ Line::Kind::row, u"n-"_s + row.id(), {}, row, {}, {} });
    // The id is made from the title, so card titles have to stay distinct from one another for the
    // ids to be unique.
    const auto card = [&](const QString& title, const QString& subtitle) {
        result.append({ Line::Kind::card, u"c-"_s + title, {}, {}, title, subtitle });
    };
    if (cards.morning)
        card(u"Résumé du matin"_s, u"ta journée, prête"_s);
    if (cards.money)
        card(u"Devis et factures"_s, u"à relancer ou en retard"_s);
    if (cards.dayEnd)
        card(u"Fin de journée"_s, u"le bilan du jour"_s);
    return result;
}

// Both moments are converted to the calendar's local time before their days are compared, so what
// counts is the date, not the hours elapsed. With now at 00:10 on 3 March, 00:05 that day gives
// "00:05", while 23:50 the evening before gives "2 mars".
QString NowList::timeText(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    const QLocale french(QLocale::French, QLocale::France);
    const QDateTime local = calendar.local(date);
    if (local.date() == calendar.local(now).date())
        return french.toString(local.time(), u"HH:mm"_s);
    return french.toString(local.date(), u"d MMM"_s);
}

// The first notification stands for the whole row: it gives the dot, the title and the time. The
// row must hold at least one, as first() on an empty list is invalid.
NowList::RowText NowList::rowText(
    const InboxRow& row, const QString& origin, const QDateTime& now, const Calendar& calendar)
{
    const TavioNotification& first = row.items.first();
    RowText result;
    result.dot = first.level == Level::interrupt ? NotchColors::warmRed : NotchColors::amber;
    const std::optional<QString> label = row.label();
    // With a label, the label is the headline and the first title moves down to the detail.
    // Without one, the title is the headline and the detail says where it came from.
    result.headline = label ? *label : first.title;
    if (label) {
        result.detail = first.title;
    } else {
        // Empty parts are dropped before joining, so no separator is left dangling: a source "A",
        // no origin and a sender "B" give "A · B".
        QStringList parts;
        // Whoever sent an approval request can name any source: its origin goes beside it.
        for (const QString& part : { first.source, origin, first.sender.value_or(QString()) })
            if (!part.isEmpty())
                parts.append(part);
        result.detail = parts.join(u" · "_s);
    }
    // Only a row of a single notification offers an answer, because one button could not say which
    // of several it answers. The first action that is not an open is taken and the rest are
    // ignored.
    if (row.items.size() == 1) {
        for (const NotificationAction& action : ::actions(first)) {
            if (action.kind == NotificationAction::Kind::open)
                continue;
            result.approval = action;
            break;
        }
    }
    // Approval and time exclude each other: time stays empty when there is an action, and
    // notificationLine() draws one or the other in the same place.
    if (!result.approval)
        result.time = timeText(first.date, now, calendar);
    return result;
}

// The assistant and the clock are held by reference and the models by plain pointer, so they must
// outlive this widget. The first rebuild() comes last because it needs m_column.
NowList::NowList(Assistant& assistant, Clock& clock, Models models, std::function<void()> seeAll,
    std::function<void()> openDay, QWidget* parent)
    : QWidget(parent)
    , m_assistant(assistant)
    , m_clock(clock)
    , m_models(models)
    , m_seeAll(std::move(seeAll))
    , m_openDay(std::move(openDay))
{
    setObjectName(u"nowList"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // Changes come in bursts (a click marks read and saves): one rebuild after them.
    const auto later = [this] { m_rebuild.request(); };
    connect(&assistant.notices(), &Notices::inboxChanged, this, later);
    connect(&assistant.reminders(), &Reminders::remindersChanged, this, later);
    connect(&assistant.timer(), &WorkTimer::lastChanged, this, later);
    connect(&assistant.timer(), &WorkTimer::isHeldChanged, this, later);
    connect(&assistant.timer(), &WorkTimer::timerProjectChanged, this, later);
    // The clock ticks every second; the controls change only when a session starts or stops.
    const auto runningChanged = [this, later] {
        // Compares with the state the last rebuild() recorded in m_running. While a session goes
        // on, both sides are true and a tick costs only this test.
        if (m_assistant.timer().tracker().session().has_value() != m_running)
            later();
    };
    connect(&assistant.timer(), &WorkTimer::elapsedChanged, this, runningChanged);
    connect(&assistant, &Assistant::moodChanged, this, runningChanged);
    connect(&assistant.timer(), &WorkTimer::currentTitleChanged, this, runningChanged);
    if (m_models.morning)
        connect(m_models.morning, &MorningModel::summaryChanged, this, later);
    if (m_models.money)
        connect(m_models.money, &MoneyModel::alertsChanged, this, later);
    if (m_models.dayEnd)
        connect(m_models.dayEnd, &DayEndModel::summaryChanged, this, later);
    rebuild();
}

void NowList::rebuild()
{
    m_rebuild.done();
    // A card needs both its model and a value in it; a null model simply leaves its card out.
    const Cards cards { m_models.morning && m_models.morning->summary().has_value(),
        m_models.money && m_models.money->alerts().has_value(),
        m_models.dayEnd && m_models.dayEnd->summary().has_value() };
    // Has to be refreshed on every pass: a stale value would make runningChanged ask for a rebuild
    // at each tick, or miss a start or stop.
    m_running = m_assistant.timer().tracker().session().has_value();
    m_lines = lines(
        m_assistant.reminders().upcoming(), m_assistant.notices().inbox(), m_clock.now(), cards);

    // m_body is null before the first pass and is used right after this call, which therefore has
    // to leave a new body in it. The lines and the footer below are all parented to that body.
    QVBoxLayout* stack = Layouts::renew(*m_column, m_body, 2);
    m_body->setObjectName(u"nowBody"_s);
    if (m_lines.isEmpty()) {
        QLabel* empty = text(u"Rien ne t’attend"_s, 13, false, secondary, u"nowEmpty"_s, m_body);
        empty->setContentsMargins(0, 6, 0, 6);
        stack->addWidget(empty);
    }
    // With 8 lines, 5 are drawn here and footer() announces the other 3; with 2, the loop stops at
    // 2.
    for (qsizetype i = 0; i < std::min<qsizetype>(m_lines.size(), shownLines); ++i) {
        const Line& line = m_lines.at(i);
        QWidget* drawn = line.kind == Line::Kind::reminder ? reminderLine(*line.reminder)
            : line.kind == Line::Kind::row                 ? notificationLine(*line.row)
                                                           : cardLine(line.title, line.subtitle);
        // The line builders return widgets without a parent; here the body takes ownership of
        // them.
        drawn->setParent(m_body);
        drawn->setProperty("lineId", line.id);
        stack->addWidget(drawn);
    }
    stack->addWidget(footer());
    m_column->addWidget(m_body);
}

// The button's handler keeps a copy of the id, not the reminder reference, which points into
// m_lines and dies when the next rebuild() replaces that list.
QWidget* NowList::reminderLine(const Reminder& reminder)
{
    auto* line = new QWidget;
    line->setObjectName(u"nowLine"_s);
    line->setFixedHeight(lineHeight);
    QHBoxLayout* row = lineRow(line);
    row->addWidget(new Dot(NotchColors::warmRed, line));
    row->addWidget(
        text(reminder.text, 12, true, NotchColors::white(0.96), u"lineHeadline"_s, line));
    const QDateTime now = m_clock.now();
    row->addWidget(text(reminderWhen(reminder.due, now, Calendar::current()), 11, false, secondary,
        u"lineTime"_s, line));
    row->addStretch(1);
    auto* done = new Pill(u"Fait"_s, line);
    done->setObjectName(u"lineDone"_s);
    // Through the assistant's own completion: a refused save settles nothing and says why.
    connect(done, &QPushButton::clicked, this,
        [this, id = reminder.id] { m_assistant.reminders().complete(id); });
    row->addWidget(done);
    return line;
}

// The line has two click areas side by side: a wide PlainButton that opens the first notification
// and, when there is something to answer, a pill outside it, so that answering does not also open.
QWidget* NowList::notificationLine(const InboxRow& inboxRow)
{
    const TavioNotification& first = inboxRow.items.first();
    const RowText shown
        = rowText(inboxRow, approvalOrigin(first, m_assistant.notices().sourceConfig()),
            m_clock.now(), Calendar::current());

    auto* line = new QWidget;
    line->setObjectName(u"nowLine"_s);
    line->setFixedHeight(lineHeight);
    QHBoxLayout* row = lineRow(line);
    auto* open = new PlainButton(line);
    open->setObjectName(u"lineOpen"_s);
    open->setToolTip(first.title + u'\n' + first.body);
    QHBoxLayout* label = lineRow(open);
    label->addWidget(new Dot(shown.dot, open));
    label->addWidget(
        text(shown.headline, 12, true, NotchColors::white(0.96), u"lineHeadline"_s, open));
    QLabel* detail = text(shown.detail, 11, false, secondary, u"lineDetail"_s, open);
    // With no minimum and an ignored width hint, a long detail gives way instead of widening the
    // line. The stretch then hands it whatever room the headline and the right side leave.
    detail->setMinimumWidth(0);
    detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->addWidget(detail, 1);
    label->addSpacing(4);
    // Runs once the labels exist, as it only reaches current children. Mouse events then pass
    // through them to the PlainButton behind.
    for (QLabel* child : open->findChildren<QLabel*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // first is captured by value: the handler holds its own notification even after m_lines has
    // been replaced.
    open->clicked = [this, first] { m_assistant.notices().open(first); };
    row->addWidget(open, 1);
    if (shown.approval) {
        auto* answer = new Pill(shown.approval->title(), line);
        answer->setObjectName(u"lineApproval"_s);
        // The last argument is true for an approve action and false for any other kind that
        // rowText() let through.
        connect(answer, &QPushButton::clicked, this, [this, first, action = *shown.approval] {
            m_assistant.approvals().answerApproval(
                first, action.payload, action.kind == NotificationAction::Kind::approve);
        });
        row->addWidget(answer);
    } else {
        row->addWidget(text(shown.time, 11, false, tertiary, u"lineTime"_s, line));
    }
    return line;
}

// The whole line is the button. Every card runs the same m_openDay, whichever summary it stands
// for, and does nothing if that callback is empty.
QWidget* NowList::cardLine(const QString& title, const QString& subtitle)
{
    auto* button = new PlainButton(nullptr);
    button->setObjectName(u"nowLine"_s);
    button->setFixedHeight(lineHeight);
    QHBoxLayout* row = lineRow(button);
    row->addWidget(new Dot(NotchColors::amber, button));
    row->addWidget(text(title, 12, true, NotchColors::white(0.96), u"lineHeadline"_s, button));
    row->addWidget(text(subtitle, 11, false, secondary, u"lineDetail"_s, button));
    row->addStretch(1);
    QLabel* chevron = text({}, 10, true, tertiary, u"lineChevron"_s, button);
    chevron->setPixmap(Symbols::icon(u"chevron.right"_s, tertiary).pixmap(10, 10));
    row->addWidget(chevron);
    for (QLabel* child : button->findChildren<QLabel*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->clicked = [this] {
        if (m_openDay)
            m_openDay();
    };
    return button;
}

// Reads m_lines and parents itself to m_body, so rebuild() must have set both before calling it.
QWidget* NowList::footer()
{
    auto* footer = new QWidget(m_body);
    footer->setObjectName(u"nowFooter"_s);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(12);
    // Counts lines, not notifications: a grouped row adds one. At exactly shownLines nothing is
    // hidden and the label is left out.
    if (m_lines.size() > shownLines)
        row->addWidget(text(u"+%1 autres"_s.arg(m_lines.size() - shownLines), 11, false, tertiary,
            u"nowMore"_s, footer));
    auto* all = new QPushButton(u"Tout voir…"_s, footer);
    all->setObjectName(u"seeAll"_s);
    all->setFlat(true);
    all->setCursor(Qt::PointingHandCursor);
    all->setToolTip(u"Toutes les notifications des 7 derniers jours, avec recherche et filtres"_s);
    QFont font = all->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    all->setFont(font);
    all->setStyleSheet(u"QPushButton { color: rgba(255, 255, 255, 140); border: none; }"_s);
    connect(all, &QPushButton::clicked, this, [this] {
        if (m_seeAll)
            m_seeAll();
        else
            QApplication::beep();
    });
    row->addWidget(all);
    row->addStretch(1);

    // No session offers a start; a session, running or held, offers hold and stop. Start and stop
    // both call toggle(), so the button's meaning comes from the session state at the time of the
    // rebuild.
    if (!m_assistant.timer().tracker().session()) {
        auto* start = new Pill(u"Minuteur"_s, footer);
        start->setObjectName(u"timerStart"_s);
        start->setIcon(Symbols::icon(u"play.fill"_s, Qt::white));
        const std::optional<WorkTimer::Project>& project = m_assistant.timer().timerProject();
        start->setToolTip(project ? u"Démarrer, sur « %1 »"_s.arg(project->name)
                                  : u"Démarrer un minuteur (nom et projet dans « Ma journée »)"_s);
        connect(start, &QPushButton::clicked, this, [this] { m_assistant.timer().toggle(); });
        row->addWidget(start);
    } else {
        auto* hold = new Pill(m_assistant.timer().isHeld() ? u"Reprendre"_s : u"Pause"_s, footer);
        hold->setObjectName(u"timerHold"_s);
        connect(hold, &QPushButton::clicked, this, [this] { m_assistant.timer().toggleHold(); });
        row->addWidget(hold);
        auto* stop = new Pill(u"Arrêter"_s, footer);
        stop->setObjectName(u"timerStop"_s);
        connect(stop, &QPushButton::clicked, this, [this] { m_assistant.timer().toggle(); });
        row->addWidget(stop);
    }
    return footer;
}
