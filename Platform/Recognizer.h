#pragma once

#include "Platform/AudioCapture.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What a recognition reports: the transcript so far, whether it is the last, and how it ended.
struct RecognitionResult {
    enum class End {
        none, // more may follow
        done, // the last transcript
        silent, // ended without speech, or stopped by us: nothing to tell the user
        failed, // ended on an error, told in message
    };
    std::optional<QString> text;
    End end = End::none;
    QString message;
};

// One running recognition: it is fed audio until finish().
class Recognition {
public:
    virtual ~Recognition() = default;
    // More captured audio, in the format the recognition was started with.
    virtual void append(const QByteArray& pcm) = 0;
    // No more audio: the recognizer gives its last transcript.
    virtual void finish() = 0;
    // Ends at once; its last report is silent.
    virtual void cancel() = 0;
};

// French dictation by a speech recognizer.
class Recognizer {
public:
    using Handler = std::function<void(const RecognitionResult&)>;

    virtual ~Recognizer() = default;

    // Whether a recognizer is chosen at all.
    virtual bool isConfigured() const = 0;
    // Starts recognizing audio of the format; each result goes to the handler on the GUI thread,
    // ending with one whose end is not none. Nothing when it cannot start.
    virtual QCoro::Task<std::unique_ptr<Recognition>> start(
        AudioCapture::Format format, Handler handler)
        = 0;
};
