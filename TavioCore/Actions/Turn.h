#pragma once

#include "Family/FamilyAnswer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

template<typename E> std::optional<E> fromString(const QString& raw);

// One message of a chat conversation; equal only when all its fields are, id included.
class Turn {
public:
    enum class Role { user, assistant };

    // A new turn with a new random id.
    explicit Turn(Role role, QString initialText = {});

    QUuid id() const { return m_id; }
    Role role() const { return m_role; }

    QString text; // an assistant's text grows while its answer streams in
    QStringList actions; // trace lines of the actions run while answering, in order
    QList<FamilyButton> buttons; // what this answer's read actions produced
    std::optional<QString> source = std::nullopt; // caption when answered without a model

    bool operator==(const Turn& other) const = default;

private:
    QUuid m_id;
    Role m_role;
};

// The model backend of a chat.
enum class Provider { local, claude };

QString toString(Provider provider);
template<> std::optional<Provider> fromString<Provider>(const QString& raw);
