#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// An item of the mail activity list in the hub's home digest.
struct MailLine {
    qint64 id = 0; // position in the reply's list, from 0
    QString subject; // "(sans objet)" when the mail has none
    std::optional<QString> company;
    std::optional<QString> project;
    std::optional<QDateTime> date;
    bool sent = false;

    // The lines of the home digest's "activity" items; empty for anything unreadable.
    static QList<MailLine> parse(const QByteArray& home);

    bool operator==(const MailLine&) const = default;
};
