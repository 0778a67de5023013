#pragma once

#include "Platform/SystemVoice.h"

#include <QStringList>

#include <memory>

class QTextToSpeech;

// The system voices of Speech Dispatcher, through Qt's "speechd" engine, made on first use (it
// starts the dispatcher). Texts said while one is spoken wait their turn.
class SystemVoiceSpeechd final : public SystemVoice {
public:
    SystemVoiceSpeechd();
    ~SystemVoiceSpeechd() override;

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
    QTextToSpeech& engine();
    void speakNext();
    void changed();

    std::unique_ptr<QTextToSpeech> m_engine;
    std::optional<QList<SystemVoiceInfo>> m_voices;
    QList<Utterance> m_waiting;
    bool m_speaking = false;
};
