#pragma once

#include "Platform/SpeechCalls.h"
#include "Platform/SpeechEngineHost.h"
#include "Platform/SpeechFrames.h"

#include <QPointer>

class QProcess;

// The speech engine's page in a helper process of its own, so that Qt WebEngine is loaded only
// while the engine is: a load starts the program, a release ends it. Calls and answers cross its
// standard input and output as frames.
class SpeechEngineHostProcess final : public SpeechEngineHost {
    Q_OBJECT
public:
    // The helper's own limits (a load waits for the page, then for its ready()), and a margin
    // for a helper that stops answering.
    static constexpr int loadMs = 2 * SpeechEngineHost::loadMs + 5000;
    static constexpr int speakMs = SpeechEngineHost::speakMs + 5000;
    // How long an ended helper has to leave once its input is closed.
    static constexpr int leaveMs = 3000;

    // program: the helper's executable.
    explicit SpeechEngineHostProcess(QString program, QObject* parent = nullptr);
    ~SpeechEngineHostProcess() override;

    // "tavio-speech" beside the running executable.
    static QString besideApplication();

    QCoro::Task<QVariant> load(QString folder) override;
    QCoro::Task<QVariant> speak(QString text, double speed) override;
    void release() override;

    // The helper's process id while it runs, else 0 (for the tests).
    qint64 processId() const;

private:
    QCoro::Task<QVariant> call(QCborMap message, int limitMs);
    void readFrames();
    // Closes the helper's input and lets it leave; killed if it lingers.
    void dropProcess();
    void ended(const QString& message);

    const QString m_program;
    QPointer<QProcess> m_process;
    SpeechFrames::Reader m_reader;
    SpeechCalls m_calls;
};
