#include "Platform/SessionEnvironmentSystemd.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// $'...' quoting: the C escapes systemd writes.
QString unescapeC(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        switch (next.unicode()) {
        case 'a': out += u'\a'; break;
        case 'b': out += u'\b'; break;
        case 'f': out += u'\f'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'v': out += u'\v'; break;
        case 'x': {
            const QString hex = text.mid(i + 1, 2);
            bool ok = false;
            const int value = hex.toInt(&ok, 16);
            if (ok && hex.size() == 2) {
                out += QChar(value);
                i += 2;
            } else {
                out += next;
            }
            break;
        }
        default:
            if (next >= u'0' && next <= u'7') {
                const QString octal = text.mid(i, 3);
                bool ok = false;
                const int value = octal.toInt(&ok, 8);
                if (ok && octal.size() == 3) {
                    out += QChar(value);
                    i += 2;
                    break;
                }
            }
            out += next;
            break;
        }
    }
    return out;
}

QString unescapeDouble(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()
            && QStringView(u"\\\"$`").contains(text[i + 1]))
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
    QString text = line;
    if (text.size() >= 3 && text.startsWith(u"$'") && text.endsWith(u'\''))
        text = unescapeC(text.mid(2, text.size() - 3));
    else if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = unescapeDouble(text.mid(1, text.size() - 2));
    else if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
        text = text.mid(1, text.size() - 2);
    const qsizetype equals = text.indexOf(u'=');
    if (equals <= 0)
        return std::nullopt;
    return QPair<QString, QString> { text.left(equals), text.mid(equals + 1) };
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
    ProgramRun::run(u"systemctl"_s, QStringList { u"--user"_s, u"set-environment"_s } + arguments,
        m_timeoutMs);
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
