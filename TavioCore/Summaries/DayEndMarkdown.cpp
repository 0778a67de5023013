#include "Summaries/DayEndMarkdown.h"

#include "Base/Text.h"
#include "Summaries/HoursText.h"

#include <QLocale>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QLocale french()
{
    return QLocale(QLocale::French, QLocale::France);
}

} // namespace

QString dayEndMarkdown(const DayEnd& summary, const QTimeZone& zone)
{
    QStringList lines { u"## Fin de journée"_s, QString() };

    if (!summary.projects.isEmpty()) {
        lines.append(u"**Temps : "_s + hoursText(summary.totalSeconds()) + u"**"_s);
        for (const DayEnd::ProjectTime& project : summary.projects)
            lines.append(u"- "_s + project.name + u" : "_s + hoursText(project.seconds));
        lines.append(QString());
    }

    if (summary.weekSeconds() > 0) {
        lines.append(u"Cette semaine : "_s + hoursText(summary.weekSeconds()));
        lines.append(QString());
    }

    QStringList facts;
    if (summary.runsOK + summary.runsFailed >= 1) {
        QString runs = u"- Ruddo : "_s + QString::number(summary.runsOK) + u' '
            + (summary.runsOK > 1 ? u"lancements réussis"_s : u"lancement réussi"_s);
        if (summary.runsFailed >= 1)
            runs += u", "_s + QString::number(summary.runsFailed) + u" en échec"_s;
        facts.append(runs);
    }
    for (const QString& release : summary.releases)
        facts.append(u"- Publiée : "_s + release);
    for (const QString& ticket : summary.ticketsClosed)
        facts.append(u"- Ticket fermé : "_s + ticket);
    for (const QString& task : summary.odrinDone)
        facts.append(u"- [x] "_s + task);
    if (!facts.isEmpty()) {
        lines.append(u"**Fait**"_s);
        lines.append(facts);
        lines.append(QString());
    }

    if (!summary.tomorrow.isEmpty()) {
        const QLocale locale = french();
        lines.append(u"**Demain**"_s);
        for (const DayEvent& event : summary.tomorrow) {
            const QString time = event.allDay
                ? u"journée"_s
                : locale.toString(event.start.toTimeZone(zone), u"HH:mm"_s);
            lines.append(u"- "_s + time + u" · "_s + event.title.value_or(u"Occupé"_s));
        }
        lines.append(QString());
    }

    if (lines.size() == 2) {
        lines.append(u"Rien de noté aujourd’hui."_s);
        lines.append(QString());
    }
    return lines.join(u'\n');
}

QString appendingToNote(
    const std::optional<QString>& note, const QString& fresh, const QString& block)
{
    QString text = note.value_or(fresh);
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    if (!text.isEmpty() && !text.endsWith(u"\n\n"_s))
        text += u'\n';
    return text + block;
}

namespace OdrinDailyNote {

QString fileName(const QDateTime& date, const QTimeZone& zone)
{
    const QDate day = date.toTimeZone(zone).date();
    return QString::asprintf("%04d-%02d-%02d.md", day.year(), day.month(), day.day());
}

QString fresh(
    const QDateTime& date, const std::optional<QString>& templateText, const QTimeZone& zone)
{
    const QString written = french().toString(date.toTimeZone(zone), u"dddd d MMMM yyyy"_s);
    const QString title = Text::prefix(written, 1).toUpper() + Text::dropFirst(written, 1);
    const QString name = fileName(date, zone);
    QString text = templateText.value_or(builtInTemplate());
    text.replace(u"{{date}}"_s, name.left(name.size() - 3));
    text.replace(u"{{title}}"_s, title);
    return text;
}

QString builtInTemplate()
{
    return u"# {{title}}\n\n## Idées\n\n## À faire\n- [ ] \n\n## Notes\n"_s;
}

} // namespace OdrinDailyNote
