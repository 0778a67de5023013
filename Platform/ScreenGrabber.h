#pragma once

#include "Base/Failure.h"

#include <QImage>

// Why the screens could not be looked at; the French description completes "Impossible de
// regarder l’écran : …".
class ScreenGrabFailure : public Failure {
public:
    explicit ScreenGrabFailure(QString reason)
        : m_reason(std::move(reason))
    {
    }
    QString description() const override { return m_reason; }

private:
    QString m_reason;
};

// Still pictures of the displays, kept in memory: nothing is written to disk.
class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;

    // How many displays there are, in the desktop's order. Throws ScreenGrabFailure when the
    // screens cannot be looked at in this session.
    virtual int displayCount() = 0;
    // The picture of one display, at its full resolution. Throws ScreenGrabFailure.
    virtual QImage grab(int display) = 0;
};
