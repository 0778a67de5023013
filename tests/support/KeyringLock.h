#pragma once

#include <QByteArray>
#include <QString>

// Locks and unlocks the session keyring's default collection the way the desktop does, over
// gnome-keyring's D-Bus interfaces: Lock of the Secret Service, and the daemon's own unlock with
// the master password, which needs no prompter. Only for a keyring that a test session of its
// own started: locking the shared one would fail every keyring test running beside it.
class KeyringLock {
public:
    // The password scripts/test-session gives the keyring it creates.
    explicit KeyringLock(QByteArray password = "tavio-test")
        : m_password(std::move(password))
    {
    }

    // Each returns false, with the reason in error(), when the keyring did not do it.
    bool lock();
    bool unlock();
    // What the collection's "Locked" property says now; false when it cannot be read.
    bool isLocked();
    QString error() const { return m_error; }

private:
    QString defaultCollection();

    QByteArray m_password;
    QString m_error;
};
