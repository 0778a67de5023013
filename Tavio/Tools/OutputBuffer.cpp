#include "Tavio/Tools/OutputBuffer.h"

#include <QMutexLocker>

bool OutputBuffer::append(const QByteArray& bytes)
{
    QMutexLocker locker(&m_lock);
    m_data.append(bytes);
    if (m_data.size() > limit)
        m_data.remove(0, m_data.size() - kept);
    const bool wasPending = m_pending;
    m_pending = true;
    return !wasPending;
}

QString OutputBuffer::takeText()
{
    QMutexLocker locker(&m_lock);
    m_pending = false;
    return decodeLocked();
}

QString OutputBuffer::text() const
{
    QMutexLocker locker(&m_lock);
    return decodeLocked();
}

qsizetype OutputBuffer::size() const
{
    QMutexLocker locker(&m_lock);
    return m_data.size();
}

QString OutputBuffer::decodeLocked() const
{
    // A character cut by the trim leaves up to three continuation bytes: one U+FFFD for them.
    qsizetype start = 0;
    while (start < 3 && start < m_data.size() && (uchar(m_data.at(start)) & 0xC0) == 0x80)
        ++start;
    const QString rest = QString::fromUtf8(QByteArrayView(m_data).sliced(start));
    return start > 0 ? QChar(QChar::ReplacementCharacter) + rest : rest;
}
