#include "Family/FamilyAnswer.h"

#include "Base/Json.h"
#include "Base/Text.h"
#include "VunKit/VunLink.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QVariant>

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Shortest round-trip digits of a double, C locale.
QString shortest(double value)
{
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return QString::number(value);
    return QString::fromLatin1(buffer, end - buffer);
}

} // namespace

std::optional<QUrl> FamilyButton::url() const
{
    if (ref)
        return VunLink::url(*ref, app);
    return link;
}

size_t qHash(const FamilyButton& button, size_t seed)
{
    return qHashMulti(seed, button.title, int(button.app),
        button.ref ? button.ref->description() : QString(),
        button.link ? button.link->toString() : QString(),
        button.relance ? qHash(*button.relance) : size_t(0), button.relance.has_value());
}

std::optional<QList<QJsonObject>> apiRows(const QByteArray& body)
{
    const std::optional<QJsonObject> document = JsonRead::object(body);
    if (!document)
        return std::nullopt;
    const QJsonValue data = document->value(u"data"_s);
    if (!data.isArray())
        return std::nullopt;
    QList<QJsonObject> rows;
    for (const QJsonValue& entry : data.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject row = entry.toObject();
        const QJsonValue attributes = row.value(u"attributes"_s);
        if (!attributes.isObject()) {
            rows.append(row);
            continue;
        }
        QJsonObject merged = attributes.toObject();
        if (row.contains(u"id"_s))
            merged.insert(u"id"_s, row.value(u"id"_s));
        else if (!merged.contains(u"id"_s))
            merged.insert(u"id"_s, QString());
        rows.append(merged);
    }
    return rows;
}

std::optional<QString> str(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isString()) {
        const QString text = Text::trimmed(value.toString());
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    if (value.isBool())
        return value.toBool() ? u"1"_s : u"0"_s;
    if (value.isDouble()) {
        if (const auto integer = JsonRead::integer(value))
            return QString::number(*integer);
        return shortest(value.toDouble());
    }
    return std::nullopt;
}

double number(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isDouble()) {
        // Integers past 2^53 come as qint64: converting them is the nearest double, always finite.
        if (value.toVariant().typeId() == QMetaType::LongLong)
            return double(value.toInteger());
        return JsonRead::number(value).value_or(0);
    }
    if (!value.isString())
        return 0;
    const QByteArray text = value.toString().toUtf8();
    const char* begin = text.constData();
    const char* end = begin + text.size();
    // from_chars takes no "+" and no hexadecimal; a sign must be followed by the number itself.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin == end || *begin == '-' || *begin == '+')
            return 0;
    }
    if (begin == end)
        return 0;
    double result = 0;
    const auto [stop, error] = std::from_chars(begin, end, result, std::chars_format::general);
    if (error != std::errc() || stop != end || !std::isfinite(result))
        return 0;
    return result;
}

QString euros(double amount)
{
    if (!std::isfinite(amount))
        return QString::asprintf("%.2f €", amount);
    const QLocale french(QLocale::French, QLocale::France);
    // Qt writes debts in accounting parentheses; the French pattern takes a minus sign.
    QString text = french.toCurrencyString(std::abs(amount), u"€"_s, 2);
    static const QRegularExpression expected(u"^\\d{1,3}(\u202F\\d{3})*,\\d{2}\u00A0€$"_s);
    if (!expected.match(text).hasMatch()) {
        // Another locale data set: build the same pattern from C-locale digits.
        const QString plain = QString::asprintf("%.2f", std::abs(amount));
        const qsizetype point = plain.indexOf(u'.');
        QString whole = plain.left(point);
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, QChar(0x202F));
        text = whole + u',' + plain.mid(point + 1) + QChar(0x00A0) + u"€"_s;
    }
    static const QRegularExpression zero(u"^0,00\u00A0"_s);
    if (amount < 0 && !zero.match(text).hasMatch())
        text.prepend(u'-');
    return text;
}

QString title(VunApp app)
{
    if (app == VunApp::elvane)
        return u"Elvane"_s;
    QString name = toString(app);
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}
