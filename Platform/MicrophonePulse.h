#pragma once

#include "Platform/Microphone.h"

// The sound server's view (PulseAudio, or PipeWire's PulseAudio service): the default source,
// when it is not the monitor of an output, is running. Asked afresh at each call, on the calling
// thread, within a short deadline.
class MicrophonePulse final : public Microphone {
public:
    // How long one question may take before it reads as idle, in milliseconds.
    static constexpr int deadlineMs = 250;

    bool inUse() override;
};
