#pragma once

// Whether the microphone is being recorded from, by any program: a call, a dictation or a
// recording counts alike.
class Microphone {
public:
    virtual ~Microphone() = default;
    // True while the default input runs; no sound server, no input or an error reads as idle.
    virtual bool inUse() = 0;
};
