#pragma once

#include <memory>

class LauncherPresenter;
class Voice;

// The voice key: down shows the launcher and starts a capture whose transcript goes to the
// launcher; up ends a held capture, or leaves a tapped one listening hands-free.
class PushToTalk {
public:
    // The voice and the launcher must outlive this object; the launcher is absent until its
    // window exists, and the capture then goes on without it.
    PushToTalk(Voice& voice, LauncherPresenter* launcher);
    ~PushToTalk();
    PushToTalk(const PushToTalk&) = delete;
    PushToTalk& operator=(const PushToTalk&) = delete;

    void press();
    void release();

private:
    Voice& m_voice;
    // Shared with the pending capture's callback, which finds it empty once this object went.
    std::shared_ptr<LauncherPresenter*> m_launcher;
};
