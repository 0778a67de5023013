#include "Platform/SystemVoiceSpeechd.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QTextToSpeech>
#include <QVoice>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSystemVoice, "fr.vun.tavio.systemvoice")

SystemVoiceSpeechd::SystemVoiceSpeechd() = default;

SystemVoiceSpeechd::~SystemVoiceSpeechd()
{
    if (m_engine)
        m_engine->disconnect();
}

QTextToSpeech& SystemVoiceSpeechd::engine()
{
    if (!m_engine) {
        // Named: the order of the installed engines changes between runs.
        m_engine = std::make_unique<QTextToSpeech>(u"speechd"_s);
        connect(m_engine.get(), &QTextToSpeech::stateChanged, this, [this] { changed(); });
    }
    return *m_engine;
}

QList<SystemVoiceInfo> SystemVoiceSpeechd::voices()
{
    // Listed once: going through the locales would change the voice of a text being spoken.
    if (m_voices)
        return *m_voices;
    QTextToSpeech& tts = engine();
    const QLocale kept = tts.locale();
    QList<SystemVoiceInfo> found;
    for (const QLocale& locale : tts.availableLocales()) {
        tts.setLocale(locale);
        const QString tag = locale.bcp47Name();
        for (const QVoice& voice : tts.availableVoices())
            found.append({ voice.name(), tag });
    }
    tts.setLocale(kept);
    m_voices = found;
    return found;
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
    QTextToSpeech& tts = engine();
    if (next.voice) {
        tts.setLocale(QLocale(next.voice->locale));
        for (const QVoice& voice : tts.availableVoices()) {
            if (voice.name() == next.voice->name) {
                tts.setVoice(voice);
                break;
            }
        }
    } else {
        tts.setLocale(QLocale(QLocale::French, QLocale::France));
    }
    tts.setRate(std::clamp(dispatcherRate(next.rate), -1.0, 1.0));
    m_speaking = true;
    tts.say(next.text);
}

void SystemVoiceSpeechd::changed()
{
    const QTextToSpeech::State state = m_engine->state();
    if (state == QTextToSpeech::Speaking || state == QTextToSpeech::Paused)
        return;
    if (state == QTextToSpeech::Error)
        qCWarning(lcSystemVoice) << "speech dispatcher failed";
    if (!m_waiting.isEmpty() && state != QTextToSpeech::Error) {
        speakNext();
        return;
    }
    m_waiting.clear();
    if (!m_speaking)
        return;
    m_speaking = false;
    Q_EMIT finished();
}

void SystemVoiceSpeechd::stop()
{
    m_waiting.clear();
    if (m_engine && m_speaking)
        m_engine->stop();
    if (m_speaking) {
        m_speaking = false;
        Q_EMIT finished();
    }
}

bool SystemVoiceSpeechd::isSpeaking() const
{
    return m_speaking;
}
