#include "Platform/SpeechEngineHostProcess.h"

#include "Base/Failure.h"

#include <QCborValue>
#include <QCoreApplication>
#include <QCoroSignal>
#include <QLoggingCategory>
#include <QProcess>
#include <QTimer>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcEngineProcess, "fr.vun.tavio.enginehost")

SpeechEngineHostProcess::SpeechEngineHostProcess(QString program, QObject* parent)
    : SpeechEngineHost(parent)
    , m_program(std::move(program))
{
}

SpeechEngineHostProcess::~SpeechEngineHostProcess()
{
    // Waiters are told by their own destruction; the helper must not outlive the application.
    m_calls.clear();
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
        delete m_process;
    }
}

QString SpeechEngineHostProcess::besideApplication()
{
    return QCoreApplication::applicationDirPath() + u"/tavio-speech"_s;
}

qint64 SpeechEngineHostProcess::processId() const
{
    return m_process ? m_process->processId() : 0;
}

QCoro::Task<QVariant> SpeechEngineHostProcess::load(QString folder)
{
    release();
    auto* process = new QProcess(this);
    m_process = process;
    m_reader = {};
    // Its messages go to the application's log; its output carries only frames.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
        if (process == m_process)
            readFrames();
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (process != m_process)
            return;
        if (error == QProcess::FailedToStart) {
            qCWarning(lcEngineProcess) << "speech helper did not start:" << m_program;
            m_calls.failAll(u"Le programme de Sarmenta n'a pas pu démarrer."_s);
            m_process = nullptr;
            process->deleteLater();
        }
    });
    connect(process, &QProcess::finished, this, [this, process] {
        if (process != m_process) {
            process->deleteLater();
            return;
        }
        qCWarning(lcEngineProcess, "speech helper ended");
        ended(u"Le processus de la page de Sarmenta s'est arrêté."_s);
    });
    process->start(m_program, {});
    if (!m_process)
        throw MessageFailure(u"Le programme de Sarmenta n'a pas pu démarrer."_s);
    QCborMap message;
    message.insert(u"call"_s, u"load"_s);
    message.insert(u"folder"_s, folder);
    auto loaded = call(message, loadMs);
    QVariant ready = co_await loaded;
    co_return ready;
}

QCoro::Task<QVariant> SpeechEngineHostProcess::speak(QString text, double speed)
{
    QCborMap message;
    message.insert(u"call"_s, u"speak"_s);
    message.insert(u"text"_s, text);
    message.insert(u"speed"_s, speed);
    auto spoken = call(message, speakMs);
    QVariant value = co_await spoken;
    co_return value;
}

QCoro::Task<QVariant> SpeechEngineHostProcess::call(QCborMap message, int limitMs)
{
    if (!m_process)
        throw MessageFailure(u"Sarmenta n'est pas chargé."_s);
    const qint64 id = m_calls.next();
    auto waiting = m_calls.open(id, limitMs, u"Sarmenta n'a pas répondu à temps."_s);
    message.insert(u"id"_s, id);
    // Written once the process runs: QProcess keeps it until then.
    m_process->write(SpeechFrames::encode(message));
    QVariant value = co_await m_calls.answer(std::move(waiting));
    co_return value;
}

void SpeechEngineHostProcess::readFrames()
{
    m_reader.append(m_process->readAllStandardOutput());
    while (const std::optional<QCborMap> message = m_reader.next()) {
        if (message->value(u"event"_s).toString() == u"ended"_s) {
            qCWarning(lcEngineProcess, "web process ended");
            ended(u"Le processus de la page de Sarmenta s'est arrêté."_s);
            return;
        }
        const qint64 id = message->value(u"id"_s).toInteger(-1);
        if (message->value(u"ok"_s).toBool())
            m_calls.settle(id, true, message->value(u"value"_s).toVariant());
        else
            m_calls.settle(id, false, message->value(u"error"_s).toString());
    }
    if (m_reader.failed()) {
        qCWarning(lcEngineProcess, "speech helper sent a bad frame");
        ended(u"Réponse inattendue de Sarmenta."_s);
    }
}

void SpeechEngineHostProcess::ended(const QString& message)
{
    m_calls.failAll(message);
    dropProcess();
    Q_EMIT processEnded();
}

void SpeechEngineHostProcess::release()
{
    m_calls.failAll(u"Sarmenta a été libéré."_s);
    dropProcess();
}

void SpeechEngineHostProcess::dropProcess()
{
    QProcess* process = m_process;
    m_process = nullptr;
    if (!process)
        return;
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // The helper leaves when its input closes; one that lingers is ended.
    process->closeWriteChannel();
    QTimer::singleShot(leaveMs, process, [process] { process->kill(); });
}
