// Feeds arbitrary bytes to the decoders of "sessions.json": the whole file, and each session.
#include "Base/Json.h"
#include "Fuzz.h"
#include "Time/SessionStore.h"

#include <QJsonArray>
#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    const auto problem = SessionStore::problem(bytes);
    Fuzz::check(!problem || !problem->isEmpty(), "a refused file says why");

    // Every session that reads is written so that it reads back, and writes the same again.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    QList<Session> sessions;
    for (const QJsonValue& value : document.array())
        if (auto session = Session::fromJson(value))
            sessions.append(std::move(*session));
    const QByteArray written = SessionStore::encode(sessions);
    Fuzz::check(!SessionStore::problem(written), "written sessions read back");
    QList<Session> again;
    for (const QJsonValue& value : QJsonDocument::fromJson(written).array()) {
        auto session = Session::fromJson(value);
        Fuzz::check(session.has_value(), "each written session reads back");
        again.append(std::move(*session));
    }
    Fuzz::check(SessionStore::encode(again) == written, "sessions read back write the same bytes");
    return 0;
}
