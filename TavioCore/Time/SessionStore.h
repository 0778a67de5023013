#pragma once

#include "Time/Session.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Failure;

// Every stopped session, oldest first, in "sessions.json". Each operation reads or writes the
// whole file and throws a Failure; a change reads and writes it under the file's lock, and a
// file that exists but cannot be read is never overwritten.
class SessionStore {
public:
    explicit SessionStore(QString path)
        : m_path(std::move(path))
    {
    }
    // "sessions.json" in the application's support folder.
    static SessionStore standard();

    QString path() const { return m_path; }

    // The sessions in file order; none when there is no file.
    QList<Session> loadAll() const;
    void append(const Session& session) const;
    // The file holds exactly these sessions afterwards.
    void save(const QList<Session>& sessions) const;
    // Replaces (or, with nothing, removes) the first session that started at `start`; false,
    // without writing, when there is none or its time log was accepted.
    bool replace(const QDateTime& start, const std::optional<Session>& session) const;
    // Hands the sessions to change under the file's lock and writes them when it returns true;
    // what change returns. Throws, before calling change, when the file cannot be read.
    bool update(const std::function<bool(QList<Session>&)>& change) const;

    // What the user is shown when a stopped session could not be appended.
    static QString appendFailureText(const Failure& failure);
    // Why the bytes are not a list of sessions, or nothing when they are.
    static std::optional<QString> problem(const QByteArray& bytes);
    static QByteArray encode(const QList<Session>& sessions);

private:
    QString m_path;
};
