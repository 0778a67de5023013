#pragma once

#include <QByteArray>
#include <QCborMap>

#include <optional>

// The frames between the application and its speech helper process: each a CBOR map behind its
// length, four bytes in network order. Calls carry "id", "call" ("load", "speak"), "folder",
// "text" and "speed"; answers carry "id", "ok", then "value" or "error"; the helper's own news
// carries "event" ("ended": the page's process ended).
namespace SpeechFrames {

// Past this a frame is refused: the largest answer, a long text's samples, is well under it.
constexpr qsizetype maxFrame = 64 * 1024 * 1024;

QByteArray encode(const QCborMap& message);

// Cuts a byte stream into messages. A frame too long, or one that is not a CBOR map, stops it
// for good.
class Reader {
public:
    void append(const QByteArray& bytes);
    // The next whole message, if one has arrived.
    std::optional<QCborMap> next();
    bool failed() const { return m_failed; }

private:
    QByteArray m_buffer;
    qsizetype m_at = 0;
    bool m_failed = false;
};

} // namespace SpeechFrames
