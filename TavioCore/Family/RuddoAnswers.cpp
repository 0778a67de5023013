#include "Family/RuddoAnswers.h"

#include "Base/BestMatch.h"
#include "Base/Json.h"
#include "Family/FamilyRead.h"

#include <QJsonArray>
#include <QStringList>

using namespace Qt::StringLiterals;

std::optional<QJsonValue> mcpResultJSON(const QJsonObject& result)
{
    const auto content = FamilyRead::objects(result.value(u"content"_s));
    if (!content || content->isEmpty())
        return std::nullopt;
    const QJsonValue text = content->first().value(u"text"_s);
    if (!text.isString())
        return std::nullopt;
    return JsonRead::parse(text.toString().toUtf8());
}

FamilyAnswer aiCostAnswer(const QJsonObject& reply)
{
    QList<QJsonObject> costly;
    for (const QJsonObject& project :
        FamilyRead::objects(reply.value(u"projets"_s)).value_or(QList<QJsonObject>())) {
        if (number(project.value(u"euros"_s)) > 0)
            costly.append(project);
    }
    QString text
        = u"Coût IA estimé ce mois-ci : "_s + euros(number(reply.value(u"total_euros"_s))) + u'.';
    QStringList lines;
    for (const QJsonObject& project : costly.first(std::min<qsizetype>(costly.size(), 5))) {
        lines.append(u"- "_s + str(project, u"nom"_s).value_or(u"Projet"_s) + u" : "_s
            + euros(number(project.value(u"euros"_s))));
    }
    if (!lines.isEmpty())
        text += u'\n' + lines.join(u'\n');
    return { text, { { u"Ouvrir Quennel"_s, VunApp::quennel } } };
}

QList<RuddoProject> ruddoProjects(const std::optional<QJsonValue>& value)
{
    QList<RuddoProject> out;
    if (!value)
        return out;
    for (const QJsonObject& entry : FamilyRead::objects(*value).value_or(QList<QJsonObject>())) {
        const auto id = str(entry, u"id"_s);
        const auto name = str(entry, u"nom"_s);
        if (id && name)
            out.append({ *id, *name });
    }
    return out;
}

const QList<VunApp>& projectApps()
{
    static const QList<VunApp> apps { VunApp::marjolet, VunApp::elvane, VunApp::quennel };
    return apps;
}

std::optional<ProjectMatch> projectRef(const QString& named, VunApp app,
    const QList<RuddoProject>& ruddo, const QList<HubMission>& missions)
{
    if (app != VunApp::marjolet) {
        QStringList names;
        names.reserve(ruddo.size());
        for (const RuddoProject& project : ruddo)
            names.append(project.name);
        if (const auto index = bestMatch(named, names)) {
            const RuddoProject& project = ruddo.at(*index);
            if (const auto ref = VunRef::make(VunRef::Kind::zulkProject, project.id))
                return ProjectMatch { *ref, project.name };
        }
        if (app == VunApp::quennel)
            return std::nullopt;
    }
    QStringList titles;
    titles.reserve(missions.size());
    for (const HubMission& mission : missions)
        titles.append(mission.title);
    if (const auto index = bestMatch(named, titles)) {
        const HubMission& mission = missions.at(*index);
        if (const auto ref = VunRef::make(VunRef::Kind::mission, QString::number(mission.id)))
            return ProjectMatch { *ref, mission.title };
    }
    return std::nullopt;
}
