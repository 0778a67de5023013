/*
 * Stacks the day's cards and sections once, at construction, leaving out those whose model or
 * service is absent, and keeps below them a timer block that follows the work timer.
 * rebuildTimer() swaps that block between a running row and an idle row when a session starts or
 * ends, and the refresh methods update what the block shows in between. Clicks and typing go to
 * the work timer, and its signals bring the result back to the screen. Showing the idle row starts
 * a load of the projects; hiding it makes a pending answer void.
 */
#include "Tavio/Notch/DayTab.h"

#include "Runner/RunnerClient.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Codes/CodesSection.h"
#include "Tavio/Launch/Pins.h"
#include "Tavio/Notch/DaySection.h"
#include "Tavio/Notch/HubSendView.h"
#include "Tavio/Notch/LastSessionView.h"
#include "Tavio/Notch/MenuButton.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/NotchText.h"
#include "Tavio/Notch/PinnedLinksRow.h"
#include "Tavio/Notch/RemindersSection.h"
#include "Tavio/Notch/TodayTimersView.h"
#include "Tavio/Notch/WelcomeCard.h"
#include "Tavio/Summaries/ConcentrationRow.h"
#include "Tavio/Summaries/DayEndCard.h"
#include "Tavio/Summaries/MoneyCard.h"
#include "Tavio/Summaries/MorningCard.h"
#include "Tavio/Support/ElidedLabel.h"
#include "Tavio/Support/Layouts.h"
#include "Tavio/Support/OnboardingOpener.h"
#include "Tavio/Support/Pill.h"
#include "Time/Category.h"
#include "Time/TimeReport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor secondary = NotchColors::white(0.55);

void setInk(QWidget& widget, const QColor& color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    widget.setPalette(palette);
}

// The idle row tells the tab when it comes into view and when it leaves it.
class IdleRow final : public QWidget {
public:
    // Both callbacks are called without a test, so neither may be empty. They reach into the tab,
    // which must therefore outlive this row.
    IdleRow(std::function<void()> shown, std::function<void()> hidden, QWidget* parent)
        : QWidget(parent)
        , m_shown(std::move(shown))
        , m_hidden(std::move(hidden))
    {
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        m_shown();
    }
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        m_hidden();
    }

private:
    std::function<void()> m_shown;
    std::function<void()> m_hidden;
};

} // namespace

