#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Sound out on the default output: mono 32-bit float samples, played in the order given.
class AudioOut {
public:
    virtual ~AudioOut() = default;

    // Opens the output at the rate, or resumes it; the reason, in French, when it cannot.
    virtual std::optional<QString> start(int sampleRate) = 0;
    virtual bool isRunning() const = 0;
    // Queues samples after those already queued; played runs on the GUI thread once they have
    // been played back. Needs a running output.
    virtual void schedule(const QList<float>& samples, std::function<void()> played) = 0;
    // Drops everything queued at once; the reports of dropped samples never come.
    virtual void stopPlayer() = 0;
    // Stops the output, keeping it ready for start().
    virtual void stop() = 0;
    // Closes the output and frees the device.
    virtual void release() = 0;
};
