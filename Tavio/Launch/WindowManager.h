#pragma once

#include "Launch/WindowAction.h"
#include "Platform/Workspace.h"

#include <QCoroTask>

#include <chrono>
#include <optional>

class Informer;
class QObject;
class Windows;

// Placing the front application's window on its screen, and the desktop's icons.
namespace WindowManager {
// How long a placement waits for the window manager to move the window.
constexpr std::chrono::milliseconds settleTime { 250 };

// Places the focused window of the application, which must be that window's process: true once
// the window manager moved it or resized it (within settleTime, without blocking), or when it
// was there already. This process's own windows are never placed. Outside an X11 session the
// assistant, when given, is told so. The windows must outlive the task, or the context when one
// is given: once the context is gone the task no longer reads them, and gives false.
QCoro::Task<bool> perform(Windows& windows, WindowAction action,
    std::optional<FrontApplication> app, Informer* assistant, QObject* context = nullptr);
// Asks the desktop to arrange its icons by name: no desktop here takes that request, which the
// assistant says.
void cleanUpDesktop(Informer& assistant);
} // namespace WindowManager
