#include "Assistant/Shortcut.h"

#include "Base/Decimal.h"

#include <QStringList>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 spaceKey = 49;
constexpr quint32 vKey = 9;

std::optional<quint32> number(QStringView text)
{
    const std::optional<quint64> value = Decimal::unsignedInteger(text, Decimal::Sign::plus);
    if (!value || *value > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return quint32(*value);
}

struct KeyName {
    quint32 keyCode;
    const char16_t* name;
};

// Keys whose typed characters say nothing readable; F13 to F20 are named by what they type.
constexpr KeyName specialKeys[] = {
    { 49, u"Espace" },
    { 36, u"↩" },
    { 76, u"↩" },
    { 48, u"⇥" },
    { 51, u"⌫" },
    { 117, u"⌦" },
    { 123, u"←" },
    { 124, u"→" },
    { 125, u"↓" },
    { 126, u"↑" },
    { 115, u"↖" },
    { 119, u"↘" },
    { 116, u"⇞" },
    { 121, u"⇟" },
    { 122, u"F1" },
    { 120, u"F2" },
    { 99, u"F3" },
    { 118, u"F4" },
    { 96, u"F5" },
    { 97, u"F6" },
    { 98, u"F7" },
    { 100, u"F8" },
    { 101, u"F9" },
    { 109, u"F10" },
    { 103, u"F11" },
    { 111, u"F12" },
};

} // namespace

Shortcut Shortcut::launcher()
{
    return { spaceKey, option, u"Espace"_s };
}

Shortcut Shortcut::voice()
{
    return { spaceKey, option | shift, u"Espace"_s };
}

Shortcut Shortcut::clipboard()
{
    return { vKey, option | shift, u"V"_s };
}

std::optional<Shortcut> Shortcut::fromStored(const QString& stored)
{
    const qsizetype first = stored.indexOf(u'|');
    const qsizetype second = first < 0 ? -1 : stored.indexOf(u'|', first + 1);
    if (second < 0)
        return std::nullopt;
    const std::optional<quint32> key = number(QStringView(stored).first(first));
    const std::optional<quint32> bits
        = number(QStringView(stored).sliced(first + 1, second - first - 1));
    const QString label = stored.sliced(second + 1);
    if (!key || !bits || label.isEmpty())
        return std::nullopt;
    return Shortcut { *key, *bits, label };
}

QString Shortcut::stored() const
{
    return u"%1|%2|%3"_s.arg(keyCode).arg(modifiers).arg(label);
}

QString Shortcut::display() const
{
    QStringList parts;
    if (modifiers & control)
        parts.append(u"Ctrl"_s);
    if (modifiers & option)
        parts.append(u"Alt"_s);
    if (modifiers & shift)
        parts.append(u"Maj"_s);
    if (modifiers & cmd)
        parts.append(u"Super"_s);
    parts.append(label);
    return parts.join(u'+');
}

bool Shortcut::isUsable() const
{
    if (modifiers & (cmd | option | control))
        return true;
    return std::find(functionKeys.begin(), functionKeys.end(), keyCode) != functionKeys.end();
}

QString Shortcut::keyLabel(quint32 keyCode, const std::optional<QString>& characters)
{
    for (const KeyName& key : specialKeys) {
        if (key.keyCode == keyCode)
            return QString::fromUtf16(key.name);
    }
    const QString typed = characters.value_or(QString()).trimmed().toUpper();
    if (!typed.isEmpty())
        return typed;
    return u"#"_s + QString::number(keyCode);
}
