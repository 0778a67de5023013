#include "Base/Json.h"
#include "Hub/HubClient.h"
#include "Hub/HubPaths.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Decimal.h"
#include "Base/Iso8601.h"
#include "Family/MoneyAnswers.h"
#include "Summaries/DayEndFacts.h"
#include "Summaries/SummaryQueries.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QString vndApi = u"application/vnd.api+json"_s;
const QMap<QString, QString> ticketsQuery { { u"page[limit]"_s, u"100"_s } };

// The hub writes its dates in Paris time, whatever the zone of this computer.
QTimeZone hubZone()
{
    return QTimeZone("Europe/Paris");
}

// Company ids are numbers; anything else would change the path the request goes to.
bool isCompanyID(const QString& id)
{
    return Decimal::isDigits(id);
}

} // namespace

QCoro::Task<QByteArray> HubClient::direct(QString path)
{
    co_return co_await request(std::move(path), u"GET"_s, {}, std::nullopt, vndApi, std::nullopt);
}

QCoro::Task<QByteArray> HubClient::homeData()
{
    // Returned as const: QCoro moves out of a non-const lvalue given to co_return.
    if (m_home && m_clock.elapsedMs() - m_home->atMs < homeCacheMs)
        co_return std::as_const(m_home->data);
    const QByteArray data = co_await direct(HubPaths::api(HubPaths::work(u"home"_s)));
    m_home = CachedRead { m_clock.elapsedMs(), data };
    co_return data;
}

QCoro::Task<OrbelineHome> HubClient::home()
{
    const QByteArray data = co_await homeData();
    co_return parseHome(data, hubZone());
}

QCoro::Task<QList<WorkTarget>> HubClient::targets(bool refresh)
{
    if (!refresh && m_targets && m_clock.elapsedMs() - m_targets->atMs < targetsCacheMs)
        co_return std::as_const(m_targets->targets);
    const QByteArray data = co_await homeData();
    const QList<WorkTarget> parsed = parseWorkHome(data);
    m_targets = CachedTargets { m_clock.elapsedMs(), parsed };
    co_return parsed;
}

QCoro::Task<QList<HubClient::Mission>> HubClient::missions()
{
    const QList<WorkTarget> all = co_await targets(false);
    QList<Mission> found;
    QSet<qint64> seen;
    for (const WorkTarget& target : all) {
        std::optional<QString> title;
        if (!target.stepID)
            title = target.title;
        else if (target.subtitle)
            title = target.subtitle;
        if (!title || seen.contains(target.missionID))
            continue;
        seen.insert(target.missionID);
        found.append(Mission { target.missionID, *title });
    }
    co_return found;
}

QCoro::Task<QList<WaitingMessage>> HubClient::waitingMessages()
{
    const QByteArray data = co_await read(HubPaths::conversations(), {});
    std::optional<QList<WaitingMessage>> messages = ::waitingMessages(data);
    if (!messages)
        throw HubFailure::http(502);
    co_return *std::move(messages);
}

QCoro::Task<QList<OrbelineTicket>> HubClient::openTickets()
{
    const QByteArray data = co_await read(HubPaths::tickets(), ticketsQuery);
    std::optional<QList<OrbelineTicket>> tickets = ::openTickets(data);
    if (!tickets)
        throw HubFailure::http(502);
    co_return *std::move(tickets);
}

QCoro::Task<QStringList> HubClient::ticketsClosedToday()
{
    const QByteArray data = co_await read(HubPaths::tickets(), ticketsQuery);
    co_return ticketsClosed(data, m_clock.now(), hubZone(), Calendar::current().zone);
}

QCoro::Task<QStringList> HubClient::lateTickets()
{
    const QByteArray data = co_await read(HubPaths::tickets(), ticketsQuery);
    co_return ::lateTickets(data, m_clock.now());
}

QCoro::Task<QList<OpenBug>> HubClient::openBugs()
{
    QMap<QString, QString> query;
    query.insert(u"status"_s, u"open"_s);
    query.insert(u"limit"_s, u"100"_s);
    const QByteArray data = co_await read(HubPaths::bugs(), query);
    std::optional<QList<OpenBug>> bugs = bugsToHandle(data);
    if (!bugs)
        throw HubFailure::http(502);
    co_return *std::move(bugs);
}

QCoro::Task<QJsonObject> HubClient::figures()
{
    const QByteArray data = co_await read(HubPaths::work(u"figures"_s), {});
    std::optional<QJsonObject> figures = figuresData(data);
    if (!figures)
        throw HubFailure::http(502);
    co_return *std::move(figures);
}

QCoro::Task<QByteArray> HubClient::documents()
{
    // Whole days of seconds back from local midnight, so the key changes once a day.
    const QDateTime since = Calendar::current().startOfDay(m_clock.now()).addSecs(-180LL * 86400);
    QMap<QString, QString> query;
    query.insert(u"modified_since"_s, Iso8601::format(since));
    co_return co_await read(HubPaths::documents(), query);
}

QCoro::Task<std::optional<QString>> HubClient::contactEmail(QString company)
{
    if (!isCompanyID(company))
        co_return std::nullopt;
    QByteArray data;
    try {
        data = co_await direct(HubPaths::api(HubPaths::company(company)));
    } catch (const HubFailure& failure) {
        // Only an expired access is worth telling the user about.
        if (failure.kind() == HubFailure::Kind::http && failure.status() == 401)
            throw;
        co_return std::nullopt;
    } catch (const Failure&) {
        co_return std::nullopt;
    }
    const QJsonValue email = JsonRead::object(data)
                                 .value_or(QJsonObject())
                                 .value(u"data"_s)
                                 .toObject()
                                 .value(u"attributes"_s)
                                 .toObject()
                                 .value(u"contact_email"_s);
    if (!email.isString())
        co_return std::nullopt;
    QString text = email.toString();
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    text = text.mid(from, to - from);
    if (!text.contains(u'@'))
        co_return std::nullopt;
    co_return text;
}