DayTab::DayTab(Assistant& assistant, Defaults& defaults, Clock& clock, NowList::Models models,
    DayTabServices services, QWidget* parent)
    : QWidget(parent)
    , m_assistant(assistant)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_models(models)
    , m_services(std::move(services))
{
    setObjectName(u"dayTab"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
    m_column->setAlignment(Qt::AlignTop);

    const auto beeper = [this] { beep(); };
    m_column->addWidget(new WelcomeCard(defaults, clock, m_services.settings, this));
    if (m_models.morning && m_services.workspace)
        m_column->addWidget(
            new MorningCard(*m_models.morning, *m_services.workspace, clock, beeper, this));
    // The money card and the day section share the follow-ups' services.
    std::optional<MoneyServices> money;
    // Each pointer tested here is dereferenced into the services, so money holds a value only when
    // all three exist. An empty downloads path falls back to the user's download folder.
    if (m_models.money && m_services.workspace && m_services.hub)
        money.emplace(
            MoneyServices { *m_services.workspace, clock, *m_services.hub, *m_models.money, beeper,
                m_services.downloads.isEmpty()
                    ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                    : m_services.downloads });
    if (money) {
        OnboardingOpener* onboarding = m_services.onboarding;
        m_column->addWidget(new MoneyCard(
            *money,
            [this, onboarding] {
                if (onboarding)
                    onboarding->show();
                else
                    beep();
            },
            this));
    }
    if (m_models.dayEnd)
        m_column->addWidget(new DayEndCard(*m_models.dayEnd, this));
    auto* focus = new ConcentrationRow(assistant, this);
    if (focus->objectName().isEmpty())
        focus->setObjectName(u"concentrationRow"_s);
    m_column->addWidget(focus);
    // money stands for the workspace too: it has a value only when that pointer is not null, which
    // is why the workspace is dereferenced without its own test.
    if (m_services.day && money)
        m_column->addWidget(new DaySection(assistant, *m_services.day,
            DaySectionServices {
                *m_services.workspace, clock, *money, m_services.onboarding, beeper },
            this));
    m_column->addWidget(new RemindersSection(assistant, clock, this));
    if (m_services.codes)
        m_column->addWidget(new CodesSection(*m_services.codes, this));
    if (m_services.pins && m_services.workspace && m_services.pasteboard)
        m_column->addWidget(new PinnedLinksRow(*m_services.pins,
            PinServices {
                *m_services.workspace, *m_services.pasteboard, clock, m_services.usage, beeper },
            this));

    m_timer = new QWidget(this);
    m_timer->setObjectName(u"timerBlock"_s);
    m_timerStack = new QVBoxLayout(m_timer);
    m_timerStack->setContentsMargins(0, 0, 0, 0);
    m_timerStack->setSpacing(spacing);
    m_column->addWidget(m_timer);

    m_hint = new QWidget(this);
    m_hint->setObjectName(u"titlesHint"_s);
    auto* hint = new QHBoxLayout(m_hint);
    hint->setContentsMargins(0, 0, 0, 0);
    QLabel* why = NotchText::label(
        u"Pour noter les titres d'onglets et de fichiers, autorise Tavio dans Accessibilité."_s, 11,
        QFont::Normal, secondary, u"titlesHintText"_s, m_hint);
    why->setWordWrap(true);
    hint->addWidget(why, 1);
    auto* allow = new Pill(u"Autoriser"_s, m_hint);
    allow->setObjectName(u"titlesAllow"_s);
    // Does not hide the hint itself: that waits for canReadTitlesChanged, which runs
    // refreshHint().
    connect(allow, &QPushButton::clicked, this, [this] { m_assistant.timer().checkTitles(); });
    hint->addWidget(allow);
    m_column->addWidget(m_hint);

    connect(&assistant.timer(), &WorkTimer::sessionChanged, this, &DayTab::rebuildTimer);
    for (auto signal : { &WorkTimer::elapsedChanged, &WorkTimer::isHeldChanged,
             &WorkTimer::currentAppChanged, &WorkTimer::currentTitleChanged })
        connect(&assistant.timer(), signal, this, &DayTab::refreshRunning);
    for (auto signal : { &WorkTimer::todayChanged, &WorkTimer::lastChanged })
        connect(&assistant.timer(), signal, this, &DayTab::refreshIdle);
    for (auto signal : { &WorkTimer::ruddoProjectsChanged, &WorkTimer::timerProjectChanged })
        connect(&assistant.timer(), signal, this, &DayTab::refreshProjects);
    connect(&assistant.timer(), &WorkTimer::timerNameChanged, this, [this] {
        // Typing sends the name to the timer, whose signal comes back here. Without the
        // comparison, setText() would run on that echo and throw the cursor to the end of the
        // field in the middle of an edit. The null test is there because only the idle row has the
        // field.
        if (m_name && m_name->text() != m_assistant.timer().timerName())
            m_name->setText(m_assistant.timer().timerName());
    });
    connect(&assistant.timer(), &WorkTimer::canReadTitlesChanged, this, &DayTab::refreshHint);

    rebuildTimer();
    refreshHint();
}

// Left to the QWidget destructor, the row's hide would call rowHidden() after the tab's own
// members are gone.
DayTab::~DayTab()
{
    // The idle row goes while the tab can still hear that it left the screen.
    delete m_timer;
}

// The name wins over the project, and the project over the plain word; value_or() tests presence,
// so a name that is present but empty still wins. With no name, project Site and application
// Editor, the result is SITE · EDITOR, then SITE · EN PAUSE once held, and SITE alone when the
// application is empty.
QString DayTab::sessionLine(const std::optional<QString>& name,
    const std::optional<QString>& project, bool held, const QString& app)
{
    const QString label = name.value_or(project.value_or(u"Minuteur"_s));
    // A window the desktop cannot name leaves no separator hanging.
    const QString state = held ? u"EN PAUSE"_s : app;
    return (state.isEmpty() ? label : label + u" · "_s + state).toUpper();
}

QString DayTab::windowLine(const std::optional<QString>& title, const QString& app)
{
    return title ? cleanTitle(*title, app) : app;
}

void DayTab::rebuildTimer()
{
    const bool running = m_assistant.timer().tracker().session().has_value();
    // m_running records which row is built. A session change that keeps the same state stops here,
    // so a name being typed or a running clock is not thrown away with its widgets.
    if (m_running == running)
        return;
    m_running = running;
    Layouts::clear(*m_timerStack);
    if (running) {
        m_timerStack->addWidget(runningRow());
        refreshRunning();
        return;
    }
    m_timerStack->addWidget(idleRow());
    // Runs while the idle row is alone in the stack, so the views it inserts at 1 and 2 come right
    // after it; the hub view is appended last and stays at the end.
    refreshIdle();
    m_timerStack->addWidget(new HubSendView(
        m_assistant, m_services.onboarding, [this] { beep(); }, m_timer));
}

QWidget* DayTab::runningRow()
{
    auto* line = new QWidget(m_timer);
    line->setObjectName(u"runningRow"_s);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_sessionLine = NotchText::label({}, 10, QFont::DemiBold, secondary, u"sessionLine"_s, line);
    texts->addWidget(m_sessionLine);
    m_windowLine = new ElidedLabel({}, line);
    m_windowLine->setObjectName(u"windowLine"_s);
    QFont font = m_windowLine->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    m_windowLine->setFont(font);
    setInk(*m_windowLine, NotchColors::white(0.96));
    texts->addWidget(m_windowLine);
    row->addLayout(texts, 1);
    // The digits of the application font are all of one width: the clock does not dance.
    m_clockLabel
        = NotchText::label({}, 26, QFont::DemiBold, NotchColors::violet, u"runningClock"_s, line);
    row->addWidget(m_clockLabel);
    m_hold = new Pill(u"Pause"_s, line);
    m_hold->setObjectName(u"timerHold"_s);
    connect(m_hold, &QPushButton::clicked, this, [this] { m_assistant.timer().toggleHold(); });
    row->addWidget(m_hold);
    auto* stop = new Pill(u"Arrêter"_s, line);
    stop->setObjectName(u"timerStop"_s);
    connect(stop, &QPushButton::clicked, this, [this] { m_assistant.timer().toggle(); });
    row->addWidget(stop);
    return line;
}

void DayTab::refreshRunning()
{
    const std::optional<Session>& session = m_assistant.timer().tracker().session();
    // A signal can arrive while the idle row is shown or before the running row exists.
    // m_sessionLine answers for every widget used below, since runningRow() makes them together.
    if (!session || !m_sessionLine)
        return;
    const bool held = m_assistant.timer().isHeld();
    m_sessionLine->setText(
        sessionLine(session->name, session->projectName, held, m_assistant.timer().currentApp()));
    m_windowLine->setText(
        windowLine(m_assistant.timer().currentTitle(), m_assistant.timer().currentApp()));
    m_clockLabel->setText(clock(m_assistant.timer().elapsed()));
    setInk(*m_clockLabel, held ? secondary : NotchColors::violet);
    m_hold->setText(held ? u"Reprendre"_s : u"Pause"_s);
}

QWidget* DayTab::idleRow()
{
    auto* line = new IdleRow([this] { rowShown(); }, [this] { rowHidden(); }, m_timer);
    line->setObjectName(u"idleRow"_s);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(NotchText::label(
        u"Minuteur"_s, 13, QFont::DemiBold, NotchColors::white(0.96), u"idleTitle"_s, line));

    m_name = new QLineEdit(m_assistant.timer().timerName(), line);
    m_name->setObjectName(u"timerName"_s);
    m_name->setPlaceholderText(u"Nom (facultatif)"_s);
    m_name->setFrame(false);
    m_name->setMaximumWidth(160);
    QFont small = m_name->font();
    small.setPixelSize(12);
    m_name->setFont(small);
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::Text, NotchColors::white(0.96));
    palette.setColor(QPalette::PlaceholderText, NotchColors::white(0.35));
    palette.setColor(QPalette::Base, NotchColors::white(0.08));
    m_name->setPalette(palette);
    // The notch's scroll area styles its content: the field's colours must be said the same way.
    m_name->setStyleSheet(
        u"QLineEdit { background: rgba(255, 255, 255, 20); color: rgba(255, "
        u"255, 255, 245); border: none; border-radius: 4px; padding: 2px 6px; }"_s);
    // textEdited comes only from the user's typing, not from setText(), so a name set by the timer
    // is not sent back to it.
    connect(m_name, &QLineEdit::textEdited, this,
        [this](const QString& text) { m_assistant.timer().setTimerName(text); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { m_assistant.timer().toggle(); });
    row->addWidget(m_name);

    m_projects = new MenuButton(12, line);
    m_projects->setObjectName(u"projectMenu"_s);
    m_projects->setToolTip(
        u"Lié à un projet Ruddo, le temps compte dans Quennel (Coût par projet)."_s);
    row->addWidget(m_projects);
    refreshProjects();

    row->addStretch(1);
    auto* start = new Pill(u"Démarrer"_s, line);
    start->setObjectName(u"timerStart"_s);
    connect(start, &QPushButton::clicked, this, [this] { m_assistant.timer().toggle(); });
    row->addWidget(start);
    return line;
}

void DayTab::refreshProjects()
{
    // The signals stay connected for the tab's whole life, but the menu button exists only with
    // the idle row.
    if (!m_projects)
        return;
    const std::optional<WorkTimer::Project>& chosen = m_assistant.timer().timerProject();
    m_projects->setText(chosen ? chosen->name : u"Sans projet"_s);
    QMenu* menu = m_projects->menu();
    menu->clear();
    connect(menu->addAction(u"Sans projet"_s), &QAction::triggered, this,
        [this] { m_assistant.timer().setTimerProject(std::nullopt); });
    const QList<WorkTimer::Project>& projects = m_assistant.timer().ruddoProjects();
    if (projects.isEmpty())
        menu->addAction(u"Ruddo ne répond pas"_s)->setEnabled(false);
    for (const WorkTimer::Project& project : projects) {
        QAction* choose = menu->addAction(project.name);
        choose->setData(project.id);
        // Captures a copy of the project, as a later load may replace the list it comes from.
        connect(choose, &QAction::triggered, this,
            [this, project] { m_assistant.timer().setTimerProject(project); });
    }
}

void DayTab::refreshIdle()
{
    if (m_running != false)
        return;
    // These are QPointers, null once their widget has been destroyed elsewhere, so a view that
    // went with an earlier row is not touched.
    for (QPointer<QWidget>* old : { &m_today, &m_last }) {
        if (*old) {
            (*old)->hide();
            // deleteLater() keeps the old view alive until the event loop runs. Hiding it and
            // taking it out of the layout now keeps it off the screen and out of the positions
            // counted below.
            m_timerStack->removeWidget(*old);
            (*old)->deleteLater();
        }
    }
    m_today = new TodayTimersView(m_assistant.timer().today(), m_timer);
    // With the old views gone the stack is idle row, hub view. Inserting at 1 gives idle, today,
    // hub; the last session at 2 gives idle, today, last, hub. Without a last session the hub view
    // follows today directly.
    m_timerStack->insertWidget(1, m_today);
    if (const std::optional<Session>& last = m_assistant.timer().last()) {
        m_last = new LastSessionView(*last, m_assistant.timer().themes(), m_timer);
        m_timerStack->insertWidget(2, m_last);
    }
}

void DayTab::refreshHint()
{
    m_hint->setVisible(!m_assistant.timer().canReadTitles());
}

void DayTab::rowShown()
{
    ++m_loadsStarted;
    // Each showing takes a new ticket, which outdates the loads before it. A QCoro task starts at
    // once and goes on after the returned object is dropped, so the tab does not wait.
    [[maybe_unused]] QCoro::Task<> loading = loadProjects(++m_ticket);
}

void DayTab::rowHidden()
{
    // Starts nothing: the new number alone makes a running load stale. A load begun with ticket 1
    // finds 2 here when its answer comes and drops it.
    ++m_ticket;
}

QCoro::Task<> DayTab::loadProjects(quint64 ticket)
{
    // The tab may be destroyed during the await, and a QPointer then turns null.
    QPointer<DayTab> self(this);
    QList<QPair<QString, QString>> found;
    if (m_services.runner) {
        QCoro::Task<QList<QPair<QString, QString>>> asked = m_services.runner->projects();
        found = co_await asked;
    }
    // self is tested first because reading m_ticket needs a living tab.
    if (!self || ticket != m_ticket)
        co_return;
    QList<WorkTimer::Project> projects;
    for (const auto& [id, name] : std::as_const(found))
        projects.append(WorkTimer::Project { id, name });
    // The menu is not filled here: the timer's ruddoProjectsChanged signal does it through
    // refreshProjects().
    m_assistant.timer().setRuddoProjects(projects);
}

void DayTab::beep() const
{
    // Children that need a sound get a lambda around this method, so the function they hold is
    // never empty, even when the service is; the application's own beep then stands in.
    if (m_services.beep)
        m_services.beep();
    else
        QApplication::beep();
}
