#include "Hub/Interventions.h"
#include "Hub/HubPaths.h"

#include "Base/Text.h"
#include "Family/OrbelineHome.h"
#include "Hub/HubRecords.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> firstText(const QJsonObject& row, const QStringList& keys)
{
    for (const QString& key : keys)
        if (auto value = text(row.value(key)))
            return value;
    return std::nullopt;
}

std::optional<Intervention> intervention(const QJsonObject& row, const QTimeZone& paris)
{
    auto id = text(row.value(u"id"_s));
    if (!id)
        if (const auto number = integer(row.value(u"id"_s)))
            id = QString::number(*number);
    const auto title = firstText(row, { u"title"_s, u"subject"_s, u"name"_s });
    if (!id || !title)
        return std::nullopt;
    Intervention result;
    result.id = *id;
    result.title = *title;
    // Links from the hub open only over https.
    if (const auto link = firstText(row, { u"url"_s, u"link"_s });
        link && link->startsWith(u"https:"_s)) {
        const QUrl url(*link, QUrl::StrictMode);
        if (url.isValid() && url.scheme() == u"https"_s)
            result.url = url;
    }
    result.company = firstText(row, { u"company_name"_s, u"client_name"_s });
    // The first key present decides, even when its value is null or unreadable.
    for (const QString& key : { u"date"_s, u"intervention_date"_s, u"created"_s }) {
        if (row.contains(key)) {
            result.date = orbelineDate(row.value(key), paris);
            break;
        }
    }
    return result;
}

} // namespace

QString Intervention::link() const
{
    if (url)
        return url->toString();
    return u"Intervention n° "_s + id + u" — "_s + title;
}

namespace Interventions {

QString path()
{
    return HubPaths::work(u"interventions"_s);
}

QMap<QString, QString> query(const QString& search, const std::optional<qint64>& company)
{
    QMap<QString, QString> items { { u"page[limit]"_s, u"20"_s } };
    if (const QString trimmed = Text::trimmed(search); !trimmed.isEmpty())
        items.insert(u"filter[search]"_s, trimmed);
    if (company)
        items.insert(u"filter[company_id]"_s, QString::number(*company));
    return items;
}

OrbelineWrite create(
    const QString& from, const std::optional<qint64>& company, const std::optional<QUuid>& action)
{
    static const QRegularExpression lineBreak(u"[\n\r\v\f\u0085\u2028\u2029]"_s);
    const QString description = Text::trimmed(from);
    const QStringList lines = description.split(lineBreak, Qt::SkipEmptyParts);
    QString title = lines.isEmpty() ? QString() : Text::prefix(lines.first(), 200);
    if (title.isEmpty())
        title = u"Intervention"_s;
    Json body = Json::object();
    body.insert(u"title"_s, title);
    body.insert(u"description"_s, description);
    body.insert(u"source"_s, u"tavio-iphone"_s);
    body.insertIf(u"company_id"_s, company);
    return OrbelineWrite(u"POST"_s, path(), body, action);
}

std::optional<QList<Intervention>> parse(const QByteArray& data)
{
    auto rows = apiList(data);
    if (!rows) {
        const auto item = apiItem(data);
        if (!item)
            return std::nullopt;
        rows = QList<QJsonObject> { *item };
    }
    const QTimeZone paris("Europe/Paris");
    QList<Intervention> result;
    for (const QJsonObject& row : *rows)
        if (auto entry = intervention(row, paris))
            result.append(*entry);
    return result;
}

} // namespace Interventions
