/*
 * Records the default microphone and hands its bytes to a callback as they arrive. start() ends an
 * earlier capture, picks its format with formatFor(), as inputFormat() does, and connects the
 * input's readyRead to the sink; stop() destroys the source and, with it, that connection.
 */
#include "Platform/AudioCaptureQt.h"

#include "Platform/CaptureLog.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>

using namespace Qt::StringLiterals;

namespace {

QAudioFormat formatFor(const QAudioDevice& device)
{
    QAudioFormat wanted;
    wanted.setSampleRate(16000);
    wanted.setChannelCount(1);
    wanted.setSampleFormat(QAudioFormat::Int16);
    if (device.isFormatSupported(wanted))
        return wanted;
    // Only the sample format is forced here: a device that prefers 48 kHz stereo floats is asked
    // for 48 kHz stereo Int16.
    QAudioFormat own = device.preferredFormat();
    own.setSampleFormat(QAudioFormat::Int16);
    return own;
}

} // namespace

AudioCaptureQt::AudioCaptureQt() = default;

AudioCaptureQt::~AudioCaptureQt()
{
    stop();
}

AudioCapture::Format AudioCaptureQt::inputFormat()
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return {};
    const QAudioFormat format = formatFor(device);
    return { format.sampleRate(), format.channelCount() };
}

std::optional<QString> AudioCaptureQt::start(const Sink& sink)
{
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return u"Aucun micro trouvé."_s;
    m_source = std::make_unique<QAudioSource>(device, formatFor(device));
    QIODevice* input = m_source->start();
    if (!input || m_source->error() != QAudio::NoError) {
        qCWarning(lcCapture) << "input did not start:" << m_source->error();
        m_source.reset();
        return u"Le micro « %1 » n'a pas pu démarrer."_s.arg(device.description());
    }
    // The source is the context object, so resetting m_source also ends this connection, whose
    // lambda holds a raw pointer to the source's input.
    QObject::connect(input, &QIODevice::readyRead, m_source.get(), [input, sink] {
        const QByteArray pcm = input->readAll();
        if (!pcm.isEmpty())
            sink(pcm);
    });
    return std::nullopt;
}

void AudioCaptureQt::stop()
{
    if (!m_source)
        return;
    m_source->stop();
    m_source.reset();
}
