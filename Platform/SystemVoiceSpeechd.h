#pragma once

#include "Platform/SystemVoice.h"

#include <QStringList>
#include <QTimer>

#include <memory>

class QThread;
class SpeechdWorker;

// The system voices of Speech Dispatcher, through Qt's "speechd" engine. The engine lives on a
// thread of its own, made on first use: reaching the dispatcher starts it and waits for its
// voices, which must never hold the GUI thread. Texts said while one is spoken wait their turn.
// The engine and its thread, with the plugin's own record of every voice, are released once the
// list has come when nothing was said, and after two minutes without a text otherwise; the list
// is kept, and a later text starts an engine again.
class SystemVoiceSpeechd final : public SystemVoice {
public:
    SystemVoiceSpeechd();
    ~SystemVoiceSpeechd() override;

    // Empty until the dispatcher answered; voicesChanged() then.
    QList<SystemVoiceInfo> voices() override;
    void say(
        const QString& text, const std::optional<SystemVoiceInfo>& voice, double rate) override;
    void stop() override;
    bool isSpeaking() const override;

    // Speech Dispatcher's rate, from -1 to 1, for a rate from 0 to 1 with 0.5 normal.
    static double dispatcherRate(double rate) { return (rate - 0.5) * 2; }

private:
    struct Utterance {
        QString text;
        std::optional<SystemVoiceInfo> voice;
        double rate;
    };
    SpeechdWorker& worker();
    void speakNext();
    // Without a text this long, an engine that spoke is released, as the Sarmenta page is.
    static constexpr int releaseAfterMs = 120'000;
    void release();
    // The engine's state while it spoke the text of this turn.
    void changed(quint64 turn, int state);
    void found(const QList<SystemVoiceInfo>& voices);

    std::unique_ptr<QThread> m_thread;
    SpeechdWorker* m_worker = nullptr;
    std::optional<QList<SystemVoiceInfo>> m_voices;
    QList<Utterance> m_waiting;
    QTimer m_release;
    bool m_speaking = false;
    // Whether the running engine said a text.
    bool m_spoke = false;
    // Which text the engine's reports belong to; a stop starts a new turn.
    quint64 m_turn = 0;
};
