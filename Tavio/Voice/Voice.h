#pragma once

#include "Base/Scheduler.h"
#include "Platform/AudioCapture.h"
#include "Platform/Recognizer.h"
#include "Platform/SystemVoice.h"
#include "Tavio/Assistant/AssistantVoice.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Assistant;
class AudioOut;
class Clock;
class Defaults;
class SarmentaVoice;
class SpeechEngineHost;

// What the voice stands on: the desktop's microphone, recognizer, synthesizer, sound output and
// speech engine page, the settings, the time, and where the speech engine's files are.
struct VoiceServices {
    AudioCapture& capture;
    Recognizer& recognizer;
    SystemVoice& system;
    AudioOut& out;
    SpeechEngineHost& engine;
    Defaults& defaults;
    Clock& clock;
    // Absent when the speech engine is not installed.
    std::optional<QString> sarmentaFolder;
};

// French speech, both ways. Push-to-talk dictation records the microphone into the recognizer,
// publishes the transcript so far, and hands the final one, trimmed, to the capture's callback.
// Replies are spoken by the offline speech engine, or by a system voice when the settings
// choose one or the engine fails. One for the process, on the GUI thread.
class Voice final : public QObject, public AssistantVoice {
    Q_OBJECT
public:
    static inline const QString voiceKey = QStringLiteral("voice.voiceID");
    static inline const QString rateKey = QStringLiteral("voice.rate");
    // While speaking, the face's mouth moves at this pace.
    static constexpr qint64 mouthMs = 150;

    using Done = std::function<void(const QString& transcript)>;

    // A key held for less than this is a tap: the capture goes on hands-free.
    static constexpr qint64 tapMs = 600;
    // The longest capture.
    static constexpr qint64 capMs = 60000;
    // Hands-free, the capture ends this long after the transcript last changed...
    static constexpr qint64 pauseMs = 1500;
    // ...or this long after it started when nothing was heard.
    static constexpr qint64 nothingMs = 8000;
    // After the audio ends, how long the recognizer has to give its last transcript.
    static constexpr qint64 fallbackMs = 4000;

    explicit Voice(VoiceServices services, QObject* parent = nullptr);
    ~Voice() override;

    // The assistant whose face listens with the voice and which shows its messages; may go.
    void setAssistant(Assistant* assistant);

    bool listening() const { return m_listening; }
    const QString& partial() const { return m_partial; }
    // The loudest sample of the current or last capture, from 0 to 1.
    float peak() const { return m_peak; }

    // The voice key went down: a push-to-talk capture, unless one runs or is being handed back.
    void startListening(Done done);
    // The voice key went up.
    void keyReleased();
    // The launcher's microphone: ends the running capture, or starts a hands-free one.
    void toggleHandsFree(Done done);
    // Ends the capture's audio; the transcript follows through its callback.
    void finish();

    // Whether dictation is set up at all.
    bool canAsk() const;
    // Whether the voice can listen: dictation is set up and a microphone is there.
    bool requestAccess();

    bool speaking() const { return m_speaking; }
    // Speaks the text and returns at once; nothing over a capture nor for blank text.
    void say(const QString& text) override;
    // Stops both outputs at once.
    void stopSpeaking();
    // The French system voices, "fr-FR" first, then by name; empty until the synthesizer has
    // told its voices (voicesChanged).
    QList<SystemVoiceInfo> frenchVoices() const;
    // The system voice to speak with: the chosen one when it exists, else the first French one.
    std::optional<SystemVoiceInfo> chosenVoice() const;
    // Whether the settings leave speech to the engine.
    bool wantsSarmenta() const;
    // The speech engine, once a text asked for it.
    SarmentaVoice* sarmenta() const { return m_sarmenta; }
    // The speech engine's folder, "Sarmenta" beside the executable, when it is there.
    static std::optional<QString> installedSarmenta();

    // The voice's delays.
    Scheduler& scheduler() { return m_scheduler; }

Q_SIGNALS:
    void listeningChanged();
    void partialChanged();
    void speakingChanged();
    // The system voices are known, or changed.
    void voicesChanged();

private:
    QCoro::Task<> begin(Done done);
    void heardAudio(quint64 capture, const QByteArray& pcm);
    void recognized(quint64 capture, const RecognitionResult& result);
    void armSilence();
    void releaseMic();
    void setListening(bool listening);
    void setPartial(const QString& partial);
    void tell(const QString& title, const QString& body);
    double rate() const;
    void sayWithSystem(const QString& text, double rate);
    SarmentaVoice& makeSarmenta();
    void setSpeaking(bool speaking);
    void animateMouth();
    void mouthTick();
    void spoke();
    void quiet();
    void setMouth(bool open);

    VoiceServices m_services;
    // Before the delays, which cancel their tasks on it when they go.
    Scheduler m_scheduler;
    QPointer<Assistant> m_assistant;

    bool m_listening = false;
    QString m_partial;
    bool m_held = false;
    // A begin sequence waits for the recognizer to start.
    bool m_starting = false;
    bool m_handsFree = false;
    qint64 m_keyDownAtMs = 0;
    // Which capture the recognizer's and the microphone's reports belong to.
    quint64 m_capture = 0;
    quint64 m_nextCapture = 1;
    bool m_capturing = false;
    std::unique_ptr<Recognition> m_recognition;
    // The 60 s cap while listening, then the wait for the last transcript.
    Delay m_cap { m_scheduler };
    Delay m_silence { m_scheduler };
    std::optional<Done> m_onDone;
    bool m_speaking = false;
    SarmentaVoice* m_sarmenta = nullptr;
    Delay m_mouth { m_scheduler };
    bool m_mouthOpen = false;
    // Written by the microphone's sink, which runs on the GUI thread.
    float m_peak = 0;
};
