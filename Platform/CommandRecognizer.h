#pragma once

#include "Platform/Recognizer.h"

#include <QStringList>

class Defaults;

// Dictation by the command the user chose in "voice.recognizer" (a list: program, then its
// arguments; or one line split at spaces, double quotes grouping, and no shell run). The command
// reads a WAV stream on its standard input while the capture lasts and prints the transcript so
// far, one line each time it changes; its last line when it exits is the final transcript.
class CommandRecognizer final : public Recognizer {
public:
    static inline const QString key = QStringLiteral("voice.recognizer");

    explicit CommandRecognizer(Defaults& defaults);

    bool isConfigured() const override;
    QCoro::Task<std::unique_ptr<Recognition>> start(
        AudioCapture::Format format, Handler handler) override;

    // The program and its arguments; empty when none is set.
    QStringList command() const;
    // The header of a WAV stream of unknown length, 16-bit samples.
    static QByteArray wavHeader(AudioCapture::Format format);

private:
    Defaults& m_defaults;
};
