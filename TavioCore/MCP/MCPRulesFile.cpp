#include "MCP/MCPRulesFile.h"

#include "Base/FileStore.h"

#include <QFile>

#include <sys/stat.h>

#include <ctime>

namespace {

constexpr qint64 settleNs = 1'000'000'000;

qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

MCPRulesFile::MCPRulesFile(QString path)
    : m_path(std::move(path))
    , m_nativePath(QFile::encodeName(m_path))
{
}

MCPRulesFile::Stamp MCPRulesFile::stamp() const
{
    struct stat status { };
    if (::stat(m_nativePath.constData(), &status) != 0)
        return {};
    return { true, quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
        nanoseconds(status.st_mtim), nanoseconds(status.st_ctim) };
}

MCPRulesFile::State MCPRulesFile::current() const
{
    const Stamp now = stamp();
    const QMutexLocker locker(&m_lock);
    if (m_settled && m_stamp == now)
        return m_state;

    const FileStore::Read read = FileStore::read(m_path);
    if (!read.ok()) {
        m_state = { MCPRules::standard(), std::nullopt };
    } else {
        QString why;
        if (auto rules = MCPRules::decode(read.bytes, why))
            m_state = { std::move(*rules), std::nullopt };
        else
            m_state = { MCPRules {}, why };
    }
    m_stamp = now;
    timespec wall {};
    clock_gettime(CLOCK_REALTIME, &wall);
    m_settled
        = !now.exists || nanoseconds(wall) - std::max(now.modifiedNs, now.changedNs) > settleNs;
    return m_state;
}
