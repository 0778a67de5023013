#include "MCP/MCPAsk.h"

#include "Base/Json.h"
#include "Base/Text.h"

#include <QJsonValue>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Surrogates (U+D800…U+DFFF) code characters above U+FFFF: move them above U+E000…U+FFFF.
char16_t codePointRank(char16_t unit)
{
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return char16_t(unit + 0x2000);
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    return unit;
}

QString valueText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // Bare numbers, booleans and null are written too, which QJsonDocument cannot do.
    return QString::fromUtf8(JsonWriter::write(Json::fromQt(value)));
}

} // namespace

std::strong_ordering compareCodePoints(const QString& a, const QString& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = codePointRank(a[i].unicode());
        const char16_t y = codePointRank(b[i].unicode());
        if (x != y)
            return x <=> y;
    }
    return a.size() <=> b.size();
}

std::strong_ordering MCPGrant::operator<=>(const MCPGrant& other) const
{
    if (const auto order = compareCodePoints(client, other.client); order != 0)
        return order;
    return compareCodePoints(tool, other.tool);
}

size_t qHash(const MCPGrant& grant, size_t seed)
{
    return qHashMulti(seed, grant.client, grant.tool);
}

QString mcpSummary(const QJsonObject& arguments, int limit)
{
    limit = std::max(limit, 1);
    QStringList names = arguments.keys();
    std::sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return compareCodePoints(a, b) < 0; });

    QStringList parts;
    for (const QString& name : names) {
        QString value = valueText(arguments.value(name));
        value.replace(u'\n', u' ');
        parts.append(name + u" : "_s + value);
    }
    const QString line = parts.isEmpty() ? u"sans argument"_s : parts.join(u" · "_s);
    if (Text::length(line) <= limit)
        return line;
    return Text::prefix(line, limit - 1) + u'…';
}

QString mcpSourceLine(qsizetype count)
{
    if (count <= 1)
        return u"Connecteur MCP"_s;
    const qsizetype others = count - 1;
    return u"Connecteur MCP · %1 %2 en attente"_s.arg(others).arg(
        others == 1 ? u"autre"_s : u"autres"_s);
}
