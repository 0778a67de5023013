#pragma once

#include <QString>

// What the launcher's panel shows: the ranked list, the chat, a quick link's or a script's
// argument form, a script's confirmation, the new-link and new-reminder forms, the clipboard
// history and the browsers' bookmarks. The shell and the menu open it in search, newReminder or
// clipboard.
enum class LauncherMode {
    search,
    ask,
    argument,
    confirmScript,
    newLink,
    newReminder,
    clipboard,
    bookmarks
};

// The launcher window as the shell drives it: the shortcuts, the face tap and the menu open and
// hide it, enter a mode first, and hand it the voice key's transcripts. The launcher's own
// controller implements it; until it exists the shell holds none and beeps instead.
class LauncherPresenter {
public:
    virtual ~LauncherPresenter() = default;

    // Whether the launcher's panel is shown.
    virtual bool isVisible() const = 0;
    // Reloads the launcher's lists, clears its conversation and forms, and enters the mode.
    virtual void reset(LauncherMode mode) = 0;
    // Remembers the front application and shows the panel with the keyboard.
    virtual void present() = 0;
    virtual void hide() = 0;
    // Opens the clipboard history, or hides the launcher when it already shows it.
    virtual void toggleClipboard() = 0;
    // Acts on a spoken transcript.
    virtual void voice(const QString& transcript) = 0;
};
