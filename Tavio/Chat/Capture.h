#pragma once

#include <QUrl>

#include <qcoro/qcorotask.h>

class CaptureTool;
class Clock;

// A zone of the screen drawn by the user, kept on the Desktop or sent along with a question.
namespace Capture {

// Lets the user draw a zone and puts the picture at `to`, a JPEG with jpeg, else a PNG. True
// only when a new, non-empty picture is now there; never overwrites a file already at `to`
// (that gives false), and never throws. The tool writes into a private 0600 file in the
// session's runtime folder first.
QCoro::Task<bool> zone(QUrl to, bool jpeg, CaptureTool& tool);

// "Capture Tavio <date> à <time>.png" on the Desktop (the home folder when there is none), in
// local time; " (2)", " (3)"… when a capture of that second is already there.
QUrl desktopURL(const Clock& clock);

// A new "tavio-<UUID>.jpg" in the session's runtime folder, private to the user.
QUrl tempURL();

} // namespace Capture
