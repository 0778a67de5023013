#pragma once

#include "Family/FamilyAnswer.h"
#include "Family/OrbelineHome.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// An inbox conversation that waits for the user's reply.
struct WaitingMessage {
    QString id;
    QString contact;
    QString last; // the last message's first 80 characters; may be empty

    bool operator==(const WaitingMessage& other) const = default;
};

// A bug to handle.
struct OpenBug {
    QString id;
    QString title;
    QString gravity; // the hub's word, as received
    QString project; // empty when the hub gives none

    bool operator==(const OpenBug& other) const = default;
};

// The conversations waiting for a reply, in reply order; nothing when the body is not a
// JSON:API list.
std::optional<QList<WaitingMessage>> waitingMessages(const QByteArray& body);
FamilyAnswer messagesAnswer(const QList<WaitingMessage>& messages);

// The open tickets, most urgent first (stable); nothing when the body is not a JSON:API list.
std::optional<QList<OrbelineTicket>> openTickets(const QByteArray& body);
FamilyAnswer ticketsAnswer(const QList<OrbelineTicket>& tickets);

// The new and in-progress bugs, gravest first (stable); nothing when the body is not a
// JSON:API list.
std::optional<QList<OpenBug>> bugsToHandle(const QByteArray& body);
FamilyAnswer bugsAnswer(const QList<OpenBug>& bugs);

// "En attente : 2 messages · 1 bug à traiter" with one button per part; nothing when no
// count is 1 or more.
std::optional<FamilyAnswer> waitingSummary(
    std::optional<qint64> messages, std::optional<qint64> tickets, std::optional<qint64> bugs);
