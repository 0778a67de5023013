#pragma once

#include "Assistant/AssistantRig.h"
#include "Tavio/Voice/Voice.h"
#include "support/FakeAudioCapture.h"
#include "support/FakeAudioOut.h"
#include "support/FakeRecognizer.h"
#include "support/FakeSpeechEngineHost.h"
#include "support/FakeSystemVoice.h"

// A voice over a fake microphone and recognizer, beside an assistant over doubles.
struct VoiceRig {
    AssistantRig base;
    FakeAudioCapture capture;
    FakeRecognizer recognizer;
    FakeSystemVoice system;
    FakeAudioOut out;
    FakeSpeechEngineHost engine;
    Voice voice { { capture, recognizer, system, out, engine, base.defaults, base.clock,
        QStringLiteral("/opt/Sarmenta") } };
    QStringList transcripts;
    Voice::Done done = [this](const QString& heard) { transcripts.append(heard); };

    VoiceRig()
    {
        base.make();
        voice.setAssistant(base.assistant.get());
    }
    Assistant& assistant() { return *base.assistant; }
    // Moves the clock and runs what came due, the begin sequence included.
    void advance(qint64 ms)
    {
        base.clock.advance(ms);
        voice.scheduler().runDue();
    }
    // The titles and bodies of what the assistant was told, oldest first.
    QStringList told() const
    {
        QStringList lines;
        for (const TavioNotification& item : base.assistant->notices().inbox().items)
            lines.prepend(item.title + QStringLiteral(" / ") + item.body);
        return lines;
    }
};
