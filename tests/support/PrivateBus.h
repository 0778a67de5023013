#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

// A session bus of the test's own, with no service files: nothing on it starts on demand. Who
// uses it decides where its address goes (this process's environment or a child's); the daemon
// ends with it.
class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts the daemon; its address, or an empty array when it did not start.
    QByteArray start();
    // Ends the daemon; false when it had to be killed.
    bool stop();

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
};
