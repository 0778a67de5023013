#include "Hub/Idempotency.h"

#include "Base/Failure.h"
#include "Base/Uuid.h"

#include <QCryptographicHash>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool allFinite(const Json& value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble());
    if (value.isArray())
        return std::all_of(value.toArray().begin(), value.toArray().end(), allFinite);
    if (value.isObject())
        return std::all_of(value.toObject().begin(), value.toObject().end(),
            [](const QPair<QString, Json>& entry) { return allFinite(entry.second); });
    return true;
}

} // namespace

namespace Idempotency {

QByteArray header()
{
    return QByteArrayLiteral("Idempotency-Key");
}

QByteArray body(const Json& value)
{
    // The writer would put null in place of such a number: the hub must never get another body.
    if (!allFinite(value))
        throw MessageFailure(u"Données invalides pour Orbeline : un nombre n'est pas fini."_s);
    JsonFormat format;
    format.sortKeys = true;
    format.escapeSlashes = true;
    return JsonWriter::write(value, format);
}

QString key(const std::optional<QUuid>& action, const QString& method, const QString& path,
    const std::optional<QByteArray>& body)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(action ? Uuid::text(*action).toUtf8() : QByteArrayLiteral("-"));
    hash.addData((u"\n"_s + method.toUpper() + u' ' + path + u'\n').toUtf8());
    if (body)
        hash.addData(*body);
    QByteArray bytes = hash.result().left(16);
    bytes[6] = char((uchar(bytes[6]) & 0x0F) | 0x50);
    bytes[8] = char((uchar(bytes[8]) & 0x3F) | 0x80);
    return Uuid::text(QUuid::fromRfc4122(bytes));
}

} // namespace Idempotency
