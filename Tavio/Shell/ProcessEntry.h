#pragma once

#include <QStringList>

// The executable's entry: a command-line mode when one of its flags is present, else the
// application. Looked at before any application object exists.
namespace ProcessEntry {

enum class Mode { mcpDev, settingsSnapshot, codesCheck, toastSnapshot, normal };

struct Choice {
    Mode mode = Mode::normal;
    QStringList handedOn; // the elements after the flag's first occurrence
    bool operator==(const Choice&) const = default;
};

// Flags match whole elements exactly; the first mode of the fixed order that is present wins,
// wherever it stands. The program path counts as an element.
Choice choose(const QStringList& arguments);

// Runs the chosen mode; the process status.
int run(int argc, char** argv);

} // namespace ProcessEntry
