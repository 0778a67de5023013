#pragma once

#include "Base/Json.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// A mission the work hub created at the user's request.
struct CreatedProject {
    qint64 id = 0; // always above 0
    QString title; // empty when the reply had none
    std::optional<QString> client;
    std::optional<QUrl> url;

    bool operator==(const CreatedProject&) const = default;
};

// The creation request's body: the trimmed title, and the trimmed client when there is one.
Json createProjectPayload(const QString& title, const QString& client);
// The hub's reply read into a project; nothing when it names no created project.
std::optional<CreatedProject> parseCreatedProject(const QByteArray& reply);
