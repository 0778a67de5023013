#pragma once

class Backends;
class BrowserBookmarks;
class ClipboardHistory;
class Clock;
class DayModel;
class Defaults;
class HubClient;
class InternalNotifications;
class MacCodes;
class PairingWindow;
class RunnerClient;
class ScriptRunner;
class Sleeper;
class Sounds;
class WindowKeys;
class ZaroClock;

// What the application delegate made before the notch controller, handed to it by reference;
// all of it outlives the controller.
struct ShellServices {
    Backends& backends;
    Clock& clock;
    Defaults& defaults;
    InternalNotifications& notifications;
    Sleeper& sleeper;
    HubClient& hub;
    RunnerClient& runner;
    PairingWindow& pairingWindow;
    Sounds& sounds;
    ScriptRunner& scripts;
    ZaroClock& terminalClock;
    ClipboardHistory& clipboard;
    WindowKeys& windowKeys;
    BrowserBookmarks& bookmarks;
    MacCodes& codes;
    DayModel& day;
};
