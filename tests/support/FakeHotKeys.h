#pragma once

#include "Platform/HotKeys.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <map>

// Hot keys the test presses: records what was registered and let go, in order, refuses the
// combinations it was told to, and fires a combination's callbacks as the display server would.
class FakeHotKeys final : public HotKeys {
public:
    struct Key {
        quint32 keyCode = 0;
        quint32 modifiers = 0;
        Callback pressed;
        Callback released;
    };

    int registerKey(quint32 id, quint32 keyCode, quint32 modifiers, Callback pressed,
        Callback released) override
    {
        unregisterKey(id);
        log.append(QStringLiteral("register %1 %2|%3").arg(id).arg(keyCode).arg(modifiers));
        for (const auto& [combination, status] : refusals) {
            if (combination == qMakePair(keyCode, modifiers))
                return status;
        }
        keys[id] = { keyCode, modifiers, std::move(pressed), std::move(released) };
        return registered;
    }
    void unregisterKey(quint32 id) override
    {
        if (keys.erase(id))
            log.append(QStringLiteral("unregister %1").arg(id));
    }

    // Refuses the combination from now on with the status.
    void refuse(quint32 keyCode, quint32 modifiers, int status = taken)
    {
        refusals.append({ qMakePair(keyCode, modifiers), status });
    }
    // The combination goes down, then up: false when nothing holds it.
    bool press(quint32 keyCode, quint32 modifiers) { return fire(keyCode, modifiers, true); }
    bool release(quint32 keyCode, quint32 modifiers) { return fire(keyCode, modifiers, false); }
    // The id's registered combination; a default Key when the id holds none.
    Key key(quint32 id) const
    {
        const auto found = keys.find(id);
        return found == keys.end() ? Key {} : found->second;
    }
    bool holds(quint32 id) const { return keys.count(id) != 0; }

    // "register <id> <keyCode>|<modifiers>" and "unregister <id>", oldest first.
    QStringList log;
    std::map<quint32, Key> keys;
    QList<QPair<QPair<quint32, quint32>, int>> refusals;

private:
    bool fire(quint32 keyCode, quint32 modifiers, bool down)
    {
        for (const auto& [id, key] : keys) {
            if (key.keyCode != keyCode || key.modifiers != modifiers)
                continue;
            // A copy: the callback may let go of its key.
            const Callback callback = down ? key.pressed : key.released;
            if (callback)
                callback();
            return true;
        }
        return false;
    }
};
