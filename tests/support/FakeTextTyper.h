#pragma once

#include "Platform/TextTyper.h"

#include <QStringList>

#include <functional>

// Records what it was asked to type, and which window had the focus then.
class FakeTextTyper final : public TextTyper {
public:
    bool available() override { return m_available; }
    bool type(const QString& text) override
    {
        if (!m_available)
            return false;
        m_typed.append(text);
        if (m_onType)
            m_onType(text);
        return true;
    }

    void setAvailable(bool available) { m_available = available; }
    // Runs at each typing, for a test that looks at the desktop at that moment.
    void onType(std::function<void(const QString&)> look) { m_onType = std::move(look); }
    const QStringList& typed() const { return m_typed; }

private:
    bool m_available = true;
    QStringList m_typed;
    std::function<void(const QString&)> m_onType;
};
