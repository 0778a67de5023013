#include "Family/WaitingAnswers.h"

#include "Base/Decimal.h"
#include "Base/Plural.h"
#include "Base/Text.h"
#include "Family/DayList.h"
#include "Family/FamilyRead.h"
#include "Family/FamilyText.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int maxLines = 8;
constexpr int maxRecordButtons = 3;

FamilyButton inboxButton()
{
    return { u"Ouvrir Nyra"_s, VunApp::nyra };
}

FamilyButton bugTrackerButton()
{
    return { u"Ouvrir Quennel"_s, VunApp::quennel };
}

int ticketWeight(const std::optional<QString>& priority)
{
    const QString lower = priority.value_or(QString()).toLower();
    if (lower == u"urgent")
        return 0;
    if (lower == u"high")
        return 1;
    if (lower == u"low")
        return 3;
    return 2;
}

int bugWeight(const QString& gravity)
{
    if (gravity == u"critical")
        return 0;
    if (gravity == u"high")
        return 1;
    if (gravity == u"low")
        return 3;
    return 2;
}

QString gravityLabel(const QString& gravity)
{
    if (gravity == u"critical")
        return u"critique"_s;
    if (gravity == u"high")
        return u"haute"_s;
    if (gravity == u"medium")
        return u"moyenne"_s;
    if (gravity == u"low")
        return u"faible"_s;
    return gravity;
}

} // namespace

std::optional<QList<WaitingMessage>> waitingMessages(const QByteArray& body)
{
    const auto rows = apiRows(body);
    if (!rows)
        return std::nullopt;
    QList<WaitingMessage> out;
    for (const QJsonObject& row : *rows) {
        const auto id = str(row, u"id"_s);
        if (!id || *id == u"0")
            continue;
        const QString archived = str(row, u"is_archived"_s).value_or(QString());
        const QString status = str(row, u"status"_s).value_or(QString());
        const bool closed = archived == u"1" || archived == u"true" || status == u"resolved"
            || status == u"closed";
        if (closed)
            continue;
        // The direction of the last message decides when the hub gives it.
        if (const auto direction = str(row, u"last_message_direction"_s)) {
            if (*direction != u"inbound" && *direction != u"in")
                continue;
        } else {
            const auto unread = Decimal::integer(str(row, u"unread"_s).value_or(QString()));
            if (!unread || *unread <= 0)
                continue;
        }
        out.append({ *id, str(row, u"contact_name"_s).value_or(u"Contact"_s),
            Text::prefix(str(row, u"last_message"_s).value_or(QString()), 80) });
    }
    return out;
}

FamilyAnswer messagesAnswer(const QList<WaitingMessage>& messages)
{
    if (messages.isEmpty())
        return { u"Aucun message n'attend ta réponse."_s, { inboxButton() } };
    QStringList lines;
    for (const WaitingMessage& message :
        messages.first(std::min<qsizetype>(messages.size(), maxLines))) {
        QString line = u"- "_s + message.contact;
        if (!message.last.isEmpty())
            line += u" : « "_s + message.last + u" »"_s;
        lines.append(line);
    }
    FamilyAnswer answer;
    answer.text = plural(messages.size(), u"message attend"_s, u"messages attendent"_s)
        + u" ta réponse :\n"_s + lines.join(u'\n');
    for (const WaitingMessage& message :
        messages.first(std::min<qsizetype>(messages.size(), maxRecordButtons))) {
        if (const auto ref = VunRef::make(VunRef::Kind::conversation, message.id))
            answer.buttons.append({ u"Répondre à "_s + message.contact, VunApp::nyra, ref });
    }
    answer.buttons.append(inboxButton());
    return answer;
}

std::optional<QList<OrbelineTicket>> openTickets(const QByteArray& body)
{
    const auto rows = apiRows(body);
    if (!rows)
        return std::nullopt;
    QList<OrbelineTicket> out;
    for (const QJsonObject& row : *rows) {
        const auto id = Decimal::integer(str(row, u"id"_s).value_or(QString()));
        if (!id)
            continue;
        if (str(row, u"state"_s).value_or(u"1"_s) != u"1")
            continue;
        const QString status = str(row, u"ticket_status"_s).value_or(u"open"_s);
        if (status == u"resolved" || status == u"closed")
            continue;
        auto company = str(row, u"company_name"_s);
        if (!company)
            company = str(row, u"requester_name"_s);
        out.append({ *id, str(row, u"ticket_number"_s),
            str(row, u"subject"_s).value_or(u"Sans objet"_s), str(row, u"priority"_s), company });
    }
    std::stable_sort(out.begin(), out.end(), [](const OrbelineTicket& a, const OrbelineTicket& b) {
        return ticketWeight(a.priority) < ticketWeight(b.priority);
    });
    return out;
}

