/*
 * Draws the day's block from the current state of the day model and the assistant's notices,
 * replacing the whole body at each rebuild instead of patching it. Showing the widget asks the
 * model to refresh; the model's signals and inbox changes then request a rebuild through
 * m_rebuild. The widgets in the body are disposable, so the click handlers of rows and answers
 * carry copies of what they need, not references into the model. Linked rows, missed calls and
 * waiting answers end in open(), which hands a family button and the services to Family::open.
 */
#include "Tavio/Notch/DaySection.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Family/OrbelineErrors.h"
#include "Notifications/NotificationTargets.h"
#include "Sources/Servers.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Launch/Family.h"
#include "Tavio/Notch/DayModel.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/NotchText.h"
#include "Tavio/Notch/ServersLine.h"
#include "Tavio/Notch/TextButton.h"
#include "Tavio/Support/OnboardingOpener.h"
#include "Tavio/Support/Symbols.h"

#include "Tavio/Support/Layouts.h"
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor secondary = NotchColors::white(0.55);
const QColor tertiary = NotchColors::white(0.35);

// A row that is one button: its own layout gives its size, and the whole rectangle takes the
// click and the hover.
class RowButton final : public QAbstractButton {
public:
    explicit RowButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        // Buttons paint on the Button role, which their labels would inherit: keep the labels'
        // own text colours.
        setBackgroundRole(QPalette::Window);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // QAbstractButton leaves painting pure virtual, so this override must exist. It draws nothing
    // because the line laid inside the button shows the content.
    void paintEvent(QPaintEvent*) override { }
};

QString symbolOf(DayItem::Kind kind)
{
    switch (kind) {
    case DayItem::Kind::task:
        return u"checklist"_s;
    case DayItem::Kind::event:
        return u"calendar"_s;
    case DayItem::Kind::reminder:
        return u"bell"_s;
    case DayItem::Kind::odrin:
        return u"checkmark.square"_s;
    }
    return {};
}

QPushButton* plainButton(const QString& text, int pixelSize, QFont::Weight weight,
    const QColor& color, const QString& name, QWidget* parent)
{
    auto* button = new TextButton(text, parent);
    button->setObjectName(name);
    QFont font = button->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color);
    button->setPalette(palette);
    return button;
}

} // namespace

DaySection::DaySection(
    Assistant& assistant, DayModel& day, DaySectionServices services, QWidget* parent)
    : QWidget(parent)
    , m_assistant(assistant)
    , m_day(day)
    , m_services(std::move(services))
{
    setObjectName(u"daySection"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // All five are plain void signals of one class, so a single list can hold them. One refresh
    // can emit several in a row, and each goes to scheduleRebuild() instead of rebuilding on the
    // spot.
    for (auto signal : { &DayModel::itemsChanged, &DayModel::loadingChanged,
             &DayModel::notesChanged, &DayModel::waitingChanged, &DayModel::moneyChanged })
        connect(&day, signal, this, &DaySection::scheduleRebuild);
    connect(&assistant.notices(), &Notices::inboxChanged, this, &DaySection::scheduleRebuild);
    rebuild();
}

// The order of the tests is the rule: a time wins, then the kind, then lateness. A time of 12:05
// UTC in a UTC+2 zone reads 14:05. A late task that has a time shows that time, and only the red
// ink set in line() tells that it is late.
QString DaySection::when(const DayItem& item, const QTimeZone& zone)
{
    if (item.time)
        return QLocale(QLocale::French, QLocale::France)
            .toString(item.time->toTimeZone(zone).time(), QLocale::ShortFormat);
    if (item.kind == DayItem::Kind::event)
        return u"journée"_s;
    return item.late ? u"en retard"_s : u"à faire"_s;
}

void DaySection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Reads the reminders at each showing, so the refresh starts from the current ones. What is
    // already drawn stays until the model signals a change.
    m_day.open(m_assistant.reminders().all());
}

void DaySection::scheduleRebuild()
{
    m_rebuild.request();
}

