#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

// The calls a speech engine answers later, by number: each waits for its answer, its time limit
// or a failure of them all.
class SpeechCalls final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    struct Call;

    // A number for the next call.
    qint64 next() { return m_next++; }
    // Waits from now on for the call's answer, failing it with `late` after limitMs. Opened
    // before the request goes, so that no answer can come first.
    std::shared_ptr<Call> open(qint64 id, int limitMs, QString late);
    // The call's value, or a MessageFailure with its message.
    QCoro::Task<QVariant> answer(std::shared_ptr<Call> waiting);
    void settle(qint64 id, bool ok, const QVariant& value);
    void failAll(const QString& message);
    // Forgets every call; their waiters end with their own destruction.
    void clear();

Q_SIGNALS:
    // A call got its answer; its waiter looks.
    void settled();

private:
    QHash<qint64, std::shared_ptr<Call>> m_calls;
    qint64 m_next = 1;
};
