#pragma once

#include "VunKit/WhatsNew.h"

#include <QString>

#include <optional>

class Defaults;
class QWidget;

// The what's-new window and the launch check, for this program.
namespace WhatsNewWindow {
// The changelog the program carries; empty when missing or not UTF-8.
QString bundledChangelog();
// Records the running version as the last seen one, in the user's defaults; shows nothing.
// A program run from its build folder has no version and records nothing.
void showIfUpdated(const QString& appName, Defaults& defaults);
// Opens "Quoi de neuf" with these entries, or the whole changelog; closes the one open before.
QWidget* show(
    const QString& appName, const std::optional<QList<ChangelogEntry>>& entries = std::nullopt);
// The window opened last, while it exists.
QWidget* current();
} // namespace WhatsNewWindow
