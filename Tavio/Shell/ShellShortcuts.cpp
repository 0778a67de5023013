/*
 * Registers the three slots' shortcuts as hot keys and reports those the system refuses.
 * registerShortcuts is the one way in: it drops the old keys, makes the new ones from the
 * settings, then sends the refusals to the status, the log and, on request, the user. The
 * recorder's notifications drive suspend and a later registration, so a key is never held while
 * suspended.
 */
#include "Tavio/Shell/ShellShortcuts.h"

#include "Base/InternalNotifications.h"
#include "Tavio/Settings/ShortcutSlot.h"
#include "Tavio/Settings/ShortcutStatus.h"
#include "Tavio/Support/HotKey.h"
#include "Tavio/Support/Informer.h"

#include <QLoggingCategory>
#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcShortcuts, "fr.vun.tavio.shortcuts", QtInfoMsg)

ShellShortcuts::ShellShortcuts(HotKeys& keys, Defaults& defaults,
    InternalNotifications& notifications, ShortcutStatus& status, Informer& informer,
    ShortcutActions actions, QObject* parent)
    : QObject(parent)
    , m_keys(keys)
    , m_defaults(defaults)
    , m_status(status)
    , m_informer(&informer)
    , m_actions(std::move(actions))
{
    connect(&notifications, &InternalNotifications::tavioShortcutsSuspend, this,
        &ShellShortcuts::suspend);
    // A change made in the settings registers without announcing: refusals still reach the status
    // and the log.
    connect(&notifications, &InternalNotifications::tavioShortcutsChanged, this,
        [this] { registerShortcuts(false); });
}

ShellShortcuts::~ShellShortcuts() = default;

void ShellShortcuts::registerShortcuts(bool announce)
{
    // The old keys go before any new one is grabbed: a combination kept is grabbed again.
    suspend();

    // Gives back a key even when its registration was refused, so the three members are non-null
    // afterwards and the loop below can ask each one.
    const auto make = [this](ShortcutSlot slot, quint32 id, std::function<void()> action,
                          std::function<void()> release = {}) {
        const Shortcut shortcut = current(slot, m_defaults);
        auto key = std::make_unique<HotKey>(m_keys, shortcut.keyCode, shortcut.modifiers, id,
            std::move(action), std::move(release));
        if (!key->registered())
            qCDebug(lcShortcuts).noquote()
                << u"Tavio: shortcut unavailable (%1), another app may use it"_s.arg(key->status());
        return key;
    };
    // The actions are copied into the keys, not moved: m_actions must stay whole for the next
    // registration.
    m_launcherKey = make(ShortcutSlot::launcher, HotKey::launcherID, m_actions.launcher);
    m_voiceKey
        = make(ShortcutSlot::voice, HotKey::voiceID, m_actions.voicePress, m_actions.voiceRelease);
    m_clipKey = make(ShortcutSlot::clipboard, HotKey::clipboardID, m_actions.clipboard);

    QSet<ShortcutSlot> refused;
    QStringList names;
    const std::pair<ShortcutSlot, const HotKey*> keys[] = {
        { ShortcutSlot::launcher, m_launcherKey.get() },
        { ShortcutSlot::voice, m_voiceKey.get() },
        { ShortcutSlot::clipboard, m_clipKey.get() },
    };
    for (const auto& [slot, key] : keys) {
        if (key->registered())
            continue;
        refused.insert(slot);
        names.append(current(slot, m_defaults).display());
    }
    // Set even when empty, which clears the refusals of an earlier registration.
    m_status.setRefused(refused);
    // One line for the keys refused, and none again while the same ones stay refused.
    if (!names.isEmpty() && names != m_toldRefused)
        qCInfo(lcShortcuts).noquote()
            << (names.size() == 1 ? u"Tavio: raccourci pris par une autre application : "_s
                                  : u"Tavio: raccourcis pris par une autre application : "_s)
                + names.join(u", "_s);
    // Kept even when empty: a key refused, then granted, then refused again is logged both times.
    m_toldRefused = names;

    // Does not look at m_toldRefused, so an announced registration tells the user even when the
    // log line was skipped.
    if (announce && !refused.isEmpty() && m_informer)
        m_informer->inform(u"Raccourci pris : "_s + names.join(u", "_s),
            u"Une autre app l'utilise. Change-le dans Réglages › Général."_s, true);
}

void ShellShortcuts::suspend()
{
    m_launcherKey.reset();
    m_voiceKey.reset();
    m_clipKey.reset();
}
