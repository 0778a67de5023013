/*
 * Turns the model's Morning into a column of labels and buttons, and presses on them into opened
 * apps or pages. The model emits summaryChanged, then rebuild() empties the stack and fills it
 * again from summary(); nothing of the earlier column is reused. The static line builders only
 * turn facts into text and touch no widget. Presses leave through open(), the workspace or the
 * model's close(), and close() comes back round as another rebuild.
 */
#include "Tavio/Summaries/MorningCard.h"

#include "Base/Clock.h"
#include "Platform/Workspace.h"
#include "Sources/Servers.h"
#include "Tavio/Launch/Family.h"
#include "Tavio/Summaries/CardStyle.h"
#include "Tavio/Summaries/MorningModel.h"
#include "Tavio/Support/Layouts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace CardStyle;

namespace {

const QColor alert(255, 107, 94);

QLabel* title(const QString& text)
{
    return label(text, 10, true, secondary());
}

QPushButton* plainButton(const QString& text, int pixels, const QColor& colour)
{
    return CardStyle::plainButton(text, pixels, false, colour);
}

// Only the missed calls pass a ref; the other lines leave it empty.
FamilyButton nyra(const QString& text, std::optional<VunRef> ref = std::nullopt)
{
    return FamilyButton { text, VunApp::nyra, std::move(ref) };
}

} // namespace

// Each kind of fact adds its own lines and an absent one adds none, so an empty list tells
// rebuild() to leave out the heading too.
QList<FamilyButton> MorningCard::nyraLines(const Morning& summary)
{
    QList<FamilyButton> lines;
    // Unset means the count was not obtained and 0 that nothing waits; neither gives a line.
    if (summary.unread && *summary.unread >= 1)
        lines.append(nyra(*summary.unread == 1
                ? u"1 message attend ta réponse"_s
                : QString::number(*summary.unread) + u" messages attendent ta réponse"_s));
    if (!summary.lateTickets.isEmpty()) {
        // The count covers all late tickets, but only the first two are named.
        const qsizetype count = summary.lateTickets.size();
        const QString head = count == 1 ? u"1 ticket en retard : "_s
                                        : QString::number(count) + u" tickets en retard : "_s;
        lines.append(nyra(head + summary.lateTickets.mid(0, 2).join(u", "_s)));
    }
    // Each call shown gets its own button and ref. With callsShown at 3, five missed calls give
    // three buttons, then "et 2 autres appels manqués".
    for (qsizetype i = 0; i < std::min<qsizetype>(summary.calls.size(), callsShown); ++i)
        lines.append(nyra(
            u"Appel manqué : "_s + summary.calls[i].who + u" · Rappeler"_s, summary.calls[i].ref));
    if (summary.calls.size() > callsShown)
        lines.append(nyra(u"et "_s + QString::number(summary.calls.size() - callsShown)
            + u" autres appels manqués"_s));
    return lines;
}

QStringList MorningCard::nightLines(const Morning& summary)
{
    return runsAndReleases(summary.runsOK, summary.runsFailed, summary.releases);
}

