#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The current month's figures of one agent-runner project.
struct ProjectCost {
    QString id; // empty when the reply gives none
    QString name; // empty for time outside any project
    double hours = 0;
    double eur = 0; // estimated model cost
    qint64 tokens = 0;

    bool operator==(const ProjectCost&) const = default;
};

// The runner's cost reply {"projects": [...]}, in its order; empty for anything else, and when
// one element of "projects" is not an object.
QList<ProjectCost> parseCosts(const QByteArray& reply);
