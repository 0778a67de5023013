#include "Hub/OrbelineWrite.h"
#include "Hub/HubPaths.h"

#include "Base/Text.h"
#include "Base/Uuid.h"
#include "Hub/Idempotency.h"
#include "Launch/MarkdownNote.h"
#include "Time/WorkBlock.h"

using namespace Qt::StringLiterals;

OrbelineWrite::OrbelineWrite(const QString& method_, const QString& path_, const Json& object,
    const std::optional<QUuid>& action)
    : method(method_)
    , path(path_)
    , body(Idempotency::body(object))
    , key(Idempotency::key(action, method_, path_, body))
{
}

OrbelineWrite OrbelineWrite::note(
    qint64 company, const QString& title, const QString& content, const QUuid& action)
{
    QString heading = Text::trimmed(title);
    if (heading.isEmpty())
        heading = MarkdownNote::title(content);
    Json value = Json::object();
    value.insert(u"scope"_s, u"company"_s);
    value.insert(u"scope_id"_s, company);
    value.insert(u"title"_s, heading);
    value.insert(u"content"_s, content);
    return OrbelineWrite(u"POST"_s, HubPaths::notes(), value, action);
}

OrbelineWrite OrbelineWrite::ticket(
    qint64 company, const QString& subject, const QString& description, const QUuid& action)
{
    Json value = Json::object();
    value.insert(u"subject"_s, subject);
    value.insert(u"description"_s, description);
    value.insert(u"company_id"_s, company);
    value.insert(u"source"_s, u"phone"_s);
    value.insert(u"priority"_s, u"normal"_s);
    value.insert(u"ticket_status"_s, u"open"_s);
    return OrbelineWrite(u"POST"_s, HubPaths::tickets(), value, action);
}

OrbelineWrite OrbelineWrite::time(
    qint64 mission, qint64 minutes, const QString& title, const QDateTime& end, const QUuid& action)
{
    WorkBlock block;
    block.clientID = Uuid::text(action);
    block.start = end.addSecs(-minutes * 60);
    block.end = end;
    block.seconds = double(minutes) * 60;
    block.app = u"tavio-iphone"_s;
    if (!title.isEmpty())
        block.window = title;
    block.missionID = mission;
    return OrbelineWrite(u"POST"_s, HubPaths::work(u"time"_s), timePayload({ block }), action);
}

OrbelineWrite OrbelineWrite::photo(qint64 mission, const QByteArray& jpeg, const QUuid& action)
{
    Json value = Json::object();
    value.insert(u"image"_s, u"data:image/jpeg;base64,"_s + QString::fromLatin1(jpeg.toBase64()));
    return OrbelineWrite(u"POST"_s,
        HubPaths::work(u"missions/"_s + QString::number(mission) + u"/capture"_s), value, action);
}
