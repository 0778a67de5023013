#include "Tavio/Settings/TimingsSection.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Failure.h"
#include "Base/Iso8601.h"
#include "Runner/RunnerClient.h"
#include "Summaries/HoursText.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Support/Layouts.h"
#include "Tavio/Support/Symbols.h"
#include "Time/TimeReport.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcSettings, "fr.vun.tavio.settings")

QHBoxLayout* lineLayout(QWidget* line)
{
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(8);
    return layout;
}

QString when(const Session& session)
{
    static const QLocale french(QLocale::French, QLocale::France);
    QString text
        = french.toString(Calendar::current().local(session.start), u"dddd d MMMM HH:mm"_s);
    if (session.projectName)
        text += u" · "_s + *session.projectName;
    return text;
}

} // namespace

TimingsSection::TimingsSection(
    Assistant& assistant, Clock& clock, RunnerClient* runner, QWidget* parent)
    : FormSection(u"Cette semaine"_s, parent)
    , m_assistant(assistant)
    , m_clock(clock)
    , m_runner(runner)
{
    setObjectName(u"timings"_s);
    setFooter(
        u"Les minuteurs encore sur ton ordinateur se modifient ou se suppriment. Ceux qu’Ruddo a reçus (✓) ne bougent plus."_s);
    for (const Session& session : m_assistant.timer().today())
        m_todayStarts.append(session.start);
    connect(&m_assistant.timer(), &WorkTimer::todayChanged, this, &TimingsSection::followToday);
    // The picker's entries follow the runner's projects.
    connect(&m_assistant.timer(), &WorkTimer::ruddoProjectsChanged, this, [this] {
        if (m_editing)
            rebuild();
    });
    rebuild();
}

void TimingsSection::followToday()
{
    QList<QDateTime> starts;
    for (const Session& session : m_assistant.timer().today())
        starts.append(session.start);
    if (starts == m_todayStarts)
        return;
    m_todayStarts = starts;
    reload();
}

void TimingsSection::showEvent(QShowEvent* event)
{
    FormSection::showEvent(event);
    reload();
    [[maybe_unused]] QCoro::Task<> loading = loadProjects(++m_ticket);
}

void TimingsSection::hideEvent(QHideEvent* event)
{
    FormSection::hideEvent(event);
    ++m_ticket;
}

QCoro::Task<> TimingsSection::loadProjects(quint64 ticket)
{
    if (!m_runner || !m_runner->hasKeyFile() || !m_assistant.timer().ruddoProjects().isEmpty())
        co_return;
    QPointer<TimingsSection> self(this);
    QCoro::Task<QList<QPair<QString, QString>>> asked = m_runner->projects();
    const QList<QPair<QString, QString>> found = co_await asked;
    if (!self || ticket != m_ticket)
        co_return;
    QList<WorkTimer::Project> projects;
    for (const auto& [id, name] : found)
        projects.append(WorkTimer::Project { id, name });
    m_assistant.timer().setRuddoProjects(projects);
}

void TimingsSection::reload()
{
    QList<Session> all;
    try {
        all = m_assistant.timer().sessionStore().loadAll();
    } catch (const Failure& failure) {
        qCWarning(lcSettings).noquote() << "sessions unreadable:" << failure.description();
    }
    const Calendar calendar = Calendar::current();
    const QDateTime from = calendar.startOfWeek(m_clock.now());
    // Seven calendar days on, so that a week across a change of hour ends at midnight.
    const QDateTime until = calendar.startOfDay(calendar.local(from).date().addDays(7));
    m_list = sessions(all, from, until);
    rebuild();
}

void TimingsSection::start(const Session& session)
{
    m_name = session.name.value_or(QString());
    m_projectID = session.projectID.value_or(QString());
    m_editing = session.start;
    rebuild();
}

void TimingsSection::save(const Session& session)
{
    Session copy = session;
    std::optional<QPair<QString, QString>> project;
    if (!m_projectID.isEmpty()) {
        project = { m_projectID, session.projectName.value_or(m_projectID) };
        for (const WorkTimer::Project& known : m_assistant.timer().ruddoProjects())
            if (known.id == m_projectID) {
                project = { known.id, known.name };
                break;
            }
    }
    copy.set(m_name, project);
    if (!m_assistant.timer().replaceSession(session.start, copy))
        ring();
    m_editing.reset();
    reload();
}

void TimingsSection::remove(const Session& session)
{
    if (!m_assistant.timer().replaceSession(session.start, std::nullopt))
        ring();
    reload();
}

void TimingsSection::ring() const
{
    if (beep)
        beep();
    else
        QApplication::beep();
}

void TimingsSection::rebuild()
{
    // The button that asked for the change is among the lines: they go once it has returned.
    Layouts::clear(*rows());
    if (m_list.isEmpty()) {
        QLabel* none = SettingsStyle::label(u"Aucun minuteur cette semaine."_s, Palette::quiet);
        none->setObjectName(u"none"_s);
        none->setContentsMargins(10, 6, 10, 6);
        addRow(none);
    }
    for (const Session& session : std::as_const(m_list)) {
        QWidget* line
            = m_editing && session.start == *m_editing ? editLine(session) : displayLine(session);
        line->setObjectName(u"session:"_s + Iso8601::format(session.start));
        addRow(line);
    }
}

