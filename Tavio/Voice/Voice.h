#pragma once

#include "Base/Scheduler.h"
#include "Platform/AudioCapture.h"
#include "Platform/Recognizer.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Assistant;
class Clock;
class Defaults;

// What the voice stands on: the desktop's microphone and recognizer, the settings, the time.
struct VoiceServices {
    AudioCapture& capture;
    Recognizer& recognizer;
    Defaults& defaults;
    Clock& clock;
};

// Push-to-talk French dictation: records the microphone into the recognizer, publishes the
// transcript so far, and hands the final one, trimmed, to the capture's callback. One for the
// process, on the GUI thread.
class Voice final : public QObject {
    Q_OBJECT
public:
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

    // The voice's delays.
    Scheduler& scheduler() { return m_scheduler; }

Q_SIGNALS:
    void listeningChanged();
    void partialChanged();

private:
    QCoro::Task<> begin(Done done);
    void heardAudio(quint64 capture, const QByteArray& pcm);
    void recognized(quint64 capture, const RecognitionResult& result);
    void armSilence();
    void releaseMic();
    void setListening(bool listening);
    void setPartial(const QString& partial);
    void tell(const QString& title, const QString& body);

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
    // Written by the microphone's sink, which runs on the GUI thread.
    float m_peak = 0;
};