void DaySection::rebuild()
{
    m_rebuild.done();
    // After this call m_body is the new container; it is filled below as the parent of the new
    // widgets and joins the column only at the end.
    QVBoxLayout* stack = Layouts::renew(*m_column, m_body, 6);
    stack->setAlignment(Qt::AlignLeft);

    const QList<DayItem>& items = m_day.items();
    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    const QString title
        = items.isEmpty() ? u"MA JOURNÉE"_s : u"MA JOURNÉE · %1"_s.arg(items.size());
    header->addWidget(
        NotchText::label(title, 10, QFont::DemiBold, secondary, u"dayTitle"_s, m_body));
    header->addStretch(1);
    if (m_day.loading()) {
        auto* progress = new QProgressBar(m_body);
        progress->setObjectName(u"dayLoading"_s);
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedSize(16, 6);
        header->addWidget(progress);
    }
    stack->addLayout(header);

    // While a refresh runs, an empty list is not yet an answer, so the sentence waits for its end.
    if (items.isEmpty() && !m_day.loading())
        stack->addWidget(NotchText::label(
            u"Rien de prévu aujourd'hui"_s, 12, QFont::Normal, tertiary, u"dayEmpty"_s, m_body));

    // Made without a parent because setWidget() below takes ownership of it.
    auto* list = new QWidget();
    list->setObjectName(u"dayRows"_s);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    for (const DayItem& item : items)
        rows->addWidget(row(item, list));
    auto* scroll = new QScrollArea(m_body);
    scroll->setObjectName(u"dayList"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    scroll->setWidget(list);
    // Measured after the rows are in, so the hint covers them all. A list 200 high gets 200, one
    // of 500 gets 360 and scrolls, and an empty one gets 0 so the area takes no height.
    scroll->setFixedHeight(
        items.isEmpty() ? 0 : std::min(list->sizeHint().height(), listMaxHeight));
    stack->addWidget(scroll);

    const Calendar calendar = Calendar::current();
    const QList<TavioNotification>& inbox = m_assistant.notices().inbox().items;
    // buttonsRow() returns null when there is no answer, so a section without content leaves
    // neither title nor gap.
    if (QWidget* calls = buttonsRow(u"APPELS MANQUÉS"_s,
            missedCalls(inbox, m_services.clock.now(), calendar), u"dayCalls"_s, m_body))
        stack->addWidget(calls);
    if (QWidget* waiting = buttonsRow(u"EN ATTENTE"_s, m_day.waiting(), u"dayWaiting"_s, m_body))
        stack->addWidget(waiting);

    // The test is on the configuration, not on the problems found, so watched servers keep their
    // line when the inbox holds none.
    if (Servers::watched(m_assistant.notices().sourceConfig())) {
        auto* servers = new QWidget(m_body);
        servers->setObjectName(u"dayServers"_s);
        auto* line = new QHBoxLayout(servers);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(NotchText::label(
            u"SERVEURS"_s, 10, QFont::DemiBold, secondary, u"dayServersTitle"_s, servers));
        line->addWidget(
            new ServersLine(Servers::problems(inbox), m_services.workspace, servers), 1);
        stack->addWidget(servers);
    }

    MoneyLines::add(
        *stack, m_day.money().quotes, m_day.money().invoices, m_services.money, *m_body);

    // The model has no expiry flag: it is recognised by the reconnect wording inside a note, so
    // the notes must keep that wording intact. Several such notes still give a single button.
    bool expired = false;
    for (const QString& note : m_day.notes()) {
        QLabel* label = NotchText::label(note, 11, QFont::Normal, secondary, u"dayNote"_s, m_body);
        label->setWordWrap(true);
        stack->addWidget(label);
        expired = expired || note.contains(OrbelineErrors::reconnect());
    }
    if (expired) {
        QPushButton* reconnect = plainButton(u"Se connecter avec Orbeline"_s, 11, QFont::DemiBold,
            NotchColors::white(0.96), u"dayReconnect"_s, m_body);
        // Both the window and the sound may be absent, and calling an empty std::function throws,
        // hence the tests at the click.
        connect(reconnect, &QPushButton::clicked, this, [this] {
            if (m_services.onboarding)
                m_services.onboarding->show();
            else if (m_services.beep)
                m_services.beep();
        });
        stack->addWidget(reconnect);
    }
    stack->addStretch(1);
    m_column->addWidget(m_body);
}

QWidget* DaySection::row(const DayItem& item, QWidget* parent)
{
    if (!item.link)
        return line(item, parent);
    auto* button = new RowButton(parent);
    button->setObjectName(u"dayRowButton"_s);
    button->setToolTip(u"Ouvrir la note dans Odrin"_s);
    button->setAccessibleName(item.title);
    auto* inside = new QHBoxLayout(button);
    inside->setContentsMargins(0, 0, 0, 0);
    QWidget* shown = line(item, button);
    // Mouse events skip the line and its labels and go straight to the button, so the whole row
    // acts as one target.
    shown->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(shown);
    // Copies the title and the link, since the model may replace its list, and the item with it,
    // before the click.
    connect(button, &QAbstractButton::clicked, this, [this, title = item.title, link = *item.link] {
        open(FamilyButton { title, VunApp::odrin, std::nullopt, link, std::nullopt });
    });
    return button;
}

QWidget* DaySection::line(const DayItem& item, QWidget* parent)
{
    auto* shown = new QWidget(parent);
    shown->setObjectName(u"dayRow"_s);
    shown->setProperty("itemId", item.id);
    auto* row = new QHBoxLayout(shown);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QLabel* time = NotchText::label(when(item, Calendar::current().zone), 11, QFont::Normal,
        item.late ? NotchColors::warmRed : secondary, u"dayWhen"_s, shown);
    // A fixed width keeps the icons and titles of all rows in one column, whatever the time text.
    time->setFixedWidth(58);
    row->addWidget(time, 0, Qt::AlignTop);
    auto* icon = new QLabel(shown);
    icon->setObjectName(u"dayIcon"_s);
    icon->setProperty("symbol", symbolOf(item.kind));
    icon->setPixmap(Symbols::icon(symbolOf(item.kind), secondary).pixmap(10, 10));
    row->addWidget(icon, 0, Qt::AlignTop);
    QLabel* title = NotchText::label(
        item.title, 12, QFont::Medium, NotchColors::white(0.96), u"dayItemTitle"_s, shown);
    row->addWidget(title, 0, Qt::AlignTop);
    if (item.detail)
        row->addWidget(
            NotchText::label(*item.detail, 11, QFont::Normal, secondary, u"dayDetail"_s, shown), 0,
            Qt::AlignTop);
    row->addStretch(1);
    return shown;
}

QWidget* DaySection::buttonsRow(const QString& title, const std::optional<FamilyAnswer>& answer,
    const QString& name, QWidget* parent)
{
    if (!answer)
        return nullptr;
    auto* shown = new QWidget(parent);
    shown->setObjectName(name);
    // The answer's sentence is not drawn, only its buttons are; it stays available as the
    // accessible name.
    shown->setAccessibleName(answer->text);
    auto* row = new QHBoxLayout(shown);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(
        NotchText::label(title, 10, QFont::DemiBold, secondary, name + u"Title"_s, shown));
    for (const FamilyButton& button : answer->buttons) {
        QPushButton* shownButton = plainButton(
            button.title, 11, QFont::Medium, NotchColors::warmRed, u"dayAnswerButton"_s, shown);
        // The button is copied, as the answer is only borrowed for this call and may be gone at
        // the click.
        connect(shownButton, &QPushButton::clicked, this, [this, button] { open(button); });
        row->addWidget(shownButton);
    }
    row->addStretch(1);
    return shown;
}

void DaySection::open(const FamilyButton& button)
{
    // Takes the time at the click, not at the rebuild, which can be much older.
    Family::open(m_services.workspace, button, m_services.beep, m_services.clock.now());
}
