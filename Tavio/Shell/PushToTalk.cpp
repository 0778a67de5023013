/*
 * Turns the voice key's two edges into calls on the launcher and the voice; the transcript comes
 * back later through a callback.
 */
#include "Tavio/Shell/PushToTalk.h"

#include "Tavio/Launcher/LauncherPresenter.h"
#include "Tavio/Voice/Voice.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVoiceKey, "fr.vun.tavio.voicekey", QtInfoMsg)

PushToTalk::PushToTalk(Voice& voice, LauncherPresenter* launcher)
    : m_voice(voice)
    , m_launcher(std::make_shared<LauncherPresenter*>(launcher))
{
}

PushToTalk::~PushToTalk() = default;

void PushToTalk::press()
{
    qCDebug(lcVoiceKey) << "Tavio: voice key down";
    LauncherPresenter* const launcher = *m_launcher;
    // A launcher already on screen keeps its mode and content; only a hidden one is reset to
    // search.
    if (launcher && !launcher->isVisible()) {
        launcher->reset(LauncherMode::search);
        launcher->present();
    }
    // A null launcher is tested here too: the transcript is then dropped.
    m_voice.startListening([launcher = std::weak_ptr(m_launcher)](const QString& transcript) {
        if (const auto held = launcher.lock(); held && *held)
            (*held)->voice(transcript);
    });
}

void PushToTalk::release()
{
    // The voice tells a tap from a hold by the time since its key went down.
    m_voice.keyReleased();
}
