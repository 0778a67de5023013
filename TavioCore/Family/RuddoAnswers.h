#pragma once

#include "Family/FamilyAnswer.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// A project of the agent runner.
struct RuddoProject {
    QString id;
    QString name;

    bool operator==(const RuddoProject& other) const = default;
};

// A hub mission as the caller passes it in.
struct HubMission {
    qint64 id = 0;
    QString title;

    bool operator==(const HubMission& other) const = default;
};

// The project a name designates, with its own name.
struct ProjectMatch {
    VunRef ref;
    QString name;

    bool operator==(const ProjectMatch& other) const = default;
};

// The JSON object or array that the first "content" entry of a tool result carries as text;
// nothing otherwise (later entries are never read).
std::optional<QJsonValue> mcpResultJSON(const QJsonObject& result);

// "Coût IA estimé ce mois-ci : …" and up to five projects that cost something, in reply order.
FamilyAnswer aiCostAnswer(const QJsonObject& reply);

// The runner's projects ("id" and "nom"), in order; entries lacking either are skipped.
QList<RuddoProject> ruddoProjects(const std::optional<QJsonValue>& value);

// The family apps that can open a project: Marjolet, Elvane, Quennel.
const QList<VunApp>& projectApps();

// The project a spoken or typed name designates for an app: Marjolet looks among the hub
// missions only, Quennel among the runner projects only, the others the runner first.
std::optional<ProjectMatch> projectRef(const QString& named, VunApp app,
    const QList<RuddoProject>& ruddo, const QList<HubMission>& missions);
