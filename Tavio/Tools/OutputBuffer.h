#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

// The bytes a script has written, shared between the thread that reads its pipe and the main
// thread. Bounded: past 262,144 bytes only the last 196,608 are kept.
class OutputBuffer {
public:
    static constexpr qsizetype limit = 262144;
    static constexpr qsizetype kept = 196608;

    // Adds the bytes; true when the caller must schedule an update of the shown output.
    bool append(const QByteArray& bytes);
    // The whole buffer as text, and the next append asks for an update again.
    QString takeText();
    // The same text, leaving the update flag alone.
    QString text() const;
    qsizetype size() const;

private:
    QString decodeLocked() const;

    mutable QMutex m_lock;
    QByteArray m_data;
    bool m_pending = false;
};
