#pragma once

struct xcb_connection_t;

// A connection of our own to $DISPLAY and its default screen, made on first use and made again
// after it broke, so that a backend works whatever Qt's platform is.
class XcbDisplay {
public:
    XcbDisplay() = default;
    ~XcbDisplay();
    XcbDisplay(const XcbDisplay&) = delete;
    XcbDisplay& operator=(const XcbDisplay&) = delete;

    // Whether a working connection is there, connecting first when needed; `fresh` tells that
    // it was just made (a caller then looks up its atoms again).
    bool ensure(bool* fresh = nullptr);
    xcb_connection_t* connection() const { return m_connection; }
    unsigned root() const { return m_root; }

private:
    void drop();

    xcb_connection_t* m_connection = nullptr;
    unsigned m_root = 0;
};
