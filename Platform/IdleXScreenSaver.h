#pragma once

#include "Platform/Idle.h"

struct xcb_connection_t;

// Idle time from the X server's MIT-SCREEN-SAVER extension, on its own connection to $DISPLAY,
// so it works whatever Qt's platform is. Without an X server or the extension it tells nothing.
class IdleXScreenSaver final : public Idle {
public:
    IdleXScreenSaver();
    ~IdleXScreenSaver() override;
    IdleXScreenSaver(const IdleXScreenSaver&) = delete;
    IdleXScreenSaver& operator=(const IdleXScreenSaver&) = delete;

    std::optional<double> secondsSinceLastInput() override;

private:
    bool connect();

    xcb_connection_t* m_connection = nullptr;
    unsigned m_root = 0;
};
