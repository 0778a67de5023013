#pragma once

#include "Base/Json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// One finished script run, as the run log keeps it.
struct ScriptRun {
    QString id; // upper-case UUID text
    QString title;
    QString path;
    QDateTime started;
    QDateTime ended;
    std::optional<qint32> exitCode; // absent when the user stopped the run
    QStringList tail; // the last lines of output, without line feeds

    // An entry with a new id.
    static ScriptRun make(const QString& title, const QString& path, const QDateTime& started,
        const QDateTime& ended, std::optional<qint32> exitCode, const QStringList& tail);

    bool succeeded() const { return exitCode == 0; }
    // The last line that is not blank, untrimmed; empty when there is none.
    QString lastLine() const;
    // The text's lines, without the empty piece after a final line feed; the last count of them.
    static QStringList lastLines(const QString& text, qsizetype count);

    Json toJson() const;
    static std::optional<ScriptRun> fromJson(const QJsonValue& value);

    bool operator==(const ScriptRun&) const = default;
};
