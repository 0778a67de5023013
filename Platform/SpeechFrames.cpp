#include "Platform/SpeechFrames.h"

#include <QCborValue>
#include <QtEndian>

namespace SpeechFrames {

QByteArray encode(const QCborMap& message)
{
    const QByteArray body = message.toCborValue().toCbor();
    QByteArray frame(4, '\0');
    qToBigEndian(quint32(body.size()), frame.data());
    return frame + body;
}

void Reader::append(const QByteArray& bytes)
{
    if (m_failed)
        return;
    // What was read already goes before the buffer grows again.
    if (m_at > 0) {
        m_buffer.remove(0, m_at);
        m_at = 0;
    }
    m_buffer.append(bytes);
}

std::optional<QCborMap> Reader::next()
{
    if (m_failed || m_buffer.size() - m_at < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_at);
    if (length > quint32(maxFrame)) {
        m_failed = true;
        return std::nullopt;
    }
    if (m_buffer.size() - m_at - 4 < qsizetype(length))
        return std::nullopt;
    QCborParserError error;
    const QCborValue value
        = QCborValue::fromCbor(m_buffer.mid(m_at + 4, qsizetype(length)), &error);
    m_at += 4 + qsizetype(length);
    if (error.error != QCborError::NoError || !value.isMap()) {
        m_failed = true;
        return std::nullopt;
    }
    return value.toMap();
}

} // namespace SpeechFrames
