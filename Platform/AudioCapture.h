#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The microphone: signed 16-bit little-endian PCM from the default input.
class AudioCapture {
public:
    struct Format {
        int sampleRate = 0;
        int channels = 0;
        bool valid() const { return sampleRate > 0 && channels > 0; }
    };
    using Sink = std::function<void(const QByteArray& pcm)>;

    virtual ~AudioCapture() = default;

    // The format a capture would record in; empty (rate and channels 0) without an input device.
    virtual Format inputFormat() = 0;
    // Starts recording, handing each chunk to the sink on the GUI thread; the reason it could
    // not start, in French, otherwise. A running capture is stopped first.
    virtual std::optional<QString> start(const Sink& sink) = 0;
    // Stops recording; nothing more reaches the sink. Nothing when none runs.
    virtual void stop() = 0;
};
