/*
 * Draws the assistant's reminders as two sections, pending and done, and keeps no copy of them.
 * Buttons and date editors only call the reminder store, passing the reminder's id. The store's
 * change signal then leads to rebuild(), which deletes the whole content and lays it out again
 * from the store. A change in the assistant's save error takes the same path.
 */
#include "Tavio/Settings/RemindersPane.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Launch/ReminderWording.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsRows.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A lone glyph says little to a screen reader, so callers pass a full sentence holding the
// reminder's text as the accessible name. The button has no parent until a layout takes it.
QPushButton* plain(const QString& glyph, const QString& name, const QString& accessible)
{
    auto* button = new QPushButton(glyph);
    button->setObjectName(name);
    button->setFlat(true);
    button->setAccessibleName(accessible);
    return button;
}

} // namespace

RemindersPane::RemindersPane(Assistant& assistant, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_assistant(assistant)
    , m_clock(clock)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    // Rebuilt after the change that the pane's own buttons started has returned.
    const auto later = [this] { QTimer::singleShot(0, this, &RemindersPane::rebuild); };
    // The deferral is needed because rebuild() deletes the rows outright. Called directly, it
    // would destroy the very button whose click is still being handled. With the pane as the
    // timer's context, a queued rebuild is dropped if the pane goes first.
    connect(&m_assistant.reminders(), &Reminders::remindersChanged, this, later);
    connect(&m_assistant, &Assistant::saveErrorChanged, this, later);
    rebuild();
}

void RemindersPane::rebuild()
{
    // Everything in the column goes, editors included, so no pointer to a row's widget may be kept
    // across a rebuild.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // One reading of the clock serves the whole rebuild, so all rows are judged against the same
    // moment.
    const QDateTime now = m_clock.now();

    auto* upcoming = new FormSection(u"À venir"_s);
    upcoming->setObjectName(u"upcoming"_s);
    const QList<Reminder> pending = m_assistant.reminders().upcoming();
    // This section stays even when empty and then shows a single line, unlike the finished one
    // below, which is left out.
    if (pending.isEmpty()) {
        QLabel* none = SettingsStyle::label(u"Aucun rappel à venir."_s, Palette::quiet);
        none->setObjectName(u"none"_s);
        none->setContentsMargins(10, 6, 10, 6);
        upcoming->addRow(none);
    }
    for (const Reminder& reminder : pending) {
        auto* row = new QWidget;
        row->setObjectName(u"reminder:"_s + reminder.id.toString(QUuid::WithoutBraces));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 4, 10, 4);
        // A reminder due at 9:00 turns amber in a rebuild made at 9:00 or later. The colour is
        // settled at each rebuild.
        QLabel* text = SettingsStyle::label(
            reminder.text, reminder.due <= now ? Palette::amber : Palette::text, row);
        text->setObjectName(u"text"_s);
        line->addWidget(text, 1);
        auto* due = new QDateTimeEdit(reminder.due.toLocalTime(), row);
        due->setObjectName(u"due"_s);
        due->setDisplayFormat(u"dd/MM/yyyy HH:mm"_s);
        line->addWidget(due);
        // The handlers outlive this loop and its list, so they capture a copy of the id, not the
        // reminder.
        const QUuid id = reminder.id;
        // Waits for Enter or the loss of focus. Writing at each changed digit would trigger a
        // rebuild that deletes the editor in mid-typing.
        connect(due, &QDateTimeEdit::editingFinished, this, [this, id, due] {
            const QDateTime picked = due->dateTime();
            m_assistant.reminders().setDue(id, picked);
        });
        QPushButton* done
            = plain(u"✓"_s, u"done"_s, u"Marquer « "_s + reminder.text + u" » comme fait"_s);
        done->setToolTip(u"Fait"_s);
        connect(done, &QPushButton::clicked, this,
            [this, id] { m_assistant.reminders().complete(id); });
        line->addWidget(done);
        QPushButton* trash
            = plain(u"✕"_s, u"delete"_s, u"Supprimer « "_s + reminder.text + u" »"_s);
        connect(
            trash, &QPushButton::clicked, this, [this, id] { m_assistant.reminders().remove(id); });
        line->addWidget(trash);
        upcoming->addRow(row);
    }
    upcoming->setFooter(
        u"Dans le lanceur (Alt+Espace) : « demain à 9h appeler Tilo », « dans 20 min sortir le linge ». À la voix : « rappelle-moi… ». Les rappels passent même pendant les heures calmes."_s);
    m_column->addWidget(upcoming);

    QList<Reminder> finished;
    for (const Reminder& reminder : m_assistant.reminders().all())
        if (reminder.done)
            finished.append(reminder);
    // Latest due time first: 8:00, 10:00 and 9:00 become 10:00, 9:00, 8:00. Being stable, the sort
    // leaves reminders due at the same time in the store's order.
    std::stable_sort(finished.begin(), finished.end(),
        [](const Reminder& a, const Reminder& b) { return a.due > b.due; });
    if (!finished.isEmpty()) {
        auto* recent = new FormSection(u"Faits récemment"_s);
        recent->setObjectName(u"recent"_s);
        for (const Reminder& reminder : finished) {
            auto* row = new QWidget;
            row->setObjectName(u"done:"_s + reminder.id.toString(QUuid::WithoutBraces));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(10, 4, 10, 4);
            QLabel* text = SettingsStyle::label(reminder.text, Palette::quiet, row);
            text->setObjectName(u"text"_s);
            // The label's font is copied and set back, which adds the strike-out and keeps its
            // other attributes.
            QFont struck = text->font();
            struck.setStrikeOut(true);
            text->setFont(struck);
            line->addWidget(text, 1);
            QLabel* when = SettingsStyle::label(
                reminderWhen(reminder.due, now, Calendar::current()), Palette::quiet, row);
            when->setObjectName(u"when"_s);
            when->setWordWrap(false);
            line->addWidget(when);
            const QUuid id = reminder.id;
            auto* again = new QPushButton(u"Rappeler demain 9h"_s, row);
            again->setObjectName(u"tomorrow"_s);
            // The clock is read again at the click, not taken from the rebuild's "now", so in a
            // pane left open past midnight "demain" counts from the new day.
            connect(again, &QPushButton::clicked, this, [this, id] {
                m_assistant.reminders().setDue(id, Reminders::tomorrowNine(m_clock.now()));
            });
            line->addWidget(again);
            QPushButton* trash
                = plain(u"✕"_s, u"delete"_s, u"Supprimer « "_s + reminder.text + u" »"_s);
            connect(trash, &QPushButton::clicked, this,
                [this, id] { m_assistant.reminders().remove(id); });
            line->addWidget(trash);
            recent->addRow(row);
        }
        m_column->addWidget(recent);
    }

    // The assistant has a single save error, so the prefix picks out those that start with the
    // reminders' file name; others aren't shown here. The line goes below both sections.
    const std::optional<QString>& error = m_assistant.saveError();
    if (error && error->startsWith(u"reminders.json"_s)) {
        QLabel* line = SettingsStyle::label(*error, Palette::amber);
        line->setObjectName(u"error"_s);
        m_column->addWidget(line);
    }
}
