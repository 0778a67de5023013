#include "Platform/SessionEnvironmentSystemd.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// $'...' quoting: the C escapes systemd writes, octal and hex ones being bytes of UTF-8.
QString unescapeC(const QString& text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    auto digits = [&](qsizetype from, int count, int base) -> std::optional<char> {
        const QByteArray part = in.mid(from, count);
        bool ok = false;
        const int value = part.toInt(&ok, base);
        if (!ok || part.size() != count || value > 255)
            return std::nullopt;
        return char(value);
    };
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '\\' || i + 1 == in.size()) {
            out += c;
            continue;
        }
        const char next = in[++i];
        switch (next) {
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        case 'x':
            if (const auto byte = digits(i + 1, 2, 16)) {
                out += *byte;
                i += 2;
            } else {
                out += next;
            }
            break;
        default:
            if (next >= '0' && next <= '7') {
                if (const auto byte = digits(i, 3, 8)) {
                    out += *byte;
                    i += 2;
                    break;
                }
            }
            out += next;
            break;
        }
    }
    return QString::fromUtf8(out);
}

QString unescapeDouble(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size() && QStringView(u"\\\"$`").contains(text[i + 1]))
            ++i;
        out += text[i];
    }
    return out;
}

QStringList assignments(const QList<QPair<QString, QString>>& values)
{
    QStringList arguments;
    for (const auto& [name, value] : values)
        arguments.append(name + u'=' + value);
    return arguments;
}

} // namespace

std::optional<QPair<QString, QString>> SessionEnvironmentSystemd::parseLine(const QString& line)
{
    const qsizetype equals = line.indexOf(u'=');
    if (equals <= 0)
        return std::nullopt;
    // systemd writes NAME=value with the value quoted for a POSIX shell when it needs it.
    QString value = line.mid(equals + 1);
    if (value.size() >= 3 && value.startsWith(u"$'") && value.endsWith(u'\''))
        value = unescapeC(value.mid(2, value.size() - 3));
    else if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = unescapeDouble(value.mid(1, value.size() - 2));
    else if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
        value = value.mid(1, value.size() - 2);
    return QPair<QString, QString> { line.left(equals), value };
}

std::optional<QMap<QString, QString>> SessionEnvironmentSystemd::read()
{
    const ProgramRun run
        = ProgramRun::run(u"systemctl"_s, { u"--user"_s, u"show-environment"_s }, m_timeoutMs);
    if (run.status != 0)
        return std::nullopt;
    QMap<QString, QString> values;
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (const auto pair = parseLine(line))
            values.insert(pair->first, pair->second);
    }
    return values;
}

void SessionEnvironmentSystemd::set(const QList<QPair<QString, QString>>& values)
{
    if (values.isEmpty())
        return;
    const QStringList arguments = assignments(values);
    ProgramRun::run(
        u"systemctl"_s, QStringList { u"--user"_s, u"set-environment"_s } + arguments, m_timeoutMs);
    ProgramRun::run(u"dbus-update-activation-environment"_s, arguments, m_timeoutMs);
}

bool SessionEnvironmentSystemd::hasUnit(const QString& unit)
{
    const ProgramRun run = ProgramRun::run(u"systemctl"_s,
        { u"--user"_s, u"show"_s, u"--property=LoadState"_s, u"--value"_s, unit }, m_timeoutMs);
    return run.status == 0 && run.out.trimmed() == u"loaded";
}

void SessionEnvironmentSystemd::restart(const QString& unit)
{
    ProgramRun::run(u"systemctl"_s, { u"--user"_s, u"restart"_s, unit }, m_timeoutMs);
}
