/*
 * Builds each desktop backend the first time its accessor is called, keeps it in a member pointer
 * and returns the same object as a reference from then on. Callers see the abstract interface, and
 * the concrete class is chosen here. Accessors that need the X connection obtain it through
 * display(), so asking for one of them first also creates the connection. The null checks take no
 * lock, so calls must stay on one thread: two simultaneous first calls could each build an object,
 * the second destroying the one already handed out.
 */
#include "Tavio/Shell/Backends.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Platform/AudioCaptureQt.h"
#include "Platform/AudioOutQt.h"
#include "Platform/CalendarStoreEds.h"
#include "Platform/ClipboardPasteboard.h"
#include "Platform/CommandCaptureTool.h"
#include "Platform/CommandRecognizer.h"
#include "Platform/DesktopCalendar.h"
#include "Platform/FileSearchDesktop.h"
#include "Platform/FocusStatusDesktop.h"
#include "Platform/HotKeysX11.h"
#include "Platform/IcsCalendar.h"
#include "Platform/IdleXScreenSaver.h"
#include "Platform/LibsecretStore.h"
#include "Platform/MicrophonePulse.h"
#include "Platform/OllamaModel.h"
#include "Platform/PamOwnerAuth.h"
#include "Platform/ReduceMotionGnome.h"
#include "Platform/ScreenGrabberX11.h"
#include "Platform/SessionEnvironmentSystemd.h"
#include "Platform/SoundPlayerQt.h"
#include "Platform/SpeechEngineHostProcess.h"
#include "Platform/SystemVoiceSpeechd.h"
#include "Platform/WindowsX11.h"
#include "Platform/WorkspaceDesktop.h"
#include "Platform/XcbDisplay.h"

// Only keeps the two references and creates no backend. Both objects must therefore already exist
// and outlive this one, which AppDelegate ensures by declaring them before its Backends member.
Backends::Backends(Defaults& defaults, Clock& clock)
    : m_defaults(defaults)
    , m_clock(clock)
{
}

// Defined here because the header only forward-declares the backend types, and unique_ptr needs
// the complete type to delete its object.
Backends::~Backends() = default;

XcbDisplay& Backends::display()
{
    if (!m_display)
        m_display = std::make_unique<XcbDisplay>();
    return *m_display;
}

// First reached while AppDelegate is still initializing its members, since its hub client takes
// this store, so Backends must stay declared before that client.
SecretStore& Backends::secrets()
{
    if (!m_secrets)
        m_secrets = std::make_unique<LibsecretStore>();
    return *m_secrets;
}

Workspace& Backends::workspace()
{
    // display() runs before the workspace is constructed. When AppDelegate builds its own
    // onboarding controller, this call creates the connection, and the display pointer passed a
    // few fields later is that same object.
    if (!m_workspace)
        m_workspace = std::make_unique<WorkspaceDesktop>(display());
    return *m_workspace;
}

Idle& Backends::idle()
{
    if (!m_idle)
        m_idle = std::make_unique<IdleXScreenSaver>(display());
    return *m_idle;
}

Pasteboard& Backends::pasteboard()
{
    if (!m_pasteboard)
        m_pasteboard = std::make_unique<ClipboardPasteboard>();
    return *m_pasteboard;
}

SessionEnvironment& Backends::sessionEnvironment()
{
    if (!m_sessionEnvironment)
        m_sessionEnvironment = std::make_unique<SessionEnvironmentSystemd>();
    return *m_sessionEnvironment;
}

CaptureTool& Backends::captureTool()
{
    if (!m_captureTool)
        m_captureTool = std::make_unique<CommandCaptureTool>();
    return *m_captureTool;
}

CalendarSource& Backends::calendar()
{
    // The composite receives both calendars as owning pointers, so neither can be reached
    // separately through this class.
    if (!m_calendar)
        m_calendar = std::make_unique<DesktopCalendar>(
            std::make_unique<CalendarStoreEds>(), std::make_unique<IcsCalendar>(m_defaults));
    return *m_calendar;
}

LocalModel& Backends::localModel()
{
    if (!m_localModel)
        m_localModel = std::make_unique<OllamaModel>(m_defaults);
    return *m_localModel;
}

FileSearch& Backends::fileSearch()
{
    if (!m_fileSearch)
        m_fileSearch = std::make_unique<FileSearchDesktop>(m_clock);
    return *m_fileSearch;
}

OwnerAuth& Backends::ownerAuth()
{
    if (!m_ownerAuth)
        m_ownerAuth = std::make_unique<PamOwnerAuth>();
    return *m_ownerAuth;
}

ScreenGrabber& Backends::screenGrabber()
{
    if (!m_screenGrabber)
        m_screenGrabber = std::make_unique<ScreenGrabberX11>();
    return *m_screenGrabber;
}

FocusStatus& Backends::focusStatus()
{
    if (!m_focusStatus)
        m_focusStatus = std::make_unique<FocusStatusDesktop>();
    return *m_focusStatus;
}

ReduceMotion& Backends::reduceMotion()
{
    if (!m_reduceMotion)
        m_reduceMotion = std::make_unique<ReduceMotionGnome>();
    return *m_reduceMotion;
}

SoundPlayer& Backends::soundPlayer()
{
    if (!m_soundPlayer)
        m_soundPlayer = std::make_unique<SoundPlayerQt>();
    return *m_soundPlayer;
}

Microphone& Backends::microphone()
{
    if (!m_microphone)
        m_microphone = std::make_unique<MicrophonePulse>();
    return *m_microphone;
}

AudioCapture& Backends::audioCapture()
{
    if (!m_audioCapture)
        m_audioCapture = std::make_unique<AudioCaptureQt>();
    return *m_audioCapture;
}

Recognizer& Backends::recognizer()
{
    if (!m_recognizer)
        m_recognizer = std::make_unique<CommandRecognizer>(m_defaults);
    return *m_recognizer;
}

SystemVoice& Backends::systemVoice()
{
    if (!m_systemVoice)
        m_systemVoice = std::make_unique<SystemVoiceSpeechd>();
    return *m_systemVoice;
}

AudioOut& Backends::audioOut()
{
    if (!m_audioOut)
        m_audioOut = std::make_unique<AudioOutQt>();
    return *m_audioOut;
}

SpeechEngineHost& Backends::speechEngine()
{
    // The engine's location is worked out only on the first call, and later calls reuse the
    // existing host.
    if (!m_speechEngine)
        m_speechEngine = std::make_unique<SpeechEngineHostProcess>(
            SpeechEngineHostProcess::besideApplication());
    return *m_speechEngine;
}

Windows& Backends::windows()
{
    if (!m_windows)
        m_windows = std::make_unique<WindowsX11>(display());
    return *m_windows;
}

HotKeys& Backends::hotKeys()
{
    // The connection must outlive the shortcuts: m_display is declared first and m_hotKeys last,
    // so the shortcuts are destroyed first.
    if (!m_hotKeys)
        m_hotKeys = std::make_unique<HotKeysX11>(display());
    return *m_hotKeys;
}
