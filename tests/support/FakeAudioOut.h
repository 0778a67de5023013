#pragma once

#include "Platform/AudioOut.h"

#include <deque>

// A sound output that plays a buffer when the test says so.
class FakeAudioOut final : public AudioOut {
public:
    std::optional<QString> startFailure;
    bool running = false;
    bool open = false;
    int starts = 0;
    int releases = 0;
    int playerStops = 0;
    QList<float> played;

    std::optional<QString> start(int sampleRate) override
    {
        if (startFailure)
            return startFailure;
        rate = sampleRate;
        running = open = true;
        ++starts;
        return std::nullopt;
    }
    bool isRunning() const override { return running; }
    void schedule(const QList<float>& samples, std::function<void()> done) override
    {
        m_queued.push_back({ samples, std::move(done) });
    }
    void stopPlayer() override
    {
        m_queued.clear();
        ++playerStops;
    }
    void stop() override { running = false; }
    void release() override
    {
        m_queued.clear();
        running = open = false;
        ++releases;
    }

    int rate = 0;
    size_t queued() const { return m_queued.size(); }
    // Plays the oldest queued buffer to its end.
    void playOne()
    {
        auto buffer = std::move(m_queued.front());
        m_queued.pop_front();
        played += buffer.samples;
        buffer.done();
    }

private:
    struct Buffer {
        QList<float> samples;
        std::function<void()> done;
    };
    std::deque<Buffer> m_queued;
};
