#pragma once

#include <QString>

// Plays short sound files on the default output.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    // Plays the file from its start, restarting it when it still plays; false when the file
    // cannot be played. Never blocks.
    virtual bool play(const QString& path) = 0;
    // Whether the file can be loaded as a sound.
    virtual bool loads(const QString& path) = 0;
};
