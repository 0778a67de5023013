#include "support/SecretLog.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>

#include <cstdio>

namespace {
// The handler is process-wide and messages come from any thread.
QMutex lock;
SecretLog* active = nullptr;
} // namespace

SecretLog::SecretLog(QList<QByteArray> secrets)
    : m_secrets(std::move(secrets))
{
    // A debug message carrying a token counts as much as a warning.
    QLoggingCategory::setFilterRules(QStringLiteral("fr.vun.tavio.*=true"));
    const QMutexLocker locked(&lock);
    active = this;
    m_previous = qInstallMessageHandler(&SecretLog::handle);
}

SecretLog::~SecretLog()
{
    {
        const QMutexLocker locked(&lock);
        qInstallMessageHandler(m_previous);
        active = nullptr;
    }
    QLoggingCategory::setFilterRules(QString());
    const QStringList found = leaks();
    if (!found.isEmpty() && !QTest::currentTestFailed())
        QTest::qFail(qPrintable(QStringLiteral("a secret was logged: ") + found.first()), __FILE__,
            __LINE__);
}

void SecretLog::watch(const QByteArray& secret)
{
    const QMutexLocker locked(&lock);
    m_secrets.append(secret);
}

QStringList SecretLog::messages() const
{
    const QMutexLocker locked(&lock);
    return m_messages;
}

QStringList SecretLog::leaks() const
{
    const QMutexLocker locked(&lock);
    QStringList found;
    for (const QString& message : m_messages) {
        const QByteArray bytes = message.toUtf8();
        for (const QByteArray& secret : m_secrets)
            if (!secret.isEmpty() && bytes.contains(secret)) {
                found.append(message);
                break;
            }
    }
    return found;
}

void SecretLog::handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    QtMessageHandler previous = nullptr;
    {
        const QMutexLocker locked(&lock);
        if (active) {
            active->m_messages.append(
                QString::fromUtf8(context.category ? context.category : "default")
                + QStringLiteral(": ") + text);
            previous = active->m_previous;
        }
    }
    if (previous)
        previous(type, context, text);
    else
        fprintf(stderr, "%s\n", qUtf8Printable(text));
}
