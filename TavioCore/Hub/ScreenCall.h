#pragma once

#include "Hub/ScreenRecords.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMap>
#include <QString>

#include <optional>

// The outer object of every screens reply.
template<class T> struct ScreenEnvelope {
    bool success = false;
    T data;

    static ScreenEnvelope decode(const QJsonValue& value, const QStringList& path = {})
    {
        const QJsonObject o = ScreenDecode::object(value, path);
        ScreenEnvelope result;
        result.success = ScreenDecode::required<bool>(o, QStringLiteral("success"), path);
        result.data = ScreenDecode::required<T>(o, QStringLiteral("data"), path);
        return result;
    }
};

// A list reply's data.
template<class T> struct ScreenItems {
    QList<T> items;

    static ScreenItems decode(const QJsonValue& value, const QStringList& path = {})
    {
        const QJsonObject o = ScreenDecode::object(value, path);
        return ScreenItems { ScreenDecode::required<QList<T>>(o, QStringLiteral("items"), path) };
    }
};

// Requests to the connected screens, the reading of their replies and the wording of their
// failures. It sends nothing: the caller does.
namespace ScreenCall {

struct Request {
    QMap<QString, QString> query; // always holds "resource"
    std::optional<QMap<QString, QString>> body; // form items; none for reads

    bool operator==(const Request&) const = default;
};

Request pairing(const QString& token);
Request claim(const QString& token);
Request state(const QString& device);
Request kiosk(const QString& device, const ScreenMode& mode);
const Request& projects();
const Request& documents();
Request file(qint64 project, const QString& fileId, bool thumbnail);
Request end(const QString& device);
// A later item replaces an earlier one: the position's scroll wins over `scroll`.
Request show(const QString& device, const QString& view, std::optional<qint64> id = {},
    std::optional<qint64> page = {}, std::optional<qint64> scroll = {},
    const std::optional<QString>& fileId = {}, const std::optional<ScreenPosition>& position = {});

// "Ce code a expiré. Scanne le nouveau code affiché sur la box."
QString expired();

// The French message for a failed HTTP status; 404 gives `notFound`; nothing outside the table.
std::optional<QString> message(int status, const QString& notFound);

// Throws ScreenDecodingFailure for bytes that are not JSON, a reply whose record does not
// decode, and, with detail "success false", a reply that says it failed.
QJsonValue parsed(const QByteArray& data);
[[noreturn]] void refused();

// The record a reply carries under "data".
template<class T> T decode(const QByteArray& data)
{
    ScreenEnvelope<T> envelope = ScreenEnvelope<T>::decode(parsed(data));
    if (!envelope.success)
        refused();
    return std::move(envelope.data);
}

// The records of a list reply: {"success": true, "data": {"items": [...]}}.
template<class T> QList<T> items(const QByteArray& data)
{
    return decode<ScreenItems<T>>(data).items;
}

} // namespace ScreenCall
