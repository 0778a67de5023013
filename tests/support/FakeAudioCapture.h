#pragma once

#include "Platform/AudioCapture.h"

// A microphone the test speaks into with feed(); it can be absent or refuse to start.
class FakeAudioCapture final : public AudioCapture {
public:
    Format format { 16000, 1 };
    // What start() answers: nullopt starts.
    std::optional<QString> failure;
    int starts = 0;
    int stops = 0;

    Format inputFormat() override { return format; }
    std::optional<QString> start(const Sink& sink) override
    {
        if (failure)
            return failure;
        ++starts;
        m_sink = sink;
        return std::nullopt;
    }
    void stop() override
    {
        if (m_sink)
            ++stops;
        m_sink = nullptr;
    }

    bool running() const { return bool(m_sink); }
    void feed(const QByteArray& pcm)
    {
        if (m_sink)
            m_sink(pcm);
    }

private:
    Sink m_sink;
};
