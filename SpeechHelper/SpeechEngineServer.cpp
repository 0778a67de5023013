#include "SpeechHelper/SpeechEngineServer.h"

#include "Base/Failure.h"
#include "Platform/SpeechEngineHostWeb.h"

#include <QCborValue>
#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;

SpeechEngineServer::SpeechEngineServer(
    int input, int output, SpeechEngineHostWeb& host, QObject* parent)
    : QObject(parent)
    , m_input(input)
    , m_output(output)
    , m_host(host)
    , m_notifier(new QSocketNotifier(input, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &SpeechEngineServer::readInput);
    connect(&m_host, &SpeechEngineHost::processEnded, this, [this] {
        QCborMap event;
        event.insert(u"event"_s, u"ended"_s);
        send(event);
    });
}

void SpeechEngineServer::readInput()
{
    char chunk[65536];
    const ssize_t got = ::read(m_input, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (got <= 0) {
        m_notifier->setEnabled(false);
        Q_EMIT inputEnded();
        return;
    }
    m_reader.append(QByteArray(chunk, got));
    while (const std::optional<QCborMap> message = m_reader.next())
        QCoro::connect(answer(*message), this, [] {});
    if (m_reader.failed()) {
        m_notifier->setEnabled(false);
        Q_EMIT inputEnded();
    }
}

QCoro::Task<> SpeechEngineServer::answer(QCborMap message)
{
    const QCborValue id = message.value(u"id"_s);
    const QString kind = message.value(u"call"_s).toString();
    QCborMap reply;
    reply.insert(u"id"_s, id);
    try {
        QVariant value;
        if (kind == u"load"_s) {
            auto loading = m_host.load(message.value(u"folder"_s).toString());
            value = co_await loading;
        } else if (kind == u"speak"_s) {
            auto speaking = m_host.speak(
                message.value(u"text"_s).toString(), message.value(u"speed"_s).toDouble(1.0));
            value = co_await speaking;
        } else {
            throw MessageFailure(u"Réponse inattendue de Sarmenta."_s);
        }
        reply.insert(u"ok"_s, true);
        reply.insert(u"value"_s, QCborValue::fromVariant(value));
    } catch (const Failure& failure) {
        reply.insert(u"ok"_s, false);
        reply.insert(u"error"_s, failure.description());
    }
    send(reply);
}

void SpeechEngineServer::send(const QCborMap& message)
{
    // Frames are small beside a pipe's reader, which reads as they come: a plain blocking write.
    const QByteArray frame = SpeechFrames::encode(message);
    qsizetype at = 0;
    while (at < frame.size()) {
        const ssize_t put = ::write(m_output, frame.constData() + at, size_t(frame.size() - at));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            Q_EMIT inputEnded();
            return;
        }
        at += put;
    }
}
