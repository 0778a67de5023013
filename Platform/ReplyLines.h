#pragma once

#include <QByteArray>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QNetworkReply;

// Reads a network reply line by line while it arrives, as its readyRead signals come: a line may
// span several chunks, and a chunk may hold several lines. One reader per reply, which must
// outlive it; one next() at a time.
class ReplyLines {
public:
    explicit ReplyLines(QNetworkReply& reply);
    ~ReplyLines();
    ReplyLines(const ReplyLines&) = delete;
    ReplyLines& operator=(const ReplyLines&) = delete;

    // The next line without its "\n" (or "\r\n"), once it is whole; the last piece of the body
    // when it does not end with a newline; nothing once the reply has finished and every line
    // was handed out. The reply's status and error tell how it ended.
    QCoro::Task<std::optional<QByteArray>> next();

private:
    // Waits until the reply has more bytes or has finished.
    QCoro::Task<> progress();
    std::optional<QByteArray> takeLine();

    QNetworkReply& m_reply;
    QByteArray m_buffer;
    qsizetype m_start = 0; // where the next line begins in m_buffer
    qsizetype m_scanned = 0; // up to here m_buffer holds no newline after m_start
    bool m_ended = false;
    // The context of a wait's connections, so that they go when the reader goes.
    std::unique_ptr<QObject> m_waiting;
};