FamilyAnswer ticketsAnswer(const QList<OrbelineTicket>& tickets)
{
    OrbelineHome home;
    home.tickets = tickets.first(std::min<qsizetype>(tickets.size(), maxLines));
    home.ticketTotal = tickets.size();
    FamilyAnswer answer { ticketsSummary(home), {} };
    for (const OrbelineTicket& ticket :
        tickets.first(std::min<qsizetype>(tickets.size(), maxRecordButtons))) {
        const auto ref = VunRef::make(VunRef::Kind::ticket, QString::number(ticket.id));
        if (!ref)
            continue;
        const QString shown = ticket.number ? *ticket.number : u'#' + QString::number(ticket.id);
        answer.buttons.append({ u"Ticket "_s + shown, VunApp::nyra, ref });
    }
    answer.buttons.append(inboxButton());
    return answer;
}

std::optional<QList<OpenBug>> bugsToHandle(const QByteArray& body)
{
    const auto rows = apiRows(body);
    if (!rows)
        return std::nullopt;
    QList<OpenBug> out;
    for (const QJsonObject& row : *rows) {
        const auto id = str(row, u"id"_s);
        if (!id || *id == u"0")
            continue;
        const QString status = str(row, u"status"_s).value_or(u"new"_s);
        if (status != u"new" && status != u"in_progress")
            continue;
        if (str(row, u"type"_s) == u"idee"_s)
            continue;
        out.append({ *id, str(row, u"title"_s).value_or(u"(sans titre)"_s),
            str(row, u"gravity"_s).value_or(u"medium"_s),
            str(row, u"project"_s).value_or(QString()) });
    }
    std::stable_sort(out.begin(), out.end(), [](const OpenBug& a, const OpenBug& b) {
        return bugWeight(a.gravity) < bugWeight(b.gravity);
    });
    return out;
}

FamilyAnswer bugsAnswer(const QList<OpenBug>& bugs)
{
    if (bugs.isEmpty())
        return { u"Aucun bug à traiter."_s, { bugTrackerButton() } };
    QStringList lines;
    for (const OpenBug& bug : bugs.first(std::min<qsizetype>(bugs.size(), maxLines))) {
        lines.append(u"- "_s
            + FamilyText::joinParts({ { QString(), bug.title }, { u" · "_s, bug.project },
                { u" · "_s, u"gravité "_s + gravityLabel(bug.gravity) } }));
    }
    QString text = plural(bugs.size(), u"bug à traiter"_s, u"bugs à traiter"_s);
    if (bugs.size() > maxLines)
        text += u" (les "_s + QString::number(maxLines) + u" plus graves) :\n"_s;
    else
        text += u" :\n"_s;
    return { text + lines.join(u'\n'), { bugTrackerButton() } };
}

std::optional<FamilyAnswer> waitingSummary(
    std::optional<qint64> messages, std::optional<qint64> tickets, std::optional<qint64> bugs)
{
    QStringList parts;
    QList<FamilyButton> buttons;
    const auto add = [&](std::optional<qint64> count, const QString& singular,
                         const QString& pluralWording, VunApp app) {
        if (!count || *count < 1)
            return;
        const QString part = plural(*count, singular, pluralWording);
        parts.append(part);
        buttons.append({ part, app });
    };
    add(messages, u"message"_s, u"messages"_s, VunApp::nyra);
    add(tickets, u"ticket"_s, u"tickets"_s, VunApp::nyra);
    add(bugs, u"bug à traiter"_s, u"bugs à traiter"_s, VunApp::quennel);
    if (parts.isEmpty())
        return std::nullopt;
    return FamilyAnswer { u"En attente : "_s + parts.join(u" · "_s), buttons };
}
