/*
 * Lists the first few upcoming reminders under a caption, or a hint on how to add one when there
 * are none. Each pass of rebuild() makes a new body from the assistant's current list. Completing
 * a reminder changes no widget here: the resulting remindersChanged asks m_rebuild for the next
 * pass.
 */
#include "Tavio/Notch/RemindersSection.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Launch/ReminderWording.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Notch/NotchColors.h"
#include "Tavio/Notch/NotchText.h"
#include "Tavio/Support/Symbols.h"

#include "Tavio/Support/Layouts.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor secondary = NotchColors::white(0.55);

} // namespace

RemindersSection::RemindersSection(Assistant& assistant, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_assistant(assistant)
    , m_clock(clock)
{
    setObjectName(u"remindersSection"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // Goes through m_rebuild instead of calling rebuild() directly, so the handler of a "done"
    // button does not replace the widgets it was called from.
    connect(&assistant.reminders(), &Reminders::remindersChanged, this,
        [this] { m_rebuild.request(); });
    rebuild();
}

void RemindersSection::rebuild()
{
    m_rebuild.done();
    // Fills m_body, null until the first pass, with the new body that the labels and rows below
    // take as parent.
    QVBoxLayout* stack = Layouts::renew(*m_column, m_body, 6);

    const QList<Reminder> upcoming = m_assistant.reminders().upcoming();
    // The count covers the whole list, not the rows drawn: with 5 reminders the caption reads
    // "RAPPELS · 5" above 3 rows.
    const QString caption
        = upcoming.isEmpty() ? u"RAPPELS"_s : u"RAPPELS · %1"_s.arg(upcoming.size());
    stack->addWidget(
        NotchText::label(caption, 10, QFont::DemiBold, secondary, u"remindersCaption"_s, m_body));
    if (upcoming.isEmpty())
        stack->addWidget(
            NotchText::label(u"Aucun · Alt+Espace puis « rappelle-moi demain à 9h… »"_s, 12,
                QFont::Normal, NotchColors::white(0.35), u"remindersHint"_s, m_body));

    // Read once, so that all the rows are judged against the same moment.
    const QDateTime now = m_clock.now();
    for (qsizetype i = 0; i < std::min<qsizetype>(upcoming.size(), shownRows); ++i) {
        const Reminder& reminder = upcoming.at(i);
        auto* line = new QWidget(m_body);
        line->setObjectName(u"reminderRow"_s);
        // The same uppercase form, without braces, that NowList puts after "r-" in its ids.
        line->setProperty("reminderId", reminder.id.toString(QUuid::WithoutBraces).toUpper());
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // Due from the exact minute on: equality already turns the time to the alert colour.
        const bool due = reminder.due <= now;
        row->addWidget(NotchText::label(reminderWhen(reminder.due, now, Calendar::current()), 11,
            QFont::Normal, due ? NotchColors::warmRed : secondary, u"reminderWhen"_s, line));
        row->addWidget(NotchText::label(
            reminder.text, 12, QFont::Medium, NotchColors::white(0.96), u"reminderText"_s, line));
        row->addStretch(1);
        auto* done = new QToolButton(line);
        done->setObjectName(u"reminderDone"_s);
        done->setAutoRaise(true);
        done->setCursor(Qt::PointingHandCursor);
        done->setIcon(Symbols::icon(u"checkmark.circle"_s, secondary));
        done->setToolTip(u"Fait"_s);
        // The button has only an icon, so this names both the action and its reminder for a screen
        // reader.
        done->setAccessibleName(u"Marquer « %1 » comme fait"_s.arg(reminder.text));
        // Through the assistant's own completion: a refused save settles nothing and says why.
        connect(done, &QToolButton::clicked, this,
            [this, id = reminder.id] { m_assistant.reminders().complete(id); });
        row->addWidget(done);
        stack->addWidget(line);
    }
    m_column->addWidget(m_body);
}
