#pragma once

#include "Family/FamilyUpdates.h"
#include "Tavio/Settings/SettingsModel.h"

#include <QUrl>

#include <optional>

#include <functional>

class Assistant;
class AudioCapture;
class ClipboardHistory;
class Connector;
class FocusStatus;
class OnboardingOpener;
class Pasteboard;
class Recognizer;
class SessionEnvironment;
class Sounds;
class Summaries;
class ToolsModel;
class UsageRecorder;
class Voice;
class WindowKeys;
class Workspace;
class QWidget;

// What the settings window and its panes stand on, handed down by the shell. The optional
// services may be absent: their rows are then left out or disabled.
struct SettingsContext {
    Assistant* assistant = nullptr;
    Connector* connector = nullptr;
    Summaries* summaries = nullptr;
    Sounds* sounds = nullptr;
    // The desktop's do-not-disturb: respected where a desktop service tells it.
    FocusStatus* focus = nullptr;
    // The workspace that opens the family's applications and download pages.
    Workspace* workspace = nullptr;
    // A fresh set for each window's model.
    std::function<SettingsModel::Services()> services;
    // Lets the user choose a sound file and imports it; the sounds' own chooser when empty.
    std::function<std::optional<QString>(QWidget* parent)> importSound;
    // Where the family's update feeds are read; only tests change it.
    QUrl feedBase = FamilyUpdates::feedBase();
    // The checks, the clipboard and the login session of the tools pane, which is left out
    // without them.
    ToolsModel* tools = nullptr;
    Pasteboard* pasteboard = nullptr;
    SessionEnvironment* session = nullptr;
    // The first-run window, reopened from the general pane; absent, its button beeps.
    OnboardingOpener* onboarding = nullptr;
    // The usage journal's one recorder, shown in the privacy pane.
    UsageRecorder* usage = nullptr;
    // The voice, the microphone and the dictation of the voice pane.
    Voice* voice = nullptr;
    AudioCapture* audio = nullptr;
    Recognizer* recognizer = nullptr;
    // Lets the user choose a folder, starting in start; the desktop's folder chooser when empty.
    std::function<std::optional<QString>(QWidget* parent, const QString& start)> pickFolder;

    // The folder the user chose, or nothing when the chooser was cancelled.
    std::optional<QString> chooseFolder(QWidget* parent, const QString& start) const;

    // The clipboard recorder and the window keys of the launcher pane, which is left out
    // without them.
    ClipboardHistory* clipboard = nullptr;
    WindowKeys* windowKeys = nullptr;
};
