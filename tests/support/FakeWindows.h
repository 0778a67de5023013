#pragma once

#include "Platform/Windows.h"

#include <QList>

// Windows set by the test. Activating one of them focuses it, unless the test made the window
// manager deaf; every request is recorded.
class FakeWindows final : public Windows {
public:
    std::optional<FocusedWindow> focused() override { return m_focused; }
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
    const QList<quint32>& activated() const { return m_activated; }

private:
    QList<FocusedWindow> m_windows;
    std::optional<FocusedWindow> m_focused;
    QList<quint32> m_activated;
    bool m_obeys = true;
    bool m_answers = true;
};
