#pragma once

#include <QStringList>

class QWidget;

// The "--settings-snapshot <file.png>" mode: the settings window's frame (the sidebar with
// "Général" selected, a divider, an empty content area) drawn dark at 680 × 520 into a PNG,
// without a display (offscreen unless QT_QPA_PLATFORM is set).
namespace SettingsSnapshot {
// The process's exit status: 0 with the path printed, 64 for a usage error, 1 when nothing
// was written. Only the first argument is used.
int run(int argc, char** argv, const QStringList& arguments);
// The view drawn.
QWidget* frame();
} // namespace SettingsSnapshot
