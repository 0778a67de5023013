#pragma once

#include "Platform/Recognizer.h"

#include <QPointer>

// A recognizer the test answers for: report() sends a result of the last recognition started.
class FakeRecognizer final : public Recognizer {
public:
    bool configured = true;
    // start() gives nothing, as a command that does not start.
    bool refuses = false;

    // What a recognition was given and told, kept after it is dropped.
    struct Log {
        QByteArray audio;
        bool finished = false;
        bool cancelled = false;
        bool dropped = false;
        AudioCapture::Format format;
    };
    std::vector<std::shared_ptr<Log>> runs;
    Handler handler;

    bool isConfigured() const override { return configured; }
    QCoro::Task<std::unique_ptr<Recognition>> start(
        AudioCapture::Format format, Handler given) override
    {
        if (refuses)
            co_return std::unique_ptr<Recognition>();
        auto log = std::make_shared<Log>();
        log->format = format;
        runs.push_back(log);
        handler = std::move(given);
        std::unique_ptr<Recognition> run = std::make_unique<Run>(log);
        co_return run;
    }

    std::shared_ptr<Log> last() const { return runs.empty() ? nullptr : runs.back(); }
    void report(std::optional<QString> text,
        RecognitionResult::End end = RecognitionResult::End::none, const QString& message = {})
    {
        if (handler)
            handler({ std::move(text), end, message });
    }

private:
    class Run final : public Recognition {
    public:
        explicit Run(std::shared_ptr<Log> log)
            : m_log(std::move(log))
        {
        }
        ~Run() override { m_log->dropped = true; }
        void append(const QByteArray& pcm) override { m_log->audio += pcm; }
        void finish() override { m_log->finished = true; }
        void cancel() override { m_log->cancelled = true; }

    private:
        std::shared_ptr<Log> m_log;
    };
};
