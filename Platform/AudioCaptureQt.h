#pragma once

#include "Platform/AudioCapture.h"

#include <memory>

class QAudioSource;

// The default input through QtMultimedia: 16 kHz mono when the device offers it, else its own
// rate and channels, always as 16-bit samples.
class AudioCaptureQt final : public AudioCapture {
public:
    AudioCaptureQt();
    ~AudioCaptureQt() override;
    AudioCaptureQt(const AudioCaptureQt&) = delete;
    AudioCaptureQt& operator=(const AudioCaptureQt&) = delete;

    Format inputFormat() override;
    std::optional<QString> start(const Sink& sink) override;
    void stop() override;

private:
    std::unique_ptr<QAudioSource> m_source;
};
