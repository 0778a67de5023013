#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Watches the log while it lives: every message of any category and level (the application's
// debug messages turned on) is recorded and passed on to the handler before it. On its end it
// fails the running test when a watched secret appeared in a message, naming the message, unless
// the test already failed. Tests that handle a token or a key keep one per test function
// (made in init(), reset in cleanup()).
class SecretLog {
public:
    explicit SecretLog(QList<QByteArray> secrets);
    ~SecretLog();
    SecretLog(const SecretLog&) = delete;
    SecretLog& operator=(const SecretLog&) = delete;

    void watch(const QByteArray& secret);
    // Every message recorded so far, as "category: text".
    QStringList messages() const;
    // The messages that hold a watched secret.
    QStringList leaks() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QList<QByteArray> m_secrets;
    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
};
