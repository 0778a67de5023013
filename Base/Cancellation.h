#pragma once

#include <QObject>

// A request to stop a running piece of work, made once by its owner and seen by whoever does
// the work: a network reply connected to it is aborted, a step about to start checks it.
class Cancellation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isCancelled() const { return m_cancelled; }
    // Marks the work cancelled and tells it, once.
    void cancel();

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};
