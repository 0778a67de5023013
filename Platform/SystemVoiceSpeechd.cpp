#include "Platform/SystemVoiceSpeechd.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QTextToSpeech>
#include <QThread>
#include <QVoice>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSystemVoice, "fr.vun.tavio.systemvoice")

// The engine, on the speech thread: each call may wait on the dispatcher.
class SpeechdWorker final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void start()
    {
        // Named: the order of the installed engines changes between runs.
        m_engine = new QTextToSpeech(u"speechd"_s, this);
        connect(m_engine, &QTextToSpeech::stateChanged, this,
            [this](QTextToSpeech::State state) { Q_EMIT stateChanged(m_turn, int(state)); });
        // Listed once: going through the locales would change the voice of a text being spoken.
        const QLocale kept = m_engine->locale();
        QList<SystemVoiceInfo> found;
        for (const QLocale& locale : m_engine->availableLocales()) {
            m_engine->setLocale(locale);
            const QString tag = locale.bcp47Name();
            for (const QVoice& voice : m_engine->availableVoices())
                found.append({ voice.name(), tag });
        }
        m_engine->setLocale(kept);
        Q_EMIT voicesFound(found);
    }

    void say(quint64 turn, const QString& text, const std::optional<SystemVoiceInfo>& wanted,
        double rate)
    {
        m_turn = turn;
        if (wanted) {
            m_engine->setLocale(QLocale(wanted->locale));
            for (const QVoice& voice : m_engine->availableVoices()) {
                if (voice.name() == wanted->name) {
                    m_engine->setVoice(voice);
                    break;
                }
            }
        } else {
            m_engine->setLocale(QLocale(QLocale::French, QLocale::France));
        }
        m_engine->setRate(std::clamp(SystemVoiceSpeechd::dispatcherRate(rate), -1.0, 1.0));
        m_engine->say(text);
        // An engine that could not start reports nothing more.
        if (m_engine->state() == QTextToSpeech::Error)
            Q_EMIT stateChanged(turn, int(QTextToSpeech::Error));
    }

    void stop(quint64 turn)
    {
        m_turn = turn;
        m_engine->stop();
    }

Q_SIGNALS:
    void voicesFound(const QList<SystemVoiceInfo>& voices);
    void stateChanged(quint64 turn, int state);

private:
    QTextToSpeech* m_engine = nullptr;
    quint64 m_turn = 0;
};

SystemVoiceSpeechd::SystemVoiceSpeechd() = default;

SystemVoiceSpeechd::~SystemVoiceSpeechd()
{
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(m_worker, &QObject::deleteLater);
    m_thread->quit();
    // A dispatcher that never answers holds the thread: it is left to end with the process.
    if (!m_thread->wait(2000)) {
        qCWarning(lcSystemVoice, "speech dispatcher still busy, leaving its thread");
        (void)m_thread.release();
    }
}

SpeechdWorker& SystemVoiceSpeechd::worker()
{
    if (!m_worker) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(u"speechd"_s);
        m_worker = new SpeechdWorker();
        m_worker->moveToThread(m_thread.get());
        connect(m_worker, &SpeechdWorker::voicesFound, this, &SystemVoiceSpeechd::found,
            Qt::QueuedConnection);
        connect(m_worker, &SpeechdWorker::stateChanged, this, &SystemVoiceSpeechd::changed,
            Qt::QueuedConnection);
        m_thread->start();
        QMetaObject::invokeMethod(m_worker, &SpeechdWorker::start, Qt::QueuedConnection);
    }
    return *m_worker;
}

QList<SystemVoiceInfo> SystemVoiceSpeechd::voices()
{
    worker();
    return m_voices.value_or(QList<SystemVoiceInfo> {});
}

void SystemVoiceSpeechd::found(const QList<SystemVoiceInfo>& voices)
{
    m_voices = voices;
    Q_EMIT voicesChanged();
}

void SystemVoiceSpeechd::say(
    const QString& text, const std::optional<SystemVoiceInfo>& voice, double rate)
{
    m_waiting.append({ text, voice, rate });
    if (!m_speaking)
        speakNext();
}

void SystemVoiceSpeechd::speakNext()
{
    if (m_waiting.isEmpty())
        return;
    const Utterance next = m_waiting.takeFirst();
    SpeechdWorker* engine = &worker();
    m_speaking = true;
    const quint64 turn = ++m_turn;
    QMetaObject::invokeMethod(
        engine, [engine, turn, next] { engine->say(turn, next.text, next.voice, next.rate); },
        Qt::QueuedConnection);
}

void SystemVoiceSpeechd::changed(quint64 turn, int value)
{
    // A report of a text stopped since, or of the listing before any text.
    if (turn != m_turn || !m_speaking)
        return;
    const auto state = QTextToSpeech::State(value);
    if (state == QTextToSpeech::Speaking || state == QTextToSpeech::Paused)
        return;
    if (state == QTextToSpeech::Error)
        qCWarning(lcSystemVoice) << "speech dispatcher failed";
    if (!m_waiting.isEmpty() && state != QTextToSpeech::Error) {
        speakNext();
        return;
    }
    m_waiting.clear();
    m_speaking = false;
    Q_EMIT finished();
}

void SystemVoiceSpeechd::stop()
{
    m_waiting.clear();
    if (!m_speaking)
        return;
    m_speaking = false;
    SpeechdWorker* engine = m_worker;
    const quint64 turn = ++m_turn;
    QMetaObject::invokeMethod(
        engine, [engine, turn] { engine->stop(turn); }, Qt::QueuedConnection);
    Q_EMIT finished();
}

bool SystemVoiceSpeechd::isSpeaking() const
{
    return m_speaking;
}

#include "SystemVoiceSpeechd.moc"
