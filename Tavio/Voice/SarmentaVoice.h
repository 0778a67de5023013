#pragma once

#include "Actions/SpeechQueue.h"
#include "Base/Failure.h"
#include "Base/Scheduler.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class AudioOut;
class SpeechEngineHost;

// Why the speech engine could not speak.
class SarmentaFailure final : public Failure {
public:
    enum class Kind { missing, badReply };
    explicit SarmentaFailure(Kind kind)
        : m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }
    QString description() const override;

private:
    Kind m_kind;
};

// The offline French speech engine: its page synthesises each text in turn, the samples play
// on the sound output. The page is loaded on the first text and released after two minutes
// without speech. On the GUI thread.
class SarmentaVoice final : public QObject {
    Q_OBJECT
public:
    // The engine's samples: mono floats at this rate.
    static constexpr int sampleRate = 22050;
    // Without speech this long, the page and the output are released.
    static constexpr qint64 idleMs = 120000;

    // folder: the engine's files, absent when they were not installed.
    SarmentaVoice(std::optional<QString> folder, SpeechEngineHost& host, AudioOut& out,
        Scheduler& scheduler, QObject* parent = nullptr);
    ~SarmentaVoice() override;

    // Whether it can speak: its folder is there and loading it has not failed.
    bool available() const { return m_folder && !m_failed; }
    // The speed of the texts that follow: 1 is normal.
    double speed = 1.0;
    // Told each text it could not speak.
    std::function<void(const QString&)> onFailure;
    // Told that all speech has finished.
    std::function<void()> onIdle;

    // Queues a text and returns at once.
    void say(const QString& text);
    SpeechQueue& queue() { return m_queue; }
    // A text is being synthesised, or texts wait.
    bool busy() const { return m_pumping || !m_queue.isEmpty(); }
    // Drops the samples still playing, at once.
    void stopPlayer();
    // Once nothing is pending nor playing: stops the output, reports idle, arms the release.
    void settle();
    // Whether the page is loaded (for the settings and the tests).
    bool loaded() const { return m_loaded; }

    // The samples of a speak reply: the Base64 of little-endian 32-bit floats; a trailing part
    // of fewer than 4 bytes is ignored. Throws badReply for anything but Base64 text.
    static QList<float> samplesOf(const QVariant& reply);

private:
    QCoro::Task<> pump();
    QCoro::Task<QList<float>> samples(QString text, double at);
    QCoro::Task<> loadPage();
    void play(const QList<float>& samples, int generation);
    void tearDown();

    const std::optional<QString> m_folder;
    SpeechEngineHost& m_host;
    AudioOut& m_out;
    bool m_failed = false;
    SpeechQueue m_queue;
    bool m_pumping = false;
    Delay m_idle;
    Delay m_start;
    // The output was opened, and not yet released.
    bool m_engine = false;
    bool m_loaded = false;
};
