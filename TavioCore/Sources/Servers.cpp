#include "Sources/Servers.h"

#include "Base/Plural.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Servers {

QString sourceLabel()
{
    return u"surveillance des serveurs"_s;
}

bool watched(const SourcesConfig& config)
{
    if (!config.ntfy)
        return false;
    for (const QString& topic : config.ntfy->topics)
        if (topic.toLower() == u"ops")
            return true;
    return false;
}

QList<TavioNotification> problems(const QList<TavioNotification>& items)
{
    QList<TavioNotification> alerts;
    for (const TavioNotification& item : items)
        if (item.event() == u"vps.alert")
            alerts.append(item);
    std::stable_sort(alerts.begin(), alerts.end(),
        [](const TavioNotification& a, const TavioNotification& b) { return a.date > b.date; });
    return alerts;
}

QString line(const QList<TavioNotification>& problems)
{
    if (problems.isEmpty())
        return u"Tout va bien"_s;
    QStringList titles;
    for (const TavioNotification& problem : problems)
        titles.append(problem.title);
    return titles.join(u" · "_s);
}

std::optional<QUrl> link(const QList<TavioNotification>& problems)
{
    for (const TavioNotification& problem : problems)
        if (problem.url && problem.url->scheme().compare(u"https", Qt::CaseInsensitive) == 0)
            return problem.url;
    return std::nullopt;
}

Answer answer(const std::optional<QList<TavioNotification>>& problems)
{
    if (!problems)
        return { u"Je ne sais pas : la "_s + sourceLabel() + u" n’arrive pas sur cet ordinateur."_s,
            false };
    if (problems->isEmpty())
        return { u"Tout va bien : aucun problème en cours sur les serveurs."_s, true };
    QStringList lines;
    for (const TavioNotification& problem : *problems)
        lines.append(u"- "_s + problem.title);
    return { plural(problems->size(), u"problème en cours"_s, u"problèmes en cours"_s) + u" :\n"_s
            + lines.join(u'\n'),
        true };
}

} // namespace Servers
