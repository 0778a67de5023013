#pragma once

#include <QDateTime>

#include <optional>

// Remembers a successful owner authentication for a while, so that codes can be shown or
// copied again without a new prompt. A value: it changes only through the variable holding it.
class CodesGate {
public:
    // A closed gate. Without a window, an opened gate stays open until lock().
    explicit CodesGate(std::optional<double> window = std::nullopt)
        : m_window(window)
    {
    }

    std::optional<double> window() const { return m_window; }
    bool isOpen(const QDateTime& at) const;
    // A success opens the gate from that moment; a failure changes nothing.
    void authenticated(bool success, const QDateTime& at);
    void lock() { m_openedAt.reset(); }

    bool operator==(const CodesGate&) const = default;

private:
    std::optional<double> m_window; // seconds
    std::optional<QDateTime> m_openedAt;
};