MorningCard::MorningCard(MorningModel& model, Workspace& workspace, Clock& clock,
    std::function<void()> beep, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_workspace(workspace)
    , m_clock(clock)
    , m_beep(std::move(beep))
    , m_stack(new QVBoxLayout(this))
{
    setObjectName(u"morningCard"_s);
    // A QWidget subclass paints a style sheet background only with this attribute; the
    // #morningCard selector keeps that background off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        u"#morningCard { background: rgba(255, 255, 255, 0.06); border-radius: 10px; }"_s);
    m_stack->setContentsMargins(12, 12, 12, 12);
    m_stack->setSpacing(8);
    m_stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(&m_model, &MorningModel::summaryChanged, this, &MorningCard::rebuild);
    rebuild();
}

void MorningCard::open(const FamilyButton& button)
{
    // The time is read at the press, not when the card was built.
    Family::open(m_workspace, button, m_beep, m_clock.now());
}

void MorningCard::rebuild()
{
    // A press on ✕ arrives here while that button is still emitting clicked, because close()
    // signals at once. This works only as long as clear() deletes the widgets later and not on the
    // spot.
    Layouts::clear(*m_stack);
    const std::optional<Morning>& summary = m_model.summary();
    setVisible(summary.has_value());
    if (!summary)
        return;

    auto* header = new QHBoxLayout;
    header->addWidget(label(u"Résumé du matin"_s, 13, true, Qt::white), 0, Qt::AlignVCenter);
    header->addStretch(1);
    QPushButton* close = plainButton(u"✕"_s, 12, secondary());
    close->setAccessibleName(u"Fermer le résumé du matin"_s);
    connect(close, &QPushButton::clicked, this, [this] { m_model.close(); });
    header->addWidget(close, 0, Qt::AlignVCenter);
    m_stack->addLayout(header);

    if (!summary->agenda.isEmpty()) {
        m_stack->addWidget(title(u"AUJOURD’HUI"_s));
        const QLocale locale;
        for (qsizetype i = 0; i < std::min<qsizetype>(summary->agenda.size(), agendaShown); ++i) {
            const DayEvent& event = summary->agenda[i];
            // An all-day event shows a word in place of an hour; the others show local time in the
            // locale's short form.
            const QString when = event.allDay
                ? u"journée"_s
                : locale.toString(event.start.toLocalTime().time(), QLocale::ShortFormat);
            m_stack->addWidget(
                label(when + u" · "_s + event.title.value_or(u"Occupé"_s), 12, false, Qt::white));
        }
    }

    if (!summary->odrin.isEmpty()) {
        m_stack->addWidget(title(u"TÂCHES D’ODRIN"_s));
        for (qsizetype i = 0; i < std::min<qsizetype>(summary->odrin.size(), tasksShown); ++i) {
            const OdrinTasks::Item& task = summary->odrin[i];
            QPushButton* row = plainButton(
                (task.overdue ? u"En retard · "_s : QString()) + task.text, 12, Qt::white);
            row->setToolTip(u"Ouvrir la note dans Odrin"_s);
            // Captured by value, URL included: the handler runs after this loop has ended, when
            // the summary may have been replaced.
            const FamilyButton button { task.text, VunApp::odrin, std::nullopt, task.url() };
            connect(row, &QPushButton::clicked, this, [this, button] { open(button); });
            m_stack->addWidget(row);
        }
        // With tasksShown at 4, six tasks give four rows and "et 2 autres tâches".
        if (summary->odrin.size() > tasksShown)
            m_stack->addWidget(label(u"et "_s + QString::number(summary->odrin.size() - tasksShown)
                    + u" autres tâches"_s,
                12, false, Qt::white));
    }

    const QList<FamilyButton> messages = nyraLines(*summary);
    if (!messages.isEmpty()) {
        m_stack->addWidget(title(u"NYRA"_s));
        for (const FamilyButton& button : messages) {
            QPushButton* row = plainButton(button.title, 12, alert);
            connect(row, &QPushButton::clicked, this, [this, button] { open(button); });
            m_stack->addWidget(row);
        }
    }

    // Unset means the servers are not watched and leaves the group out. An empty list means
    // watched without a problem: it still gives a line, in the quiet colour when there is no link.
    if (summary->servers) {
        m_stack->addWidget(title(u"SERVEURS"_s));
        const QList<TavioNotification>& problems = *summary->servers;
        const QString text = Servers::line(problems);
        if (const std::optional<QUrl> link = Servers::link(problems)) {
            QPushButton* line = plainButton(text, 12, alert);
            line->setToolTip(u"Ouvrir la surveillance des sites"_s);
            const QUrl target = *link;
            connect(
                line, &QPushButton::clicked, this, [this, target] { m_workspace.open(target); });
            m_stack->addWidget(line);
        } else {
            QLabel* line = label(text, 12, false, problems.isEmpty() ? secondary() : alert);
            line->setWordWrap(true);
            m_stack->addWidget(line);
        }
    }

    const QStringList night = nightLines(*summary);
    if (!night.isEmpty()) {
        m_stack->addWidget(title(u"CETTE NUIT"_s));
        for (const QString& text : night)
            m_stack->addWidget(label(text, 12, false, Qt::white));
    }

    // The notes that the model's build adds say that a source did not answer, so with one present
    // the card does not claim that nothing is waiting.
    if (summary->isEmpty())
        m_stack->addWidget(
            label(summary->notes.isEmpty() ? u"Rien ne t’attend ce matin. Belle journée !"_s
                                           : u"Rien pour l’instant."_s,
                12, false, secondary()));
    for (const QString& note : summary->notes) {
        QLabel* line = label(note, 11, false, secondary());
        line->setWordWrap(true);
        m_stack->addWidget(line);
    }
}
