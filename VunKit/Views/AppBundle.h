#pragma once

#include <QString>

#include <optional>

// The program as installed: where it runs from and the version it carries. A program run from
// its build folder is not installed and has no version of its own.
namespace AppBundle {
// The project's version, which the program always carries.
QString projectVersion();
// Whether the program runs from the folder it is installed to.
bool isInstalled();
// Whether a program folder is the installed one.
bool isInstallFolder(const QString& programFolder);
// The project's version when installed; nothing otherwise.
std::optional<QString> version();
} // namespace AppBundle