QWidget* TimingsSection::displayLine(const Session& session)
{
    auto* line = new QWidget;
    QHBoxLayout* layout = lineLayout(line);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString label = session.label();
    QLabel* title = SettingsStyle::label(label, Palette::text, line);
    title->setObjectName(u"label"_s);
    texts->addWidget(title);
    QLabel* date = SettingsStyle::label(when(session), Palette::quiet, line);
    date->setObjectName(u"when"_s);
    date->setFont(SettingsStyle::caption(font()));
    texts->addWidget(date);
    layout->addLayout(texts, 1);
    // The session font's digits are all of one width already.
    QLabel* duration
        = SettingsStyle::label(hoursText(session.trackedSeconds()), Palette::text, line);
    duration->setObjectName(u"duration"_s);
    duration->setWordWrap(false);
    layout->addWidget(duration);
    if (session.sentToRuddo.value_or(false)) {
        auto* received = new QLabel(line);
        received->setObjectName(u"received"_s);
        const QIcon icon = Symbols::icon(u"checkmark.circle"_s, Palette::quiet);
        if (icon.isNull())
            received->setText(u"✓"_s);
        else
            received->setPixmap(icon.pixmap(16, 16));
        QPalette colours = received->palette();
        colours.setColor(QPalette::WindowText, Palette::quiet);
        received->setPalette(colours);
        received->setToolTip(u"Reçu par Ruddo : ne se modifie plus ici"_s);
        received->setAccessibleName(u"Reçu par Ruddo"_s);
        layout->addWidget(received);
        return line;
    }
    QPushButton* edit = SettingsStyle::symbolButton(
        u"pencil"_s, u"edit"_s, u"Modifier « "_s + label + u" »"_s, Palette::text);
    connect(edit, &QPushButton::clicked, this, [this, session] { start(session); });
    layout->addWidget(edit);
    QPushButton* trash = SettingsStyle::symbolButton(
        u"minus.circle"_s, u"delete"_s, u"Supprimer « "_s + label + u" »"_s, Palette::text);
    connect(trash, &QPushButton::clicked, this, [this, session] { remove(session); });
    layout->addWidget(trash);
    return line;
}

QWidget* TimingsSection::editLine(const Session& session)
{
    auto* line = new QWidget;
    QHBoxLayout* layout = lineLayout(line);
    auto* name = new QLineEdit(m_name, line);
    name->setObjectName(u"name"_s);
    name->setPlaceholderText(u"nom"_s);
    name->setFixedWidth(140);
    connect(name, &QLineEdit::textEdited, this, [this](const QString& text) { m_name = text; });
    layout->addWidget(name);

    auto* picker = new QComboBox(line);
    picker->setObjectName(u"project"_s);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker->addItem(u"Sans projet"_s, QString());
    const QList<WorkTimer::Project>& projects = m_assistant.timer().ruddoProjects();
    const QString own = session.projectID.value_or(QString());
    const bool known = std::any_of(projects.begin(), projects.end(),
        [&](const WorkTimer::Project& project) { return project.id == own; });
    // A project the runner no longer lists stays choosable under the name the session kept.
    if (!own.isEmpty() && !known)
        picker->addItem(session.projectName.value_or(own), own);
    for (const WorkTimer::Project& project : projects)
        picker->addItem(project.name, project.id);
    const int chosen = picker->findData(m_projectID);
    picker->setCurrentIndex(chosen < 0 ? 0 : chosen);
    m_projectID = picker->currentData().toString();
    connect(picker, &QComboBox::currentIndexChanged, this,
        [this, picker](int index) { m_projectID = picker->itemData(index).toString(); });
    layout->addWidget(picker);
    layout->addStretch(1);

    auto* cancel = new QPushButton(u"Annuler"_s, line);
    cancel->setObjectName(u"cancel"_s);
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_editing.reset();
        rebuild();
    });
    layout->addWidget(cancel);
    auto* store = new QPushButton(u"Enregistrer"_s, line);
    store->setObjectName(u"save"_s);
    store->setDefault(true);
    connect(store, &QPushButton::clicked, this, [this, session] { save(session); });
    layout->addWidget(store);
    // Return saves from anywhere in the line, as the default button of a dialog would; the
    // field takes it itself while the window is not the active one.
    connect(name, &QLineEdit::returnPressed, this, [this, session] { save(session); });
    for (const int key : { int(Qt::Key_Return), int(Qt::Key_Enter) }) {
        auto* shortcut = new QShortcut(QKeySequence(key), line);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, session] { save(session); });
    }
    QTimer::singleShot(0, name, [name] { name->setFocus(); });
    return line;
}
