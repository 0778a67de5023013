#pragma once

#include <memory>

class AudioCapture;
class AudioOut;
class CalendarSource;
class CaptureTool;
class Clock;
class Defaults;
class FileSearch;
class FocusStatus;
class HotKeys;
class Idle;
class LocalModel;
class Microphone;
class OwnerAuth;
class Pasteboard;
class ScreenGrabber;
class Recognizer;
class ReduceMotion;
class SecretStore;
class SessionEnvironment;
class SoundPlayer;
class SpeechEngineHost;
class SystemVoice;
class Windows;
class Workspace;
class XcbDisplay;

// The one owner of the desktop's backends: each is made once, the first time it is asked for,
// and handed down by reference; no model makes its own. Made on the GUI thread once the
// application object exists, and kept while anything holds what it handed out. The defaults
// (the calendars, the local model, the dictation command) and the clock outlive it.
class Backends {
public:
    Backends(Defaults& defaults, Clock& clock);
    ~Backends();
    Backends(const Backends&) = delete;
    Backends& operator=(const Backends&) = delete;

    XcbDisplay& display();
    SecretStore& secrets();
    Workspace& workspace();
    Idle& idle();
    Pasteboard& pasteboard();
    SessionEnvironment& sessionEnvironment();
    CaptureTool& captureTool();
    CalendarSource& calendar();
    LocalModel& localModel();
    FileSearch& fileSearch();
    OwnerAuth& ownerAuth();
    ScreenGrabber& screenGrabber();
    FocusStatus& focusStatus();
    ReduceMotion& reduceMotion();
    SoundPlayer& soundPlayer();
    Microphone& microphone();
    AudioCapture& audioCapture();
    Recognizer& recognizer();
    SystemVoice& systemVoice();
    AudioOut& audioOut();
    SpeechEngineHost& speechEngine();
    Windows& windows();
    HotKeys& hotKeys();

private:
    Defaults& m_defaults;
    Clock& m_clock;

    // In creation order. A backend makes what it stands on first (the X connection), and they
    // are destroyed in the reverse order of this list, so none outlives its display.

    // The X connection: one for the process, shared by the workspace and the idle reader.
    std::unique_ptr<XcbDisplay> m_display;
    // The session's Secret Service: the hub token and the login codes live there, nowhere else.
    std::unique_ptr<SecretStore> m_secrets;
    // The workspace: opens addresses and applications, and names the front one.
    std::unique_ptr<Workspace> m_workspace;
    // The idle reader: the terminal clock and the idle installer wait for the user's absence.
    std::unique_ptr<Idle> m_idle;
    // The session's clipboard: codes, script output and quick links go through it.
    std::unique_ptr<Pasteboard> m_pasteboard;
    // The login session's environment: the tools settings are applied to it.
    std::unique_ptr<SessionEnvironment> m_sessionEnvironment;
    // The desktop's screenshot program: the launcher's zone captures.
    std::unique_ptr<CaptureTool> m_captureTool;
    // The user's calendars, the desktop's store's then those listed in the defaults: the
    // summaries' agenda.
    std::unique_ptr<CalendarSource> m_calendar;
    // The local model's server: the chat's questions for the model of this computer.
    std::unique_ptr<LocalModel> m_localModel;
    // The file search: the desktop's index, else a walk of the home, for the launcher.
    std::unique_ptr<FileSearch> m_fileSearch;
    // The owner's check (PAM): the login codes show only after it.
    std::unique_ptr<OwnerAuth> m_ownerAuth;
    // Still pictures of the displays: the login codes' QR scan.
    std::unique_ptr<ScreenGrabber> m_screenGrabber;
    // The desktop's do not disturb: the assistant holds toast cards back while it is on.
    std::unique_ptr<FocusStatus> m_focusStatus;
    // The desktop's animations switch: the toast cards fade instead of moving when it is off.
    std::unique_ptr<ReduceMotion> m_reduceMotion;
    // The sound output: alert sounds of notifications, and their preview in the settings.
    std::unique_ptr<SoundPlayer> m_soundPlayer;
    // The sound server's inputs: the assistant's call detection.
    std::unique_ptr<Microphone> m_microphone;
    // The microphone: the voice's dictation.
    std::unique_ptr<AudioCapture> m_audioCapture;
    // The dictation command of the settings, fed what the microphone records.
    std::unique_ptr<Recognizer> m_recognizer;
    // The system's synthesizer: spoken replies when no speech engine speaks them.
    std::unique_ptr<SystemVoice> m_systemVoice;
    // The speech engine's sound output.
    std::unique_ptr<AudioOut> m_audioOut;
    // The speech engine's hidden page: spoken replies, offline.
    std::unique_ptr<SpeechEngineHost> m_speechEngine;
    // The windows of the session: the work timer's front title, and the window keys.
    std::unique_ptr<Windows> m_windows;
    // The global shortcuts (launcher, voice key, clipboard), grabbed on the one X connection.
    std::unique_ptr<HotKeys> m_hotKeys;
};
