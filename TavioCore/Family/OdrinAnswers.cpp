#include "Family/OdrinAnswers.h"

#include "Base/Plural.h"
#include "Family/FamilyText.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

FamilyButton openOdrin()
{
    return FamilyButton { u"Ouvrir Odrin"_s, VunApp::odrin };
}

// The last non-empty piece of a "/" path: "Projets/Maison" gives "Maison".
std::optional<QString> noteName(const QString& note)
{
    const QStringList pieces = note.split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.last();
}

// The first three buttons, then the one that opens the app.
QList<FamilyButton> withOpenButton(QList<FamilyButton> buttons)
{
    buttons = buttons.mid(0, 3);
    buttons.append(openOdrin());
    return buttons;
}

} // namespace

QString hourText(const QDateTime& date, const QTimeZone& zone)
{
    const QTime time = date.toTimeZone(zone).time();
    return QString::asprintf("%02d:%02d", time.hour(), time.minute());
}

QList<DayItem> odrinDayItems(
    const std::optional<OdrinTasks>& tasks, const QDateTime& now, const QTimeZone& zone)
{
    if (!tasks || !tasks->isCurrent(now, zone))
        return {};
    const QDate today = now.toTimeZone(zone).date();
    QList<DayItem> rows;
    QSet<QString> keys;
    for (const OdrinTasks::Item& task : tasks->tasks) {
        // One key is one task: a repeated entry would give a second row with the same id.
        const QString key = task.key();
        if (keys.contains(key))
            continue;
        keys.insert(key);

        std::optional<QDateTime> dueToday = task.dueAt();
        if (dueToday && dueToday->toTimeZone(zone).date() != today)
            dueToday.reset();
        const auto name = noteName(task.note);
        DayItem row { u"odrin-"_s + key, DayItem::Kind::odrin };
        row.title = task.text;
        row.link = task.url();
        if (dueToday && now > dueToday->addSecs(3600)) {
            const QString planned = u"prévue à "_s + hourText(*dueToday, zone);
            row.detail = name ? *name + u" · "_s + planned : planned;
            row.late = true;
        } else {
            row.time = dueToday;
            row.detail = name;
            row.late = task.overdue;
        }
        rows.append(row);
    }
    return rows;
}

FamilyAnswer odrinLateAnswer(
    const std::optional<OdrinTasks>& tasks, const QDateTime& now, const QTimeZone& zone)
{
    QList<DayItem> late;
    for (const DayItem& row : odrinDayItems(tasks, now, zone)) {
        if (row.late)
            late.append(row);
    }
    if (late.isEmpty())
        return { u"Rien en retard dans tes tâches d’Odrin."_s, { openOdrin() } };

    QStringList lines;
    QList<FamilyButton> buttons;
    QSet<QUrl> linked;
    for (const DayItem& row : late) {
        lines.append(u"- "_s
            + FamilyText::joinParts(
                { { {}, row.title }, { u" — "_s, row.detail.value_or(QString()) } }));
        if (row.link && !linked.contains(*row.link)) {
            linked.insert(*row.link);
            buttons.append(FamilyButton { row.title, VunApp::odrin, std::nullopt, row.link });
        }
    }
    const QString head = plural(late.size(), u"tâche en retard"_s, u"tâches en retard"_s);
    return { head + u" :\n"_s + lines.join(u'\n'), withOpenButton(buttons) };
}

FamilyAnswer odrinTasksAnswer(
    const std::optional<OdrinTasks>& tasks, const QDateTime& now, const QTimeZone& zone)
{
    if (!tasks)
        return { u"Odrin n’a pas encore posé tes tâches. Ouvre Odrin une fois."_s,
            { openOdrin() } };
    if (!tasks->isCurrent(now, zone)) {
        return { u"Ta liste d’Odrin date du "_s + tasks->date
                + u" : ouvre Odrin pour la mettre à jour."_s,
            { openOdrin() } };
    }
    if (tasks->tasks.isEmpty()) {
        QString text = u"Aucune tâche pour aujourd’hui ni en retard"_s;
        if (tasks->week < 1)
            text += u'.';
        else
            text += u", "_s + plural(tasks->week, u"tâche"_s, u"tâches"_s) + u" d’ici dimanche."_s;
        return { text, { openOdrin() } };
    }

    qint64 overdue = 0;
    QStringList lines;
    QList<FamilyButton> buttons;
    QSet<QString> linked;
    for (const OdrinTasks::Item& task : tasks->tasks) {
        if (task.overdue)
            ++overdue;
        const QString label = task.overdue ? u"en retard ("_s + task.due + u')' : u"aujourd’hui"_s;
        lines.append(u"- "_s
            + FamilyText::joinParts(
                { { {}, label }, { u" · "_s, task.text }, { u" — "_s, task.note } }));
        const auto url = task.url();
        if (url && !linked.contains(task.link)) {
            linked.insert(task.link);
            // A button needs a label: the note's name, its path, else the task itself.
            QString title = noteName(task.note).value_or(task.note);
            if (title.isEmpty())
                title = task.text;
            buttons.append(FamilyButton { title, VunApp::odrin, std::nullopt, url });
        }
    }
    QString head
        = plural(tasks->tasks.size() - overdue, u"tâche aujourd’hui"_s, u"tâches aujourd’hui"_s);
    if (overdue >= 1)
        head += u", "_s + QString::number(overdue) + u" en retard"_s;
    return { head + u" :\n"_s + lines.join(u'\n'), withOpenButton(buttons) };
}

std::optional<QStringList> odrinDoneTexts(
    const std::optional<OdrinTasks>& tasks, const QDateTime& now, const QTimeZone& zone)
{
    if (!tasks || !tasks->done)
        return std::nullopt;
    QStringList texts;
    if (!tasks->isCurrent(now, zone))
        return texts;
    for (const OdrinTasks::Done& done : *tasks->done)
        texts.append(done.text);
    return texts;
}
