/*
 * Registers the key with callbacks that only post work to m_context, and gives the key back on
 * destruction; destroying m_context drops whatever is still queued.
 */
#include "Tavio/Support/HotKey.h"

#include "Platform/HotKeys.h"

#include <QMetaObject>

HotKey::HotKey(HotKeys& keys, quint32 keyCode, quint32 modifiers, quint32 id,
    std::function<void()> action, std::function<void()> release)
    : m_keys(keys)
    , m_id(id)
    , m_action(std::move(action))
    , m_release(std::move(release))
{
    m_status = m_keys.registerKey(
        m_id, keyCode, modifiers, [this] { queue(m_action); },
        m_release ? HotKeys::Callback([this] { queue(m_release); }) : HotKeys::Callback());
}

HotKey::~HotKey()
{
    // A refused key has no registration to give back.
    if (registered())
        m_keys.unregisterKey(m_id);
}

void HotKey::queue(const std::function<void()>& work)
{
    if (!work)
        return;
    QMetaObject::invokeMethod(&m_context, work, Qt::QueuedConnection);
}
