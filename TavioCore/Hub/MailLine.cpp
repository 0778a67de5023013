#include "Hub/MailLine.h"

#include "Base/Json.h"
#include "Family/OrbelineHome.h"
#include "Hub/HubRecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

using namespace Qt::StringLiterals;

QList<MailLine> MailLine::parse(const QByteArray& home)
{
    const std::optional<QJsonObject> document = JsonRead::object(home);
    if (!document)
        return {};
    QJsonObject root = *document;
    if (const QJsonValue data = root.value(u"data"_s); data.isObject()) {
        const QJsonValue attributes = data.toObject().value(u"attributes"_s);
        root = attributes.isObject() ? attributes.toObject() : data.toObject();
    }
    const QJsonValue items = root.value(u"activity"_s).toObject().value(u"items"_s);
    if (!items.isArray())
        return {};
    const QJsonArray entries = items.toArray();
    for (const QJsonValue& entry : entries)
        if (!entry.isObject())
            return {};

    const QTimeZone paris("Europe/Paris");
    QList<MailLine> lines;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject item = entries.at(i).toObject();
        lines.append(MailLine { qint64(i),
            text(item.value(u"subject"_s)).value_or(u"(sans objet)"_s),
            text(item.value(u"company_name"_s)), text(item.value(u"mission_title"_s)),
            orbelineDate(item.value(u"date"_s), paris), text(item.value(u"type"_s)) == u"sent"_s });
    }
    return lines;
}
