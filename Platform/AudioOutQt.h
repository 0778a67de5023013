#pragma once

#include "Platform/AudioOut.h"

#include <QTimer>

#include <deque>
#include <memory>

class QAudioSink;

// The default output through QtMultimedia, pulling from a queue of float samples. A buffer
// counts as played once the sink has processed its last sample.
class AudioOutQt final : public AudioOut {
public:
    AudioOutQt();
    ~AudioOutQt() override;
    AudioOutQt(const AudioOutQt&) = delete;
    AudioOutQt& operator=(const AudioOutQt&) = delete;

    std::optional<QString> start(int sampleRate) override;
    bool isRunning() const override;
    void schedule(const QList<float>& samples, std::function<void()> played) override;
    void stopPlayer() override;
    void stop() override;
    void release() override;

private:
    class Feed;
    struct Pending {
        qint64 endByte;
        std::function<void()> played;
    };
    void report();

    std::unique_ptr<Feed> m_feed;
    std::unique_ptr<QAudioSink> m_sink;
    int m_rate = 0;
    // Bytes handed to the feed since the sink started, the dropped ones included.
    qint64 m_written = 0;
    std::deque<Pending> m_pending;
    QTimer m_poll;
};
