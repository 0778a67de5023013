#pragma once

#include <QString>

// What the assistant asks of the voice: to speak a line. The voice implements it.
class AssistantVoice {
public:
    virtual ~AssistantVoice() = default;

    // Speaks the text in French without blocking; ignored while the voice listens.
    virtual void say(const QString& text) = 0;
};
