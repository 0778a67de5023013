/*
 * Speaks queued texts through a web page that synthesises them and an audio output that plays the
 * samples. say() queues a text and a single pump() works through the queue, loading the page when
 * needed, decoding each reply and scheduling it. The queue's generation, noted before each
 * synthesis, tells whether speech was stopped meanwhile. Once nothing is left, settle() stops the
 * output and starts an idle delay, after which tearDown() releases page and output until the next
 * text. The coroutines check a weak pointer after waiting, as the object may be gone.
 */
#include "Tavio/Voice/SarmentaVoice.h"

#include "Platform/AudioOut.h"
#include "Platform/SpeechEngineHost.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QtEndian>

#include <bit>
#include <cmath>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSarmenta, "fr.vun.tavio.sarmenta")

QString SarmentaFailure::description() const
{
    switch (m_kind) {
    case Kind::missing:
        return u"Sarmenta absent du paquet de l'app."_s;
    case Kind::badReply:
        return u"Réponse inattendue de Sarmenta."_s;
    }
    return {};
}

SarmentaVoice::SarmentaVoice(std::optional<QString> folder, SpeechEngineHost& host, AudioOut& out,
    Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_host(host)
    , m_out(out)
    , m_idle(scheduler)
    , m_start(scheduler)
{
    // Texts are still accepted without a folder: loadPage() throws for each, and pump() hands them
    // to onFailure.
    if (!m_folder)
        qCCritical(lcSarmenta, "sarmenta not installed, using the system voice");
    connect(&m_host, &SpeechEngineHost::processEnded, this, [this] {
        qCCritical(lcSarmenta, "sarmenta web process ended");
        // The next text loads the page again.
        m_loaded = false;
    });
}

SarmentaVoice::~SarmentaVoice()
{
    if (m_engine)
        m_out.release();
}

void SarmentaVoice::say(const QString& text)
{
    // A text arriving during the idle delay keeps the loaded page and the output from being
    // released under it.
    m_idle.cancel();
    m_queue.add(text);
    if (m_pumping)
        return;
    m_pumping = true;
    // The pump starts once the caller has returned, as a task of its own.
    m_start.start(0, [this] { QCoro::connect(pump(), this, [] {}); });
}

QCoro::Task<> SarmentaVoice::pump()
{
    QPointer<SarmentaVoice> self = this;
    while (true) {
        const std::optional<QString> text = m_queue.next();
        if (!text)
            break;
        const int generation = m_queue.generation();
        QString failure;
        try {
            auto synthesis = samples(*text, speed);
            const QList<float> got = co_await synthesis;
            if (!self)
                co_return;
            // Speech stopped meanwhile: its samples are dropped.
            if (generation == m_queue.generation())
                play(got, generation);
        } catch (const Failure& error) {
            failure = error.description();
        }
        if (!self)
            co_return;
        if (!failure.isEmpty()) {
            qCCritical(lcSarmenta, "sarmenta failed: %s", qPrintable(failure));
            // The failure of a text whose speech was stopped meanwhile is logged but not passed
            // on, or it would be spoken elsewhere after the stop.
            if (generation == m_queue.generation() && onFailure)
                onFailure(*text);
        }
    }
    // Nothing suspends between finding the queue empty and this line, so a text added on this
    // thread is either taken by this loop or starts a new pump.
    m_pumping = false;
    settle();
}

QCoro::Task<QList<float>> SarmentaVoice::samples(QString text, double at)
{
    auto load = loadPage();
    co_await load;
    auto speaking = m_host.speak(text, at);
    const QVariant reply = co_await speaking;
    co_return samplesOf(reply);
}

// Expects a base64 string of little-endian 32-bit floats and throws on another type or on invalid
// base64. An empty string gives an empty list, which play() ignores.
QList<float> SarmentaVoice::samplesOf(const QVariant& reply)
{
    if (reply.typeId() != QMetaType::QString)
        throw SarmentaFailure(SarmentaFailure::Kind::badReply);
    const auto decoded = QByteArray::fromBase64Encoding(
        reply.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw SarmentaFailure(SarmentaFailure::Kind::badReply);
    const QByteArray& bytes = *decoded;
    QList<float> result;
    result.reserve(bytes.size() / 4);
    // Bytes 00 00 80 3F read as 0x3F800000, which is 1.0. An incomplete last sample is dropped: 10
    // bytes give two samples.
    for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4)
        result.append(std::bit_cast<float>(qFromLittleEndian<quint32>(bytes.constData() + at)));
    return result;
}

QCoro::Task<> SarmentaVoice::loadPage()
{
    if (m_loaded)
        co_return;
    if (m_failed || !m_folder)
        throw SarmentaFailure(SarmentaFailure::Kind::missing);
    QPointer<SarmentaVoice> self = this;
    QString failure;
    try {
        auto loading = m_host.load(*m_folder);
        const QVariant ready = co_await loading;
        const bool number = ready.typeId() == QMetaType::Double || ready.typeId() == QMetaType::Int
            || ready.typeId() == QMetaType::LongLong;
        // The page must answer with the very rate at which play() starts the output; another rate
        // would play at the wrong speed and pitch. The number may arrive as an integer or a
        // double, hence the three types.
        if (!number || ready.toDouble() != sampleRate)
            throw SarmentaFailure(SarmentaFailure::Kind::badReply);
    } catch (const Failure& error) {
        failure = error.description();
    }
    // Throws instead of returning, because samples() would otherwise go on to use m_host of a
    // destroyed object.
    if (!self)
        throw SarmentaFailure(SarmentaFailure::Kind::missing);
    if (!failure.isEmpty()) {
        // For good: every later text goes to the system voice.
        m_failed = true;
        m_host.release();
        qCCritical(
            lcSarmenta, "sarmenta unavailable, using the system voice: %s", qPrintable(failure));
        throw MessageFailure(failure);
    }
    m_loaded = true;
    qCInfo(lcSarmenta, "sarmenta loaded");
}

void SarmentaVoice::play(const QList<float>& samples, int generation)
{
    // Nothing would be scheduled to play, so the queue must not be told of any samples.
    if (samples.isEmpty())
        return;
    // Set before the start is tried, so that tearDown() or the destructor releases the output even
    // when starting fails.
    m_engine = true;
    if (!m_out.isRunning()) {
        if (const std::optional<QString> failure = m_out.start(sampleRate))
            throw MessageFailure(*failure);
    }
    // Counted before scheduling, so that the didPlay() of the callback cannot come ahead of it.
    m_queue.didSchedule();
    QPointer<SarmentaVoice> self = this;
    m_out.schedule(samples, [self, generation] {
        if (!self)
            return;
        self->m_queue.didPlay(generation);
        self->settle();
    });
}

void SarmentaVoice::stopPlayer()
{
    if (m_engine)
        m_out.stopPlayer();
}

void SarmentaVoice::settle()
{
    // Called both when the pump ends and when samples have played: synthesis can finish before
    // playback or after it, and only the call that finds nothing left goes on.
    if (busy())
        return;
    if (m_engine)
        m_out.stop();
    if (onIdle)
        onIdle();
    m_idle.start(idleMs, [this] {
        if (!busy())
            tearDown();
    });
}

void SarmentaVoice::tearDown()
{
    qCInfo(lcSarmenta, "sarmenta idle: released");
    m_idle.cancel();
    m_host.release();
    m_loaded = false;
    if (m_engine)
        m_out.release();
    // Keeps the destructor from releasing the output a second time; the next play() sets it again.
    m_engine = false;
}
