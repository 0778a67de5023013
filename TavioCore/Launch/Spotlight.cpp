#include "Launch/Spotlight.h"

#include "Base/Iso8601.h"

#include <QStringList>

#include <array>

using namespace Qt::StringLiterals;

std::optional<QString> spotlightQuery(
    const ParsedQuery& query, const QDateTime& now, const Calendar& calendar)
{
    QStringList clauses;
    for (const QString& term : query.terms)
        clauses.append(u"kMDItemFSName == \"*"_s + escapeSpotlight(term) + u"*\"cdw"_s);
    if (query.kind) {
        QStringList types;
        for (const QString& type : contentTypes(*query.kind))
            types.append(u"kMDItemContentTypeTree == \""_s + type + u'"');
        clauses.append(u'(' + types.join(u" || "_s) + u')');
    }
    if (query.date) {
        const QString stamp = Iso8601::format(start(*query.date, now, calendar));
        clauses.append(u"kMDItemFSContentChangeDate >= $time.iso("_s + stamp + u')');
    }
    if (clauses.isEmpty())
        return std::nullopt;
    return clauses.join(u" && "_s);
}

QString escapeSpotlight(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\' || c == u'*' || c == u'?')
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

bool isNoisePath(const QString& path)
{
    static constexpr std::array<QStringView, 9> noise { u"/node_modules/", u"/.build/", u"/build/",
        u"/DerivedData/", u"/vendor/", u"/Library/", u"/.Trash/", u"/dist/", u"/Pods/" };
    for (const QStringView piece : noise)
        if (path.contains(piece))
            return true;

    const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        if (pieces[i].startsWith(u'.'))
            return true;
    return false;
}
