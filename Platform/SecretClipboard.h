#pragma once

#include <QString>

#include <chrono>
#include <functional>

class Pasteboard;
class QObject;

// Copies a secret (a login code) for a limited time. Stateless: each copy keeps what it needs
// for its own delayed clear.
namespace SecretClipboard {

inline constexpr std::chrono::milliseconds defaultDelay = std::chrono::seconds(30);

// Puts the text on the clipboard as a concealed secret, then empties the clipboard after the
// delay, but only if the contents are still that copy: unchanged since, and still ours. Another
// program's copy, or a later copy of ours, is kept. The clear runs on the calling thread and is
// dropped when context goes; ended, when given, runs once the delay has passed, whether or not
// anything was cleared. The pasteboard must outlive context.
void copy(Pasteboard& pasteboard, const QString& text, std::chrono::milliseconds clearAfter,
    QObject* context, std::function<void()> ended = {});

} // namespace SecretClipboard
