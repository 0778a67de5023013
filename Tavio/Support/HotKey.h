#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>

class HotKeys;

// One global hot key, registered for as long as the object lives. Its actions never run inside
// the key handler: each is queued on the GUI thread's event loop, so a press and its release run
// in order once the handler has returned, and none runs after the object is gone.
class HotKey {
public:
    // Ids of the application's hot keys; 10 to 25 are the window-placement keys'.
    static constexpr quint32 launcherID = 1;
    static constexpr quint32 voiceID = 2;
    static constexpr quint32 clipboardID = 3;

    // Registers at once. The hot keys must outlive this object; ids are unique among the live
    // ones.
    HotKey(HotKeys& keys, quint32 keyCode, quint32 modifiers, quint32 id,
        std::function<void()> action, std::function<void()> release = {});
    ~HotKey();
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

    // Whether the registration succeeded (status 0).
    bool registered() const { return m_status == 0; }
    // The registration's status: 0, or why the key was refused (HotKeys' statuses).
    int status() const { return m_status; }
    quint32 id() const { return m_id; }

private:
    void queue(const std::function<void()>& work);

    HotKeys& m_keys;
    quint32 m_id;
    std::function<void()> m_action;
    std::function<void()> m_release;
    // What the queued actions are posted to: they go with it.
    QObject m_context;
    int m_status = 0;
};
