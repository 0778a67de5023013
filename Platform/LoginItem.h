#pragma once

#include <QString>

// Starting Tavio when the user logs in: the freedesktop autostart file
// $XDG_CONFIG_HOME/autostart/fr.vun.tavio.desktop (~/.config when unset), which the desktop's
// session manager reads at login.
namespace LoginItem {
// The autostart file's path.
QString path();
// True when the autostart file is there, not hidden, and starts exactly this program.
bool isEnabled(const QString& program);
// Writes the autostart file atomically, to start the program (an absolute path) with no
// arguments. False with the reason, in French, in error when it cannot.
bool enable(const QString& program, QString* error);
// Removes the autostart file; a missing file is no failure.
void disable();
// The program as an Exec value of a desktop entry: quoted and escaped where the freedesktop
// rules ask for it, so that the entry starts that path and nothing else.
QString execValue(const QString& program);
} // namespace LoginItem
