#pragma once

#include <QImage>
#include <QStringList>

#include <optional>

class ToastStack;

// "tavio --toast-snapshot <file.png> [left]": sample cards, drawn offscreen through the toast
// stack view, saved as a PNG at twice their size.
namespace ToastSnapshot {

inline constexpr const char* usage = "usage: Tavio --toast-snapshot <file.png> [left]\n";
inline constexpr int framedHeight = 420;

// The sample stack: the approval first, then the two timed cards, and four folded.
ToastStack sampleStack();
// The samples in front of their gradient, framed 372 by 420, at that device pixel ratio;
// nothing when the picture cannot be made.
std::optional<QImage> render(bool left, qreal ratio = 2);
// Runs the mode on the arguments after the flag, with its own application on the offscreen
// platform: 0 once the file is written and its path printed, 1 when the picture cannot be made
// or written (nothing printed), 64 without a file (the usage line on standard error).
int run(int argc, char** argv, const QStringList& arguments);

} // namespace ToastSnapshot
