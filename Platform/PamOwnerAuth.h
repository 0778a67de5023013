#pragma once

#include "Platform/OwnerAuth.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QThread;

// The owner's check through PAM: the current user's password (or whatever the service's stack
// asks, a fingerprint among them) under the build setting's service, "tavio" unless changed; a
// missing service file takes the system's "other" stack. Each check runs on a thread of its own,
// as the stack may wait; its questions show in a password prompt on the GUI thread, which keeps
// running meanwhile. Make it on the GUI thread.
class PamOwnerAuth final : public QObject, public OwnerAuth {
    Q_OBJECT
public:
    explicit PamOwnerAuth(QObject* parent = nullptr);
    PamOwnerAuth(QString service, QObject* parent = nullptr);
    // Refuses the questions still open and waits for their checks to end.
    ~PamOwnerAuth() override;

    void authenticate(const QString& reason, std::function<void(Outcome)> done) override;

    // The name of the user running this program.
    static QString currentUser();

    struct Conversation;

private:
    // On the GUI thread: shows one question of a check's stack.
    void ask(const std::shared_ptr<Conversation>& conversation, const QString& question, bool echo,
        const QString& note);

    QString m_service;
    QList<std::shared_ptr<Conversation>> m_open;
    QList<QPointer<QThread>> m_threads;
};
