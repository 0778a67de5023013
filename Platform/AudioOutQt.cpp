/*
 * Plays queued float samples by letting a QAudioSink pull bytes from Feed. schedule() appends to
 * the feed and notes the byte total at which that buffer ends; report(), run by a timer and by the
 * sink's state changes, compares those totals with what has been played and calls the callbacks
 * that are due. m_written, m_pending and the feed's read total count on one scale and must stay in
 * step.
 */
#include "Platform/AudioOutQt.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>

#include <cstring>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcAudioOut, "fr.vun.tavio.audio")

// What the sink reads: the queued samples' bytes, then nothing until more come.
class AudioOutQt::Feed final : public QIODevice {
public:
    Feed() { open(QIODevice::ReadOnly); }
    void add(const QByteArray& bytes)
    {
        m_data += bytes;
        Q_EMIT readyRead();
    }
    void drop() { m_data.clear(); }
    qint64 readTotal() const { return m_read; }
    qint64 bytesAvailable() const override { return m_data.size() + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 size = std::min<qint64>(maxSize, m_data.size());
        std::memcpy(data, m_data.constData(), size_t(size));
        m_data.remove(0, size);
        m_read += size;
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

AudioOutQt::AudioOutQt()
{
    m_poll.setInterval(20);
    QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { report(); });
}

AudioOutQt::~AudioOutQt()
{
    release();
}

std::optional<QString> AudioOutQt::start(int sampleRate)
{
    // The same rate keeps the sink and its queue, so a suspended output carries on where it was;
    // another rate discards both through release().
    if (m_sink && m_rate == sampleRate) {
        if (m_sink->state() == QAudio::SuspendedState)
            m_sink->resume();
        m_poll.start();
        return std::nullopt;
    }
    release();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return u"Aucune sortie audio trouvée."_s;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    m_feed = std::make_unique<Feed>();
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_rate = sampleRate;
    m_written = 0;
    QObject::connect(
        m_sink.get(), &QAudioSink::stateChanged, m_sink.get(), [this](QAudio::State) { report(); });
    m_sink->start(m_feed.get());
    if (m_sink->error() != QAudio::NoError) {
        qCWarning(lcAudioOut) << "output did not start:" << m_sink->error();
        release();
        return u"La sortie audio « %1 » n'a pas pu démarrer."_s.arg(device.description());
    }
    m_poll.start();
    return std::nullopt;
}

bool AudioOutQt::isRunning() const
{
    return m_sink
        && (m_sink->state() == QAudio::ActiveState || m_sink->state() == QAudio::IdleState);
}

void AudioOutQt::schedule(const QList<float>& samples, std::function<void()> played)
{
    if (!m_feed)
        return;
    const QByteArray bytes(reinterpret_cast<const char*>(samples.constData()),
        samples.size() * qsizetype(sizeof(float)));
    m_written += bytes.size();
    m_pending.push_back({ m_written, std::move(played) });
    m_feed->add(bytes);
}

void AudioOutQt::report()
{
    if (!m_sink)
        return;
    // What the sink has played, never past what it has read.
    const qint64 processed = m_sink->processedUSecs() * m_rate / 1000000 * qint64(sizeof(float));
    // For 500000 microseconds at 24000 Hz, processed is 12000 samples, or 48000 bytes.
    qint64 played = std::min(processed, m_feed->readTotal());
    // An idle sink has played out what it read, so the whole total counts even where the
    // microsecond arithmetic rounds down short of a buffer's end.
    if (m_sink->state() == QAudio::IdleState)
        played = m_feed->readTotal();
    while (!m_pending.empty() && m_pending.front().endByte <= played) {
        // The entry leaves the queue before the call, since the callback may schedule more, clear
        // the queue or release the sink.
        auto done = std::move(m_pending.front().played);
        m_pending.pop_front();
        done();
        if (!m_sink)
            return;
    }
}

void AudioOutQt::stopPlayer()
{
    m_pending.clear();
    if (!m_feed)
        return;
    m_feed->drop();
    // With 4000 bytes written and 1000 read, 3000 are dropped: counting goes on from 1000, and a
    // next buffer of 400 bytes ends at 1400.
    m_written = m_feed->readTotal();
}

void AudioOutQt::stop()
{
    if (m_sink && m_sink->state() != QAudio::StoppedState)
        m_sink->suspend();
    m_poll.stop();
}

void AudioOutQt::release()
{
    m_poll.stop();
    m_pending.clear();
    if (m_sink) {
        // Disconnected first, so that stopping does not call report() on an output being taken
        // down. The sink then goes before the feed it reads from.
        m_sink->disconnect();
        m_sink->stop();
    }
    m_sink.reset();
    m_feed.reset();
}
