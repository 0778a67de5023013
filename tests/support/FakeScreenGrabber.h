#pragma once

#include "Platform/ScreenGrabber.h"

#include <QList>

#include <optional>
#include <variant>

// Displays set by the test: each a picture, or the reason its capture fails. Counts the grabs.
class FakeScreenGrabber final : public ScreenGrabber {
public:
    using Display = std::variant<QImage, QString>; // a picture, or a failure's reason

    int displayCount() override
    {
        if (m_refused)
            throw ScreenGrabFailure(*m_refused);
        return int(m_displays.size());
    }
    QImage grab(int display) override
    {
        ++m_grabs;
        const Display& shown = m_displays.at(display);
        if (const auto* reason = std::get_if<QString>(&shown))
            throw ScreenGrabFailure(*reason);
        return std::get<QImage>(shown);
    }

    void setDisplays(QList<Display> displays) { m_displays = std::move(displays); }
    // The screens cannot be looked at at all, for that reason.
    void refuse(std::optional<QString> reason) { m_refused = std::move(reason); }
    int grabs() const { return m_grabs; }

private:
    QList<Display> m_displays;
    std::optional<QString> m_refused;
    int m_grabs = 0;
};
