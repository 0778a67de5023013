#pragma once

#include <QString>

// Types text into the focused window as key presses, as if from the keyboard.
class TextTyper {
public:
    virtual ~TextTyper() = default;

    // Whether this session lets a program type.
    virtual bool available() = 0;
    // Types the text; false when it cannot be typed here or a character has no key, and then
    // nothing was typed at all.
    virtual bool type(const QString& text) = 0;
};
