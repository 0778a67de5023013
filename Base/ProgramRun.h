#pragma once

#include <QString>
#include <QStringList>

// A short blocking run of a program with an argument list (never a shell). It holds its thread
// for up to the time limit: callers run it on a worker, never on the GUI thread.
struct ProgramRun {
    // How long a run may take before it is killed.
    static constexpr int defaultTimeoutMs = 5000;

    int status = -1; // -1 when it could not start, was killed or crashed
    QString out; // standard output and standard error together, as UTF-8

    // Reads /dev/null for its input, so it never waits on the caller's terminal.
    static ProgramRun run(
        const QString& program, const QStringList& arguments, int timeoutMs = defaultTimeoutMs);
};
