#pragma once

#include <QString>

#include <functional>

// The desktop's interactive screen capture: the user draws a zone, the tool writes it to a file.
class CaptureTool {
public:
    virtual ~CaptureTool() = default;

    // Lets the user draw a zone and writes it to `path`, a PNG or, with jpeg, a JPEG. `done` runs
    // exactly once on the calling thread, with true only when the tool ended with success (the
    // caller checks the file); false at once when no tool can start. Escape ends with false.
    virtual void captureZone(const QString& path, bool jpeg, std::function<void(bool)> done) = 0;
};
