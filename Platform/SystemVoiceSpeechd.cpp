#include "Platform/SystemVoiceSpeechd.h"

#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QTextToSpeech>
#include <QThread>
#include <QVoice>

#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSystemVoice, "fr.vun.tavio.systemvoice")

// The engine, on the speech thread: each call may wait on the dispatcher.
class SpeechdWorker final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Lists the voices only when they are not known yet: a restarted engine speaks at once.
    void start(bool list)
    {
        // Named: the order of the installed engines changes between runs.
        m_engine = new QTextToSpeech(u"speechd"_s, this);
        connect(m_engine, &QTextToSpeech::stateChanged, this,
            [this](QTextToSpeech::State state) { Q_EMIT stateChanged(m_turn, int(state)); });
        if (!list)
            return;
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

namespace {

// Hands the pages freed by the engine's thread back to the system: glibc keeps them for its arena.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

SystemVoiceSpeechd::SystemVoiceSpeechd()
{
    m_release.setSingleShot(true);
    QObject::connect(&m_release, &QTimer::timeout, this, &SystemVoiceSpeechd::release);
}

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
        SpeechdWorker* engine = m_worker;
        const bool list = !m_voices;
        QMetaObject::invokeMethod(
            engine, [engine, list] { engine->start(list); }, Qt::QueuedConnection);
        m_spoke = false;
    }
    return *m_worker;
}

void SystemVoiceSpeechd::release()
{
    if (!m_worker || m_speaking)
        return;
    // The engine goes on its own thread; nothing here waits for a dispatcher that is slow to
    // let go.
    QThread* thread = m_thread.release();
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        thread->deleteLater();
        releaseFreedMemory();
    });
    // Gone before the thread ends, so that its memory is free when the thread is seen to end.
    SpeechdWorker* engine = std::exchange(m_worker, nullptr);
    QMetaObject::invokeMethod(engine, [engine] {
        delete engine;
        QThread::currentThread()->quit();
    });
}

QList<SystemVoiceInfo> SystemVoiceSpeechd::voices()
{
    // Once known, the list outlives the engine: only the first asking reaches the dispatcher.
    if (!m_voices)
        worker();
    return m_voices.value_or(QList<SystemVoiceInfo> {});
}

void SystemVoiceSpeechd::found(const QList<SystemVoiceInfo>& voices)
{
    // Copied on this thread, so that the engine's thread leaves nothing behind in its own heap.
    QList<SystemVoiceInfo> kept;
    kept.reserve(voices.size());
    QHash<QString, QString> locales;
    for (const SystemVoiceInfo& voice : voices) {
        QString& locale = locales[voice.locale];
        if (locale.isNull())
            locale = QString(voice.locale.constData(), voice.locale.size());
        kept.append({ QString(voice.name.constData(), voice.name.size()), locale });
    }
    m_voices = std::move(kept);
    // Asked only for its voices, the engine goes at once.
    if (!m_speaking && m_waiting.isEmpty())
        m_release.start(m_spoke ? releaseAfterMs : 0);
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
    m_release.stop();
    SpeechdWorker* engine = &worker();
    m_speaking = true;
    m_spoke = true;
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
    m_release.start(releaseAfterMs);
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
    m_release.start(releaseAfterMs);
    Q_EMIT finished();
}

bool SystemVoiceSpeechd::isSpeaking() const
{
    return m_speaking;
}

#include "SystemVoiceSpeechd.moc"
