#include "Tavio/Voice/Voice.h"

#include "Actions/SpeechChunker.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Platform/AudioOut.h"
#include "Platform/SpeechEngineHost.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Voice/SarmentaVoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <QCoroCore>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdlib>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcVoice, "fr.vun.tavio.voice", QtInfoMsg)

namespace {

const QString settingsBody = u"Vérifie le moteur de dictée dans Réglages › Voix."_s;

// The loudest sample of the first channel of 16-bit interleaved PCM, from 0 to 1.
float loudest(const QByteArray& pcm, int channels)
{
    const int stride = 2 * std::max(channels, 1);
    int top = 0;
    for (qsizetype at = 0; at + 1 < pcm.size(); at += stride) {
        const auto sample = qint16(quint16(quint8(pcm[at])) | quint16(quint8(pcm[at + 1])) << 8);
        top = std::max(top, std::abs(int(sample)));
    }
    return float(top) / 32768.0f;
}

} // namespace

Voice::Voice(VoiceServices services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_scheduler(services.clock)
{
    connect(&m_services.system, &SystemVoice::finished, this, [this] { spoke(); });
    connect(&m_services.system, &SystemVoice::voicesChanged, this, &Voice::voicesChanged);
}

Voice::~Voice()
{
    // Before the scheduler its delays are armed on.
    delete m_sarmenta;
    if (m_capturing)
        m_services.capture.stop();
}

void Voice::setAssistant(Assistant* assistant)
{
    m_assistant = assistant;
}

bool Voice::canAsk() const
{
    return m_services.recognizer.isConfigured();
}

bool Voice::requestAccess()
{
    if (!canAsk())
        return false;
    return m_services.capture.inputFormat().valid();
}

void Voice::startListening(Done done)
{
    if (m_listening || m_onDone)
        return;
    m_held = true;
    m_handsFree = false;
    m_keyDownAtMs = m_services.clock.elapsedMs();
    stopSpeaking();
    // The begin sequence runs once the caller has returned.
    m_scheduler.schedule(
        0, [this, done = std::move(done)] { QCoro::connect(begin(done), this, [] {}); });
}

void Voice::toggleHandsFree(Done done)
{
    if (m_listening) {
        finish();
        return;
    }
    startListening(std::move(done));
    m_held = false;
    m_handsFree = true;
}

void Voice::keyReleased()
{
    m_held = false;
    if (m_services.clock.elapsedMs() - m_keyDownAtMs < tapMs) {
        // A tap: the silence timer takes over from the transcript's next change.
        m_handsFree = true;
        return;
    }
    finish();
}

QCoro::Task<> Voice::begin(Done done)
{
    if (!canAsk()) {
        tell(u"Voix indisponible"_s, u"Choisis un moteur de dictée dans Réglages › Voix."_s);
        co_return;
    }
    // The recognizer is told the format before the first sample, so the microphone is asked
    // first.
    const AudioCapture::Format format = m_services.capture.inputFormat();
    if (!format.valid()) {
        tell(u"Pas de micro"_s, u"Aucun micro trouvé."_s);
        co_return;
    }
    if ((!m_held && !m_handsFree) || m_listening || m_starting)
        co_return;
    const quint64 capture = m_nextCapture++;
    QPointer<Voice> self = this;
    m_starting = true;
    auto started = m_services.recognizer.start(format, [self, capture](const RecognitionResult& r) {
        if (self)
            self->recognized(capture, r);
    });
    std::unique_ptr<Recognition> recognition = co_await started;
    if (!self)
        co_return;
    m_starting = false;
    if (!recognition) {
        tell(u"Dictée indisponible"_s, settingsBody);
        co_return;
    }
    // The key went up after a long press while the recognizer started.
    if ((!m_held && !m_handsFree) || m_listening)
        co_return;

    m_peak = 0;
    m_capture = capture;
    const std::optional<QString> failure
        = m_services.capture.start([self, capture](const QByteArray& pcm) {
              if (self)
                  self->heardAudio(capture, pcm);
          });
    if (failure) {
        qCWarning(lcVoice, "mic failed: %s", qPrintable(*failure));
        tell(u"Je n'ai pas pu écouter"_s, *failure);
        co_return;
    }
    m_capturing = true;
    m_recognition = std::move(recognition);
    m_onDone = std::move(done);
    setPartial(QString());
    setListening(true);
    qCInfo(lcVoice, "listening");
    m_cap.start(capMs, [this] { finish(); });
    armSilence();
}

void Voice::heardAudio(quint64 capture, const QByteArray& pcm)
{
    if (capture != m_capture || !m_capturing || !m_recognition)
        return;
    m_recognition->append(pcm);
    m_peak = std::max(m_peak, loudest(pcm, m_services.capture.inputFormat().channels));
}

void Voice::recognized(quint64 capture, const RecognitionResult& result)
{
    // A late report of a capture already handed back, or of a start that was dropped.
    if (capture != m_capture || !m_onDone)
        return;
    if (result.text && *result.text != m_partial) {
        setPartial(*result.text);
        if (m_listening)
            armSilence();
    }
    if (result.end == RecognitionResult::End::none)
        return;
    const QString heard = m_partial.trimmed();
    if (result.end == RecognitionResult::End::failed) {
        qCWarning(lcVoice, "recognition ended: %s", qPrintable(result.message));
        if (heard.isEmpty())
            tell(u"Transcription impossible"_s, result.message);
    } else if (result.end == RecognitionResult::End::silent) {
        qCInfo(lcVoice, "recognition ended: silent");
    }
    const Done done = std::move(*m_onDone);
    releaseMic();
    qCInfo(lcVoice, "heard %lld characters, mic peak %f", qlonglong(heard.size()), double(m_peak));
    done(heard);
}

void Voice::armSilence()
{
    m_silence.cancel();
    if (m_held && !m_handsFree)
        return;
    m_silence.start(m_partial.isEmpty() ? nothingMs : pauseMs, [this] {
        if (m_listening && (m_handsFree || !m_held))
            finish();
    });
}

void Voice::finish()
{
    if (!m_listening)
        return;
    m_silence.cancel();
    m_services.capture.stop();
    m_capturing = false;
    if (m_recognition)
        m_recognition->finish();
    setListening(false);
    const quint64 capture = m_capture;
    m_cap.start(fallbackMs, [this, capture] {
        recognized(capture, { std::nullopt, RecognitionResult::End::done, {} });
    });
}

void Voice::releaseMic()
{
    m_silence.cancel();
    m_cap.cancel();
    if (m_capturing) {
        m_services.capture.stop();
        m_capturing = false;
    }
    // The recognition may be the one reporting right now: it goes once its report returns.
    if (m_recognition) {
        std::shared_ptr<Recognition> ended = std::move(m_recognition);
        QTimer::singleShot(0, [ended] {});
    }
    m_onDone.reset();
    setPartial(QString());
    setListening(false);
}

void Voice::setListening(bool listening)
{
    if (m_assistant)
        m_assistant->setListening(listening);
    if (m_listening == listening)
        return;
    m_listening = listening;
    Q_EMIT listeningChanged();
}

void Voice::setPartial(const QString& partial)
{
    if (m_partial == partial)
        return;
    m_partial = partial;
    Q_EMIT partialChanged();
}

void Voice::tell(const QString& title, const QString& body)
{
    qCDebug(lcVoice) << "told:" << title;
    if (m_assistant)
        m_assistant->inform(title, body, true);
}

// Speaking.

std::optional<QString> Voice::installedSarmenta()
{
    const QString folder = QCoreApplication::applicationDirPath() + u"/Sarmenta"_s;
    if (!QFileInfo(folder + u"/tavio.html"_s).isFile())
        return std::nullopt;
    return folder;
}

bool Voice::wantsSarmenta() const
{
    return m_services.defaults.string(voiceKey).value_or(QString()).isEmpty();
}

double Voice::rate() const
{
    const QVariant stored = m_services.defaults.value(rateKey);
    if (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong)
        return stored.toDouble();
    // The synthesizer's normal rate.
    return 0.5;
}

void Voice::say(const QString& text)
{
    qCInfo(
        lcVoice, "say %lld characters, sarmenta: %d", qlonglong(text.size()), int(wantsSarmenta()));
    const QString spoken = text.trimmed();
    if (spoken.isEmpty())
        return;
    // Nothing is spoken over a capture.
    if (m_listening)
        return;
    const double wanted = rate();
    if (wantsSarmenta()) {
        SarmentaVoice& engine = makeSarmenta();
        if (engine.available()) {
            engine.speed = sarmentaSpeed(wanted);
            engine.say(spoken);
            setSpeaking(true);
            animateMouth();
            return;
        }
    }
    sayWithSystem(spoken, wanted);
}

SarmentaVoice& Voice::makeSarmenta()
{
    if (m_sarmenta)
        return *m_sarmenta;
    m_sarmenta = new SarmentaVoice(
        m_services.sarmentaFolder, m_services.engine, m_services.out, m_scheduler, this);
    m_sarmenta->onFailure = [this](const QString& text) { sayWithSystem(text, rate()); };
    m_sarmenta->onIdle = [this] { spoke(); };
    return *m_sarmenta;
}

void Voice::sayWithSystem(const QString& text, double wanted)
{
    m_services.system.say(text, chosenVoice(), std::clamp(wanted, 0.3, 0.7));
    setSpeaking(true);
    animateMouth();
}

QList<SystemVoiceInfo> Voice::frenchVoices() const
{
    QList<SystemVoiceInfo> french;
    for (const SystemVoiceInfo& voice : m_services.system.voices()) {
        if (voice.locale.startsWith(u"fr"_s))
            french.append(voice);
    }
    std::stable_sort(french.begin(), french.end(), [](const auto& a, const auto& b) {
        const bool aFrance = a.locale == u"fr-FR"_s;
        const bool bFrance = b.locale == u"fr-FR"_s;
        if (aFrance != bFrance)
            return aFrance;
        return a.name < b.name;
    });
    return french;
}

std::optional<SystemVoiceInfo> Voice::chosenVoice() const
{
    if (const auto id = m_services.defaults.string(voiceKey)) {
        const QList<SystemVoiceInfo> voices = m_services.system.voices();
        for (const SystemVoiceInfo& voice : voices) {
            if (voice.identifier() == *id)
                return voice;
        }
        // Until the synthesizer has told its voices, the stored one is taken at its word.
        const qsizetype colon = id->indexOf(u':');
        if (voices.isEmpty() && colon > 0)
            return SystemVoiceInfo { id->mid(colon + 1), id->left(colon) };
    }
    const QList<SystemVoiceInfo> french = frenchVoices();
    if (!french.isEmpty())
        return french.first();
    // The synthesizer's own voice.
    return std::nullopt;
}

void Voice::stopSpeaking()
{
    if (!m_speaking)
        return;
    m_services.system.stop();
    if (m_sarmenta) {
        m_sarmenta->queue().clear();
        m_sarmenta->stopPlayer();
        m_sarmenta->settle();
    }
    quiet();
}

void Voice::animateMouth()
{
    if (m_mouth.isPending())
        return;
    m_mouth.start(mouthMs, [this] { mouthTick(); });
}

void Voice::mouthTick()
{
    if (!m_speaking)
        return;
    if (m_services.system.isSpeaking()) {
        // The system voice tells no word boundaries: the mouth keeps a steady pace.
        setMouth(!m_mouthOpen);
    } else if (m_sarmenta) {
        if (m_sarmenta->queue().scheduled() < 1) {
            // Still synthesising: the mouth waits for the sound.
            if (m_sarmenta->busy())
                setMouth(false);
        } else {
            setMouth(!m_mouthOpen);
        }
    }
    m_mouth.start(mouthMs, [this] { mouthTick(); });
}

void Voice::spoke()
{
    if (m_services.system.isSpeaking())
        return;
    if (m_sarmenta && m_sarmenta->busy())
        return;
    quiet();
}

void Voice::quiet()
{
    setSpeaking(false);
    m_mouth.cancel();
    setMouth(false);
}

void Voice::setMouth(bool open)
{
    m_mouthOpen = open;
    if (m_assistant)
        m_assistant->setMouthOpen(open);
}

void Voice::setSpeaking(bool speaking)
{
    if (m_speaking == speaking)
        return;
    m_speaking = speaking;
    Q_EMIT speakingChanged();
}
