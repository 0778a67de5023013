#pragma once

#include "Platform/SystemVoice.h"

// A system synthesizer that speaks until the test ends it.
class FakeSystemVoice final : public SystemVoice {
public:
    struct Said {
        QString text;
        std::optional<SystemVoiceInfo> voice;
        double rate;
    };
    QList<SystemVoiceInfo> offered;
    QList<Said> said;
    // The texts said, in order.
    QStringList saidTexts() const
    {
        QStringList texts;
        for (const Said& one : said)
            texts.append(one.text);
        return texts;
    }
    bool speaking = false;

    QList<SystemVoiceInfo> voices() override { return offered; }
    void say(const QString& text, const std::optional<SystemVoiceInfo>& voice, double rate) override
    {
        said.append({ text, voice, rate });
        speaking = true;
    }
    void stop() override
    {
        if (speaking)
            end();
    }
    bool isSpeaking() const override { return speaking; }
    void end()
    {
        speaking = false;
        Q_EMIT finished();
    }
};
