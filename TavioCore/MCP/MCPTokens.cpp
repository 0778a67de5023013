#include "MCP/MCPTokens.h"

#include <algorithm>

namespace {

// Time depends only on the stored token's length, never on where the first difference lies.
bool sameBytes(const QByteArray& stored, const QByteArray& given)
{
    unsigned char difference = stored.size() == given.size() ? 0 : 1;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const char other = i < given.size() ? given[i] : 0;
        difference |= static_cast<unsigned char>(stored[i] ^ other);
    }
    return difference == 0;
}

} // namespace

MCPTokens::MCPTokens(const QList<Pair>& pairs)
{
    replace(pairs);
}

void MCPTokens::replace(const QList<Pair>& pairs)
{
    QList<Entry> entries;
    for (const Pair& pair : pairs) {
        const QByteArray token = pair.first.toUtf8();
        if (token.isEmpty())
            continue;
        const bool taken = std::any_of(entries.cbegin(), entries.cend(),
            [&](const Entry& entry) { return entry.token == token; });
        if (!taken)
            entries.append({ token, pair.second });
    }
    const QMutexLocker locker(&m_lock);
    m_entries = std::move(entries);
}

std::optional<QString> MCPTokens::client(const QString& token) const
{
    const QByteArray given = token.toUtf8();
    const QMutexLocker locker(&m_lock);
    std::optional<QString> found;
    for (const Entry& entry : m_entries) {
        const bool match = sameBytes(entry.token, given);
        if (match && !found)
            found = entry.client;
    }
    return found;
}

qsizetype MCPTokens::count() const
{
    const QMutexLocker locker(&m_lock);
    return m_entries.size();
}
