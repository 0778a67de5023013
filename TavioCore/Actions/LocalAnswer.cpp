#include "Actions/LocalAnswer.h"

#include "Base/Fold.h"
#include "Base/Plural.h"
#include "Family/OdrinAnswers.h"
#include "Sources/Servers.h"
#include "Summaries/SummaryQueries.h"

#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;

QString toString(LocalSource source)
{
    switch (source) {
    case LocalSource::tasks:
        return u"tasks"_s;
    case LocalSource::late:
        return u"late"_s;
    case LocalSource::agenda:
        return u"agenda"_s;
    case LocalSource::ruddo:
        return u"ruddo"_s;
    case LocalSource::nyra:
        return u"nyra"_s;
    case LocalSource::servers:
        return u"servers"_s;
    }
    return {};
}

QList<LocalSource> allLocalSources()
{
    return { LocalSource::tasks, LocalSource::late, LocalSource::agenda, LocalSource::ruddo,
        LocalSource::nyra, LocalSource::servers };
}

template<> std::optional<LocalSource> fromString<LocalSource>(const QString& raw)
{
    for (const LocalSource source : allLocalSources())
        if (toString(source) == raw)
            return source;
    return std::nullopt;
}

QString label(LocalSource source)
{
    switch (source) {
    case LocalSource::tasks:
        return u"Odrin · tâches du jour"_s;
    case LocalSource::late:
        return u"Odrin · tâches en retard"_s;
    case LocalSource::agenda:
        return u"Agenda"_s;
    case LocalSource::ruddo:
        return u"Ruddo · lancements"_s;
    case LocalSource::nyra:
        return u"Nyra · messages, tickets, appels"_s;
    case LocalSource::servers:
        return Servers::sourceLabel();
    }
    return {};
}

size_t qHash(LocalQuestion::NyraPart part, size_t seed)
{
    return ::qHash(int(part), seed);
}

