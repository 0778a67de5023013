#include "Hub/ScreenCall.h"

#include "Base/Json.h"
#include "Family/OrbelineErrors.h"

using namespace Qt::StringLiterals;

namespace ScreenCall {

namespace {

QMap<QString, QString> resource(const QString& name)
{
    return { { u"resource"_s, name } };
}

// The first value given for a key stays.
void add(QMap<QString, QString>& items, const QString& key, const QString& value)
{
    if (!items.contains(key))
        items.insert(key, value);
}

} // namespace

Request pairing(const QString& token)
{
    Request request { resource(u"screen_pairing"_s), std::nullopt };
    add(request.query, u"token"_s, token);
    return request;
}

Request claim(const QString& token)
{
    return { resource(u"screen_claim"_s), QMap<QString, QString> { { u"token"_s, token } } };
}

Request state(const QString& device)
{
    Request request { resource(u"screen_state"_s), std::nullopt };
    add(request.query, u"device"_s, device);
    return request;
}

Request kiosk(const QString& device, const ScreenMode& mode)
{
    QMap<QString, QString> body = mode.payload();
    add(body, u"device_id"_s, device);
    return { resource(u"screen_kiosk"_s), body };
}

const Request& projects()
{
    static const Request request { resource(u"screen_projects"_s), std::nullopt };
    return request;
}

const Request& documents()
{
    static const Request request { resource(u"screen_documents"_s), std::nullopt };
    return request;
}

Request file(qint64 project, const QString& fileId, bool thumbnail)
{
    Request request { resource(u"screen_file"_s), std::nullopt };
    add(request.query, u"id"_s, QString::number(project));
    add(request.query, u"file_id"_s, fileId);
    if (thumbnail)
        add(request.query, u"thumb"_s, u"1"_s);
    return request;
}

Request end(const QString& device)
{
    return { resource(u"screen_end"_s), QMap<QString, QString> { { u"device_id"_s, device } } };
}

Request show(const QString& device, const QString& view, std::optional<qint64> id,
    std::optional<qint64> page, std::optional<qint64> scroll, const std::optional<QString>& fileId,
    const std::optional<ScreenPosition>& position)
{
    QMap<QString, QString> body { { u"device_id"_s, device }, { u"view"_s, view } };
    if (id)
        body.insert(u"id"_s, QString::number(*id));
    if (page)
        body.insert(u"page"_s, QString::number(*page));
    if (scroll)
        body.insert(u"scroll"_s, QString::number(*scroll));
    if (fileId)
        body.insert(u"file_id"_s, *fileId);
    if (position) {
        body.insert(u"section"_s, position->section);
        body.insert(u"item"_s, QString::number(position->item));
        body.insert(u"scroll"_s, QString::number(position->scroll));
        if (position->open)
            body.insert(u"open"_s, u"1"_s);
    }
    return { resource(u"screen_show"_s), body };
}

QString expired()
{
    return u"Ce code a expiré. Scanne le nouveau code affiché sur la box."_s;
}

std::optional<QString> message(int status, const QString& notFound)
{
    switch (status) {
    case 401:
        return OrbelineErrors::reconnect();
    case 403:
        return u"Les écrans connectés sont réservés à l’équipe."_s;
    case 404:
        return notFound;
    case 409:
        return u"La session sur cet écran est terminée. Scanne à nouveau le code pour reprendre."_s;
    case 410:
        return u"Ce document n’a pas encore de PDF."_s;
    case 413:
        return u"Ce PDF est trop lourd pour l’écran."_s;
    case 423:
        return u"Une autre personne est connectée à cet écran."_s;
    case 502:
    case 503:
        return u"Les écrans ne répondent pas pour le moment. Réessaie dans un instant."_s;
    default:
        return std::nullopt;
    }
}

QJsonValue parsed(const QByteArray& data)
{
    const std::optional<QJsonValue> document = JsonRead::parse(data);
    if (!document)
        ScreenDecode::fail(
            ScreenDecodingFailure::Kind::dataCorrupted, {}, u"ce n’est pas du JSON valide."_s);
    return document.value_or(QJsonValue());
}

void refused()
{
    ScreenDecode::fail(ScreenDecodingFailure::Kind::dataCorrupted, {}, u"success false"_s);
}

} // namespace ScreenCall
