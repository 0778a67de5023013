#include "Platform/ReplyLines.h"

#include <QNetworkReply>

#include <coroutine>

namespace {

// Resumes its coroutine once, at the first readyRead or finished of the reply.
struct ProgressAwaiter {
    QNetworkReply& reply;
    QObject& context;

    bool await_ready() const { return reply.bytesAvailable() > 0 || reply.isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        const auto resume = [reply = &reply, context = &context, handle] {
            // Only the first signal counts: the connections go before the coroutine goes on.
            QObject::disconnect(reply, nullptr, context, nullptr);
            handle.resume();
        };
        QObject::connect(&reply, &QNetworkReply::readyRead, &context, resume);
        QObject::connect(&reply, &QNetworkReply::finished, &context, resume);
    }
    void await_resume() const { }
};

} // namespace

ReplyLines::ReplyLines(QNetworkReply& reply)
    : m_reply(reply)
    , m_waiting(std::make_unique<QObject>())
{
}

ReplyLines::~ReplyLines() = default;

QCoro::Task<> ReplyLines::progress()
{
    ProgressAwaiter waiter { m_reply, *m_waiting };
    co_await waiter;
}

std::optional<QByteArray> ReplyLines::takeLine()
{
    const qsizetype newline = m_buffer.indexOf('\n', m_scanned);
    if (newline < 0) {
        m_scanned = m_buffer.size();
        return std::nullopt;
    }
    qsizetype end = newline;
    if (end > m_start && m_buffer.at(end - 1) == '\r')
        --end;
    QByteArray line = m_buffer.mid(m_start, end - m_start);
    m_start = m_scanned = newline + 1;
    // Lines are handed out from a read position; the bytes before it go only now and then, so
    // that a large chunk of short lines is not moved once per line.
    if (m_start >= m_buffer.size()) {
        m_buffer.clear();
        m_start = m_scanned = 0;
    } else if (m_start > 64 * 1024 && m_start > m_buffer.size() / 2) {
        m_buffer.remove(0, m_start);
        m_scanned -= m_start;
        m_start = 0;
    }
    return line;
}

QCoro::Task<std::optional<QByteArray>> ReplyLines::next()
{
    for (;;) {
        if (std::optional<QByteArray> line = takeLine())
            co_return line;
        if (m_reply.bytesAvailable() > 0) {
            m_buffer += m_reply.readAll();
            continue;
        }
        if (m_reply.isFinished()) {
            if (m_ended || m_start >= m_buffer.size()) {
                m_ended = true;
                co_return std::nullopt;
            }
            m_ended = true;
            QByteArray last = m_buffer.mid(m_start);
            m_buffer.clear();
            m_start = m_scanned = 0;
            if (last.endsWith('\r'))
                last.chop(1);
            co_return last;
        }
        QCoro::Task<> waiting = progress();
        co_await waiting;
    }
}
