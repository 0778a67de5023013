#include "Tools/ReportProblem.h"

#include <QRegularExpression>
#include <QStringList>

#include <sys/utsname.h>

using namespace Qt::StringLiterals;

QUrl reportProblemURL(const std::optional<QString>& version, const OSVersion& os)
{
    const QString body = u"Tavio "_s + version.value_or(u"?"_s) + u" \u00B7 Linux "_s
        + QString::number(os.major) + u'.' + QString::number(os.minor) + u'.'
        + QString::number(os.patch);
    const QList<QPair<QString, QString>> items { { u"kind"_s, u"bug"_s },
        { u"from_app"_s, u"tavio"_s }, { u"title"_s, QString() }, { u"body"_s, body } };
    // What a query allows as it is stays so; "&", "=", "+" and "#" are encoded, so each value
    // stays whole.
    static const QByteArray allowed = "?!$'()*,;:@/";
    QByteArray query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty())
            query += '&';
        query += QUrl::toPercentEncoding(name, allowed) + '='
            + QUrl::toPercentEncoding(value, allowed);
    }
    return QUrl::fromEncoded("quennel://request?" + query, QUrl::StrictMode);
}

OSVersion kernelVersion()
{
    utsname names {};
    if (::uname(&names) != 0)
        return {};
    static const QRegularExpression numbers(u"^([0-9]+)(?:\\.([0-9]+))?(?:\\.([0-9]+))?"_s);
    const QRegularExpressionMatch match = numbers.match(QString::fromLatin1(names.release));
    if (!match.hasMatch())
        return {};
    return { match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt() };
}