namespace {

// Words are the runs of letters and digits.
QStringList wordsOf(const QString& folded)
{
    QStringList words;
    QString word;
    for (const char32_t c : folded.toUcs4()) {
        if (QChar::isLetter(c) || QChar::isDigit(c)) {
            word += QString::fromUcs4(&c, 1);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

const QStringList& openers()
{
    static const QStringList list { u"ouvre"_s, u"ouvrir"_s, u"lance"_s, u"lancer"_s, u"cree"_s,
        u"creer"_s, u"ajoute"_s, u"ajouter"_s, u"note"_s, u"noter"_s, u"arrete"_s, u"demarre"_s,
        u"mets"_s, u"place"_s, u"cherche"_s, u"rappelle"_s };
    return list;
}

struct Words {
    QStringList list;

    // Some word begins with one of the prefixes.
    bool has(std::initializer_list<QStringView> prefixes) const
    {
        return std::any_of(list.cbegin(), list.cend(), [&](const QString& word) {
            return std::any_of(prefixes.begin(), prefixes.end(),
                [&](QStringView prefix) { return word.startsWith(prefix); });
        });
    }
    // Some word is exactly w.
    bool word(QStringView w) const { return list.contains(w); }
};

FamilyButton button(const QString& title, VunApp app)
{
    return FamilyButton { title, app };
}

LocalAnswer unknown(LocalSource source, const QString& why, QList<FamilyButton> buttons = {})
{
    return { { QString(dontKnow) + u" : "_s + why, std::move(buttons) }, source, false };
}

LocalAnswer odrinAnswer(const LocalQuestion& question, const LocalFacts& facts,
    const QDateTime& now, const QTimeZone& zone)
{
    const QList<FamilyButton> open { button(u"Ouvrir Odrin"_s, VunApp::odrin) };
    if (!facts.tasks)
        return unknown(
            question.source, u"Odrin n’a pas encore posé ta liste. Ouvre Odrin une fois."_s, open);
    if (facts.tasks->date != OdrinTasks::day(now, zone))
        return unknown(question.source,
            u"ta liste d’Odrin date du "_s + facts.tasks->date
                + u". Ouvre Odrin pour la mettre à jour."_s,
            open);
    const FamilyAnswer answer = question.source == LocalSource::late
        ? odrinLateAnswer(facts.tasks, now, zone)
        : odrinTasksAnswer(facts.tasks, now, zone);
    return { answer, question.source, true };
}

LocalAnswer agendaAnswer(const LocalQuestion& question, const LocalFacts& facts,
    const QDateTime& now, const QTimeZone& zone)
{
    if (!facts.agenda)
        return unknown(question.source,
            u"je n’ai pas accès à ton agenda. Ajoute ton agenda à calendar.sources, ou connecte "
            u"Orbeline."_s);
    const QDate today = now.toTimeZone(zone).date();
    const QDate day = question.tomorrow ? today.addDays(1) : today;
    const QString dayWord = question.tomorrow ? u"demain"_s : u"aujourd’hui"_s;
    const QList<DayEvent> events = eventsOn(*facts.agenda, day, zone);
    if (events.isEmpty())
        return { { u"Rien à ton agenda "_s + dayWord + u'.', {} }, question.source, true };
    QStringList lines;
    for (const DayEvent& event : events) {
        const QString time = event.allDay ? u"journée"_s : hourText(event.start, zone);
        lines.append(u"- "_s + time + u" · "_s + event.title.value_or(u"Occupé"_s));
    }
    return { { plural(events.size(), u"rendez-vous"_s, u"rendez-vous"_s) + u' ' + dayWord
                     + u" :\n"_s + lines.join(u'\n'),
                 {} },
        question.source, true };
}

LocalAnswer ruddoAnswer(const LocalQuestion& question, const LocalFacts& facts)
{
    if (!facts.runsOK)
        return unknown(question.source, u"Ruddo ne répond pas sur cet ordinateur."_s);
    const qint64 ok = *facts.runsOK;
    const qint64 failed = facts.runsFailed;
    QString text;
    if (ok + failed < 1) {
        text = u"Aucun lancement d’Ruddo aujourd’hui."_s;
    } else {
        text = u"Ruddo aujourd’hui : "_s + plural(ok, u"réussi"_s, u"réussis"_s);
        text += failed >= 1 ? u", "_s + QString::number(failed) + u" en échec."_s : u"."_s;
    }
    return { { text, { button(u"Ouvrir Quennel"_s, VunApp::quennel) } }, question.source, true };
}

// The first three items joined with ", ".
QString firstThree(const QStringList& items)
{
    return QStringList(items.mid(0, 3)).join(u", "_s);
}

LocalAnswer nyraAnswer(const LocalQuestion& question, const LocalFacts& facts)
{
    using Part = LocalQuestion::NyraPart;
    const QSet<Part> parts = question.parts.isEmpty()
        ? QSet<Part> { Part::messages, Part::tickets, Part::calls }
        : question.parts;
    QStringList lines;
    QStringList unseen;
    QList<FamilyButton> buttons;

    if (parts.contains(Part::messages)) {
        if (!facts.unread)
            unseen.append(u"les messages"_s);
        else if (*facts.unread == 0)
            lines.append(u"Aucun message n’attend ta réponse."_s);
        else
            lines.append(plural(*facts.unread, u"message attend"_s, u"messages attendent"_s)
                + u" ta réponse."_s);
    }
    if (parts.contains(Part::tickets)) {
        if (!facts.lateTickets) {
            unseen.append(u"les tickets"_s);
        } else if (facts.lateTickets->isEmpty()) {
            lines.append(u"Aucun ticket en retard."_s);
        } else {
            const QStringList& tickets = *facts.lateTickets;
            lines.append(plural(tickets.size(), u"ticket en retard"_s, u"tickets en retard"_s)
                + u" : "_s + firstThree(tickets) + (tickets.size() <= 3 ? u"."_s : u"…"_s));
        }
    }
    if (parts.contains(Part::calls)) {
        if (facts.calls.isEmpty()) {
            lines.append(u"Aucun appel manqué aujourd’hui."_s);
        } else {
            QStringList names;
            for (const Morning::Call& call : facts.calls.mid(0, 3)) {
                names.append(call.who);
                buttons.append(FamilyButton { u"Rappeler "_s + call.who, VunApp::nyra, call.ref });
            }
            lines.append(plural(facts.calls.size(), u"appel manqué"_s, u"appels manqués"_s)
                + u" : "_s + names.join(u", "_s) + u'.');
        }
    }
    buttons.append(button(u"Ouvrir Nyra"_s, VunApp::nyra));

    if (lines.isEmpty())
        return unknown(question.source,
            u"Orbeline n’est pas connecté, je ne vois pas "_s + unseen.join(u" ni "_s) + u'.',
            buttons);
    if (!unseen.isEmpty())
        lines.append(
            u"(Je ne vois pas "_s + unseen.join(u" ni "_s) + u" : Orbeline n’est pas connecté.)"_s);
    return { { lines.join(u'\n'), buttons }, question.source, true };
}

} // namespace

std::optional<LocalQuestion> localQuestion(const QString& text)
{
    QString folded = fold(text);
    folded.replace(u'’', u'\'');
    const Words words { wordsOf(folded) };
    if (words.list.isEmpty() || openers().contains(words.list.first()))
        return std::nullopt;

    if (words.has({ u"serveur" }) || words.word(u"vps"))
        return LocalQuestion { LocalSource::servers, false, {} };

    using Part = LocalQuestion::NyraPart;
    QSet<Part> parts;
    if (words.has({ u"message", u"whatsapp", u"conversation" }))
        parts.insert(Part::messages);
    if (words.has({ u"ticket" }))
        parts.insert(Part::tickets);
    if (words.has({ u"appel" }))
        parts.insert(Part::calls);
    if (!parts.isEmpty() || words.word(u"nyra"))
        return LocalQuestion { LocalSource::nyra, false, parts };

    if (words.has({ u"ruddo", u"lancement", u"agent" }) || words.word(u"run")
        || words.word(u"runs"))
        return LocalQuestion { LocalSource::ruddo, false, {} };
    if (words.has({ u"agenda", u"rdv", u"rendez", u"reunion", u"calendrier", u"planning",
            u"evenement", u"visio", u"meeting" }))
        return LocalQuestion { LocalSource::agenda, words.word(u"demain"), {} };
    if (words.has({ u"retard" }) && !words.has({ u"factur", u"devis", u"paiement", u"impaye" }))
        return LocalQuestion { LocalSource::late, false, {} };
    if (words.has({ u"tache", u"todo" }) || words.word(u"odrin") || folded.contains(u"a faire"))
        return LocalQuestion { LocalSource::tasks, false, {} };
    return std::nullopt;
}

LocalAnswer localAnswer(const LocalQuestion& question, const LocalFacts& facts,
    const QDateTime& now, const QTimeZone& zone)
{
    switch (question.source) {
    case LocalSource::tasks:
    case LocalSource::late:
        return odrinAnswer(question, facts, now, zone);
    case LocalSource::agenda:
        return agendaAnswer(question, facts, now, zone);
    case LocalSource::ruddo:
        return ruddoAnswer(question, facts);
    case LocalSource::nyra:
        return nyraAnswer(question, facts);
    case LocalSource::servers:
        break;
    }
    const Servers::Answer servers = Servers::answer(facts.servers);
    return { { servers.text, {} }, LocalSource::servers, servers.known };
}
