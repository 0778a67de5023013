#include "Time/SessionStore.h"

#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Base/Json.h"
#include "Base/TavioHome.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

std::optional<QList<Session>> decode(const QByteArray& bytes, QString* why = nullptr)
{
    const auto parsed = JsonRead::array(bytes, why);
    if (!parsed)
        return std::nullopt;
    QList<Session> sessions;
    const QJsonArray array = *parsed;
    sessions.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto session = Session::fromJson(array.at(i));
        if (!session) {
            if (why)
                *why = u"la session n° %1 est incomplète ou mal formée"_s.arg(i + 1);
            return std::nullopt;
        }
        sessions.append(std::move(*session));
    }
    return sessions;
}

} // namespace

SessionStore SessionStore::standard()
{
    return SessionStore(TavioHome::file(u"sessions.json"_s));
}

std::optional<QString> SessionStore::problem(const QByteArray& bytes)
{
    QString why;
    if (decode(bytes, &why))
        return std::nullopt;
    return why;
}

QByteArray SessionStore::encode(const QList<Session>& sessions)
{
    Json array = Json::array();
    for (const Session& session : sessions)
        array.append(session.toJson());
    JsonFormat format;
    format.pretty = true;
    return JsonWriter::write(array, format) + '\n';
}

QList<Session> SessionStore::loadAll() const
{
    const FileStore::Read file = FileStore::read(m_path);
    if (file.state == FileStore::Read::State::Missing)
        return {};
    const QString name = QFileInfo(m_path).fileName();
    if (!file.ok())
        throw MessageFailure(u"%1 est illisible (%2)"_s.arg(name, file.reason));
    QString why;
    auto sessions = decode(file.bytes, &why);
    if (!sessions)
        throw MessageFailure(u"%1 est illisible (%2)"_s.arg(name, why));
    return std::move(*sessions);
}

void SessionStore::append(const Session& session) const
{
    update([&session](QList<Session>& sessions) {
        sessions.append(session);
        return true;
    });
}

void SessionStore::save(const QList<Session>& sessions) const
{
    update([&sessions](QList<Session>& stored) {
        stored = sessions;
        return true;
    });
}

bool SessionStore::replace(const QDateTime& start, const std::optional<Session>& session) const
{
    return update([&](QList<Session>& sessions) {
        for (qsizetype i = 0; i < sessions.size(); ++i) {
            if (sessions[i].start != start)
                continue;
            if (sessions[i].sentToRuddo.value_or(false))
                return false;
            if (session)
                sessions[i] = *session;
            else
                sessions.removeAt(i);
            return true;
        }
        return false;
    });
}

bool SessionStore::update(const std::function<bool(QList<Session>&)>& change) const
{
    bool changed = false;
    try {
        FileStore::update({ m_path, &SessionStore::problem },
            [&](const FileStore::Current& current) -> std::optional<QByteArray> {
                QList<Session> sessions;
                if (current.ok())
                    sessions = decode(current.bytes).value_or(QList<Session>());
                changed = change(sessions);
                return changed ? std::optional<QByteArray>(encode(sessions)) : std::nullopt;
            });
    } catch (const FileStore::UnreadableFile& failure) {
        throw MessageFailure(u"%1 est illisible (%2)"_s.arg(failure.fileName(), failure.reason()));
    }
    return changed;
}

QString SessionStore::appendFailureText(const Failure& failure)
{
    return u"Session non enregistrée : "_s + failure.description();
}
