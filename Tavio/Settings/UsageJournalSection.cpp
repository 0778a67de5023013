/*
 * Shows the switch, the weekly summary and the actions of a usage journal whose data lives in the
 * recorder. User actions call the recorder, whose two signals lead back to refresh(), the one
 * place that turns its state and the flags m_showSummary and m_posting into what is visible.
 * Results are reported through the settings model's message.
 */
#include "Tavio/Settings/UsageJournalSection.h"

#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsModel.h"
#include "Tavio/Tools/UsageRecorder.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

UsageJournalSection::UsageJournalSection(
    SettingsModel& model, UsageRecorder& recorder, QWidget* parent)
    : FormSection(u"Journal d'usage"_s, parent)
    , m_model(model)
    , m_recorder(recorder)
{
    setObjectName(u"usageJournal"_s);
    setFooter(u"Tavio compte les apps que tu ouvres sans lui, ce que tu ouvres depuis le lanceur "
              u"(nom de l'app ou du site) et les recherches sans résultat. Rien de ce que tu "
              u"tapes. Rien ne part sans ton clic."_s);

    m_toggle = SettingsStyle::toggle(recorder.enabled());
    m_toggle->setObjectName(u"journalToggle"_s);
    m_toggle->setAccessibleName(u"Tenir mon journal d'usage"_s);
    connect(m_toggle, &QCheckBox::toggled, this, [this](bool on) { m_recorder.setEnabled(on); });
    addRow(new Row(u"Tenir mon journal d'usage"_s, std::nullopt, m_toggle));

    // Holds everything below the switch in a single widget, so that refresh() can show or hide the
    // lot with one call.
    m_details = new QWidget;
    m_details->setObjectName(u"journalDetails"_s);
    auto* column = new QVBoxLayout(m_details);
    column->setContentsMargins(0, 0, 0, 0);
    m_disclosure = new QToolButton(m_details);
    m_disclosure->setObjectName(u"disclosure"_s);
    m_disclosure->setText(u"Ce que tu as ouvert ailleurs (7 jours)"_s);
    m_disclosure->setCheckable(true);
    m_disclosure->setAutoRaise(true);
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setArrowType(Qt::RightArrow);
    column->addWidget(m_disclosure);
    m_summary = new QLabel(m_details);
    m_summary->setObjectName(u"summary"_s);
    m_summary->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_summary->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_summary->hide();
    column->addWidget(m_summary);
    // The flag is set before refresh(), which reads it to choose the arrow and to decide whether
    // the summary is filled and shown.
    connect(m_disclosure, &QToolButton::toggled, this, [this](bool open) {
        m_showSummary = open;
        refresh();
    });

    auto* buttons = new QWidget(m_details);
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    auto* draft = new QPushButton(u"Préparer un mail à Nilo"_s, buttons);
    draft->setObjectName(u"draftMail"_s);
    connect(draft, &QPushButton::clicked, this, [this] { m_recorder.draftMail(); });
    line->addWidget(draft);
    m_post = new QPushButton(u"Poser en note dans Orbeline"_s, buttons);
    m_post->setObjectName(u"postNote"_s);
    connect(m_post, &QPushButton::clicked, this, [this] { post(); });
    line->addWidget(m_post);
    line->addStretch(1);
    auto* clear = new QPushButton(u"Effacer le journal"_s, buttons);
    clear->setObjectName(u"clearJournal"_s);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_recorder.clear();
        m_model.setMessage(u"Journal effacé."_s);
    });
    line->addWidget(clear);
    column->addWidget(buttons);
    addRow(m_details);

    connect(&m_recorder, &UsageRecorder::journalChanged, this, &UsageJournalSection::refresh);
    connect(&m_recorder, &UsageRecorder::enabledChanged, this, &UsageJournalSection::refresh);
    // Must come after all the widgets exist, since refresh() uses the switch, the details, the
    // disclosure, the summary and the post button without checking them.
    refresh();
}

QCoro::Task<> UsageJournalSection::post()
{
    // A second call while a note is on its way ends here, so one click too many does not post the
    // week twice.
    if (m_posting)
        co_return;
    const QPointer<UsageJournalSection> self(this);
    m_posting = true;
    refresh();
    // The result holds the failure's text, and an empty result means success, hence the value_or
    // below. The section may be destroyed during the wait, so self is checked before any member is
    // used.
    const std::optional<QString> failed = co_await m_recorder.postNote();
    if (!self)
        co_return;
    m_posting = false;
    refresh();
    m_model.setMessage(failed.value_or(u"Ta semaine est dans Orbeline."_s));
    Q_EMIT posted();
}

void UsageJournalSection::refresh()
{
    {
        // Without the blocker, setting the switch from the recorder's state would emit toggled and
        // call setEnabled again from inside a refresh.
        const QSignalBlocker quiet(m_toggle);
        m_toggle->setChecked(m_recorder.enabled());
    }
    // With the journal switched off, the details stay as long as recorded days remain, so they can
    // still be read, sent or cleared.
    m_details->setVisible(m_recorder.enabled() || !m_recorder.journal().days.isEmpty());
    m_disclosure->setArrowType(m_showSummary ? Qt::DownArrow : Qt::RightArrow);
    m_summary->setVisible(m_showSummary);
    // The summary is only asked for while it is open; opening it refreshes, so it never shows the
    // text of an earlier opening.
    if (m_showSummary)
        m_summary->setText(m_recorder.summary());
    // While posting, the button stays visible but disabled even if canPostNote() turns false, so
    // its progress text does not vanish midway.
    m_post->setVisible(m_posting || m_recorder.canPostNote());
    m_post->setEnabled(!m_posting);
    m_post->setText(m_posting ? u"Envoi…"_s : u"Poser en note dans Orbeline"_s);
}
