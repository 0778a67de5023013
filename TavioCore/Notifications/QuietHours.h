#pragma once

class Defaults;

// The nightly quiet window, in whole hours of the day; it may wrap midnight (22 to 7 is the
// night from 22:00 to 06:59).
struct QuietHours {
    static constexpr int defaultStart = 22;
    static constexpr int defaultEnd = 7;

    int start = defaultStart; // first quiet hour, 0…23
    int end = defaultEnd; // first hour that is no longer quiet, 0…23

    // Whether an hour of the day (0…23) is quiet. start == end is an empty window.
    bool contains(int hour) const;

    // The window stored under "quiet.start" and "quiet.end"; each key falls back to its own
    // default when absent, not an integer, or outside 0…23.
    static QuietHours from(const Defaults& defaults);

    friend bool operator==(const QuietHours&, const QuietHours&) = default;
};
