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

struct SpeechEngineHostProcess::Call {
    bool done = false;
    bool ok = false;
    QVariant value;
};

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
            failAll(u"Le programme de Sarmenta n'a pas pu démarrer."_s);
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
    const qint64 id = m_nextCall++;
    auto waiting = std::make_shared<Call>();
    m_calls.insert(id, waiting);
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, this,
        [this, id] { settle(id, false, u"Sarmenta n'a pas répondu à temps."_s); });
    limit.start(limitMs);
    message.insert(u"id"_s, id);
    // Written once the process runs: QProcess keeps it until then.
    m_process->write(SpeechFrames::encode(message));
    while (!waiting->done)
        co_await qCoro(this, &SpeechEngineHostProcess::callSettled);
    if (!waiting->ok)
        throw MessageFailure(waiting->value.toString());
    QVariant value = waiting->value;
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
            settle(id, true, message->value(u"value"_s).toVariant());
        else
            settle(id, false, message->value(u"error"_s).toString());
    }
    if (m_reader.failed()) {
        qCWarning(lcEngineProcess, "speech helper sent a bad frame");
        ended(u"Réponse inattendue de Sarmenta."_s);
    }
}

void SpeechEngineHostProcess::ended(const QString& message)
{
    failAll(message);
    dropProcess();
    Q_EMIT processEnded();
}

void SpeechEngineHostProcess::settle(qint64 id, bool ok, const QVariant& value)
{
    const std::shared_ptr<Call> waiting = m_calls.take(id);
    if (!waiting)
        return;
    waiting->done = true;
    waiting->ok = ok;
    waiting->value = value;
    Q_EMIT callSettled();
}

void SpeechEngineHostProcess::failAll(const QString& message)
{
    const QList<qint64> ids = m_calls.keys();
    for (const qint64 id : ids)
        settle(id, false, message);
}

void SpeechEngineHostProcess::release()
{
    failAll(u"Sarmenta a été libéré."_s);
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
