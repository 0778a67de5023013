/*
 * Draws the end-of-day summary as a card, built anew from the model whenever the summary or its
 * noted flag changes. rebuild empties the stack and adds the sections from top to bottom, leaving
 * out those with nothing to show. The buttons only call the model, and the card follows through
 * the model's signals. No section widget is kept in a member, since each rebuild replaces them.
 */
#include "Tavio/Summaries/DayEndCard.h"

#include "Summaries/HoursText.h"
#include "Tavio/Summaries/CardStyle.h"
#include "Tavio/Summaries/DayEndModel.h"
#include "Tavio/Support/Layouts.h"
#include "Tavio/Support/Pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace CardStyle;

namespace {

QLabel* title(const QString& text)
{
    return label(text, 10, true, secondary());
}

// The first lines of a list, then "et N autres …" for the rest; the words stay plural.
void addCut(QStringList& lines, const QStringList& texts, const QString& head, const QString& more)
{
    // A list of exactly linesShown texts gets no closing line; one with two more gets linesShown
    // lines, then "et 2 autres …".
    for (qsizetype i = 0; i < std::min<qsizetype>(texts.size(), DayEndCard::linesShown); ++i)
        lines.append(head + texts[i]);
    if (texts.size() > DayEndCard::linesShown)
        lines.append(u"et "_s + QString::number(texts.size() - DayEndCard::linesShown) + more);
}

} // namespace

// Runs and releases come first and uncut; closed tickets and ticked tasks are each cut on their
// own, so a long list of one does not hide the other.
QStringList DayEndCard::doneLines(const DayEnd& summary)
{
    QStringList lines = runsAndReleases(summary.runsOK, summary.runsFailed, summary.releases);
    addCut(lines, summary.ticketsClosed, u"Ticket fermé : "_s, u" autres tickets fermés"_s);
    addCut(lines, summary.odrinDone, u"Tâche cochée : "_s, u" autres tâches cochées"_s);
    return lines;
}

DayEndCard::DayEndCard(DayEndModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_stack(new QVBoxLayout(this))
{
    setObjectName(u"dayEndCard"_s);
    // A plain QWidget subclass does not paint a style sheet's background without this attribute.
    // The sheet selects by object name, so the name set above must match it and the children stay
    // unpainted.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#dayEndCard { background: rgba(255, 255, 255, 0.06); border-radius: 10px; }"_s);
    setAccessibleName(u"Fin de journée"_s);
    m_stack->setContentsMargins(12, 12, 12, 12);
    m_stack->setSpacing(8);
    m_stack->setAlignment(Qt::AlignTop);
    connect(&m_model, &DayEndModel::summaryChanged, this, &DayEndCard::rebuild);
    connect(&m_model, &DayEndModel::notedChanged, this, &DayEndCard::rebuild);
    // Neither signal comes for a summary the model already holds, so the first build is made here.
    rebuild();
}

// Projects past the limit are left out without a line to say so, unlike in addCut.
void DayEndCard::addProjects(const QList<DayEnd::ProjectTime>& projects, qsizetype shown)
{
    for (qsizetype i = 0; i < std::min(projects.size(), shown); ++i) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        QLabel* name = oneLine(projects[i].name, 12, false, Qt::white);
        name->setObjectName(u"project"_s);
        // The stretch gives the name all the width the hours leave, which pushes them to the right
        // edge and cuts a long name first.
        row->addWidget(name, 1, Qt::AlignVCenter);
        row->addWidget(
            label(hoursText(projects[i].seconds), 12, false, secondary()), 0, Qt::AlignVCenter);
        m_stack->addLayout(row);
    }
}

void DayEndCard::rebuild()
{
    Layouts::clear(*m_stack);
    const std::optional<DayEnd>& summary = m_model.summary();
    // Without a summary the card hides itself and stays empty; the next summaryChanged brings it
    // back.
    setVisible(summary.has_value());
    if (!summary)
        return;

    auto* header = new QHBoxLayout;
    header->addWidget(label(u"Fin de journée"_s, 13, true, Qt::white), 0, Qt::AlignVCenter);
    if (summary->totalSeconds() > 0) {
        QLabel* total = label(hoursText(summary->totalSeconds()), 12, false, secondary());
        total->setObjectName(u"total"_s);
        header->addWidget(total, 0, Qt::AlignVCenter);
    }
    header->addStretch(1);
    QPushButton* close = plainButton(u"✕"_s, 12, false, secondary());
    close->setAccessibleName(u"Fermer la fin de journée"_s);
    connect(close, &QPushButton::clicked, this, [this] { m_model.close(); });
    header->addWidget(close, 0, Qt::AlignVCenter);
    m_stack->addLayout(header);

    addProjects(summary->projects, projectsShown);

    if (summary->weekSeconds() > 0) {
        m_stack->addWidget(title(u"CETTE SEMAINE · "_s + hoursText(summary->weekSeconds())));
        addProjects(summary->week, weekShown);
    }

    // Kept in a variable because the test for an empty day below needs it again.
    const QStringList done = doneLines(*summary);
    if (!done.isEmpty()) {
        m_stack->addWidget(title(u"FAIT"_s));
        for (const QString& line : done)
            m_stack->addWidget(oneLine(line, 12, false, Qt::white));
    }

    if (!summary->tomorrow.isEmpty()) {
        m_stack->addWidget(title(u"DEMAIN"_s));
        const QLocale locale;
        for (qsizetype i = 0; i < std::min<qsizetype>(summary->tomorrow.size(), tomorrowShown);
             ++i) {
            const DayEvent& event = summary->tomorrow[i];
            // An all-day event has no useful time, so a word stands in its place. Others show
            // local time in the locale's short form: an untitled one at 14:30 reads "14:30 ·
            // Occupé" in French.
            const QString when = event.allDay
                ? u"journée"_s
                : locale.toString(event.start.toLocalTime().time(), QLocale::ShortFormat);
            m_stack->addWidget(
                oneLine(when + u" · "_s + event.title.value_or(u"Occupé"_s), 12, false, Qt::white));
        }
    }

    // The notes do not count here, so this line can be followed by notes.
    if (summary->projects.isEmpty() && summary->week.isEmpty() && done.isEmpty()
        && summary->tomorrow.isEmpty())
        m_stack->addWidget(
            label(u"Rien de noté aujourd’hui. Bonne soirée !"_s, 12, false, secondary()));
    // Notes wrap over several lines, where the rows above are cut to one.
    for (const QString& note : summary->notes) {
        QLabel* line = label(note, 11, false, secondary());
        line->setWordWrap(true);
        m_stack->addWidget(line);
    }

    if (m_model.hasNotesApp()) {
        auto* note = new Pill(m_model.noted() ? u"Noté dans Odrin"_s : u"Noter dans Odrin"_s);
        note->setObjectName(u"noteButton"_s);
        // Once noted, the pill stays as a disabled confirmation. The click does not touch it:
        // notedChanged rebuilds the card with the new text and state.
        note->setEnabled(!m_model.noted());
        note->setToolTip(u"Ajoute ce résumé à ta note du jour, dans le Bac à sable d’Odrin."_s);
        connect(note, &Pill::clicked, this, [this] { m_model.noteInOdrin(); });
        m_stack->addWidget(note, 0, Qt::AlignLeft);
    }
}
