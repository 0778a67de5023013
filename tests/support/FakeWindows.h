#pragma once

#include "Platform/Windows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

// Windows set by the test. Activating one of them focuses it, unless the test made the window
// manager deaf; a window given a frame takes it, unless the test made it stuck; every request
// is recorded. A Wayland session is one where nothing is available.
class FakeWindows final : public Windows {
public:
    bool available() override { return m_available; }
    std::optional<FocusedWindow> focused() override
    {
        return m_available ? m_focused : std::nullopt;
    }
    bool activate(quint32 id) override
    {
        m_activated.append(id);
        if (!m_obeys)
            return m_answers;
        for (const FocusedWindow& window : std::as_const(m_windows))
            if (window.id == id)
                m_focused = window;
        return m_answers;
    }
    std::optional<QRect> frame(quint32 id) override
    {
        const auto found = m_frames.constFind(id);
        if (!m_available || found == m_frames.cend())
            return std::nullopt;
        return *found;
    }
    bool maximized(quint32 id) override { return m_available && m_maximized.contains(id); }
    bool unmaximize(quint32 id) override
    {
        m_requests.append(QStringLiteral("unmaximize %1").arg(id));
        if (!m_available || !m_answers)
            return false;
        if (!m_stuck)
            m_maximized.remove(id);
        return true;
    }
    bool setFrame(quint32 id, const QRect& frame) override
    {
        m_requests.append(QStringLiteral("frame %1").arg(id));
        m_placed.append({ id, frame });
        if (!m_available || !m_answers)
            return false;
        if (!m_stuck && m_frames.contains(id))
            m_frames.insert(id, frame);
        return true;
    }
    QList<ScreenArea> screens() override { return m_available ? m_screens : QList<ScreenArea> {}; }

    // The windows there are; the first one has the focus.
    void setWindows(QList<FocusedWindow> windows)
    {
        m_windows = std::move(windows);
        m_focused = m_windows.isEmpty() ? std::nullopt : std::optional(m_windows.first());
    }
    void focus(std::optional<FocusedWindow> window) { m_focused = std::move(window); }
    // A window manager that takes requests but never moves the focus.
    void setObeys(bool obeys) { m_obeys = obeys; }
    // Whether requests can be sent at all.
    void setAnswers(bool answers) { m_answers = answers; }
    // A session with no windows to read (Wayland).
    void setAvailable(bool available) { m_available = available; }
    // The window's outer frame; a window without one cannot be read.
    void setWindowFrame(quint32 id, std::optional<QRect> frame)
    {
        if (frame)
            m_frames.insert(id, *frame);
        else
            m_frames.remove(id);
    }
    void setMaximized(quint32 id, bool maximized)
    {
        if (maximized)
            m_maximized.insert(id);
        else
            m_maximized.remove(id);
    }
    // Windows that take requests and stay where they are.
    void setStuck(bool stuck) { m_stuck = stuck; }
    void setScreens(QList<ScreenArea> screens) { m_screens = std::move(screens); }
    const QList<quint32>& activated() const { return m_activated; }
    // "unmaximize <id>" and "frame <id>", oldest first.
    const QStringList& requests() const { return m_requests; }
    // The frames asked for, oldest first.
    const QList<QPair<quint32, QRect>>& placed() const { return m_placed; }

private:
    QList<FocusedWindow> m_windows;
    std::optional<FocusedWindow> m_focused;
    QList<quint32> m_activated;
    QHash<quint32, QRect> m_frames;
    QList<QPair<quint32, QRect>> m_placed;
    QList<ScreenArea> m_screens;
    QSet<quint32> m_maximized;
    QStringList m_requests;
    bool m_obeys = true;
    bool m_answers = true;
    bool m_available = true;
    bool m_stuck = false;
};
