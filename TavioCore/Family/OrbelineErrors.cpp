#include "Family/OrbelineErrors.h"

#include "Base/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

bool isSpaceOrTab(QChar c)
{
    // Tabs and the Unicode space separators; line breaks stay.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedSpaces(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrTab(text.at(start)))
        ++start;
    while (end > start && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

namespace OrbelineErrors {

QString reconnect()
{
    return QStringLiteral("Reconnecte-toi à Orbeline : ton accès a expiré.");
}

std::optional<QString> said(int status, const QByteArray& body)
{
    if (status != 413 && status != 422 && status < 500)
        return std::nullopt;
    const std::optional<QJsonObject> document = JsonRead::object(body);
    if (!document)
        return std::nullopt;
    const QJsonValue errors = document->value(QLatin1String("errors"));
    if (!errors.isArray() || errors.toArray().isEmpty())
        return std::nullopt;
    const QJsonArray list = errors.toArray();
    for (const QJsonValue& entry : list)
        if (!entry.isObject())
            return std::nullopt;
    const QJsonValue title = list.first().toObject().value(QLatin1String("title"));
    if (!title.isString())
        return std::nullopt;
    const QString text = trimmedSpaces(title.toString());
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression machineCode(QStringLiteral("^[a-z_]+$"));
    if (machineCode.match(text).hasMatch())
        return std::nullopt;
    if (text == QLatin1String("Resource not found"))
        return std::nullopt;
    return text;
}

} // namespace OrbelineErrors
