#include "Platform/CommandRecognizer.h"

#include "Base/Defaults.h"

#include <QCoroProcess>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QtEndian>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcRecognizer, "fr.vun.tavio.recognizer")

namespace {

// How long a command may take to start before dictation counts as unavailable.
constexpr int startMs = 5000;

void appendLE32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLE16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// One run of the command. Its reports stop when it is destroyed.
class CommandRecognition final : public Recognition {
public:
    CommandRecognition(std::unique_ptr<QProcess> process, Recognizer::Handler handler)
        : m_process(std::move(process))
        , m_handler(std::move(handler))
    {
        QProcess* p = m_process.get();
        QObject::connect(p, &QProcess::readyReadStandardOutput, p, [this] { readOut(); });
        QObject::connect(p, &QProcess::readyReadStandardError, p, [this] { readErr(); });
        QObject::connect(p, &QProcess::finished, p,
            [this](int code, QProcess::ExitStatus status) { ended(code, status); });
    }
    ~CommandRecognition() override
    {
        // Its owner may drop it from one of its own reports: the process goes later.
        m_process->disconnect();
        if (m_process->state() != QProcess::NotRunning)
            m_process->kill();
        m_process.release()->deleteLater();
    }

    void append(const QByteArray& pcm) override
    {
        if (m_process->state() == QProcess::Running && !m_closed)
            m_process->write(pcm);
    }
    void finish() override
    {
        if (m_closed)
            return;
        m_closed = true;
        m_process->closeWriteChannel();
    }
    void cancel() override
    {
        m_cancelled = true;
        if (m_process->state() != QProcess::NotRunning)
            m_process->kill();
    }

private:
    void readOut()
    {
        m_out += m_process->readAllStandardOutput();
        qsizetype newline;
        while ((newline = m_out.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_out.left(newline)).trimmed();
            m_out.remove(0, newline + 1);
            heard(line);
        }
    }
    void readErr()
    {
        m_err += m_process->readAllStandardError();
        const QList<QByteArray> lines = m_err.split('\n');
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            const QString text = QString::fromUtf8(*line).trimmed();
            if (!text.isEmpty()) {
                m_lastError = text;
                break;
            }
        }
        // Keep only what an unfinished last line needs.
        m_err = lines.last();
    }
    void heard(const QString& line)
    {
        if (line.isEmpty() || m_cancelled)
            return;
        m_last = line;
        m_handler({ line, RecognitionResult::End::none, {} });
    }
    void ended(int code, QProcess::ExitStatus status)
    {
        readOut();
        readErr();
        if (!m_out.isEmpty()) {
            heard(QString::fromUtf8(m_out).trimmed());
            m_out.clear();
        }
        if (m_cancelled) {
            m_handler({ std::nullopt, RecognitionResult::End::silent, {} });
            return;
        }
        if (status == QProcess::NormalExit && code == 0) {
            if (m_last)
                m_handler({ m_last, RecognitionResult::End::done, {} });
            else
                m_handler({ std::nullopt, RecognitionResult::End::silent, {} });
            return;
        }
        QString message = m_lastError;
        if (message.isEmpty())
            message = status == QProcess::CrashExit
                ? u"Le moteur de dictée s'est arrêté brutalement."_s
                : u"Le moteur de dictée a terminé avec le code %1."_s.arg(code);
        qCWarning(lcRecognizer) << "command failed:" << code << message;
        m_handler({ m_last, RecognitionResult::End::failed, message });
    }

    std::unique_ptr<QProcess> m_process;
    Recognizer::Handler m_handler;
    QByteArray m_out;
    QByteArray m_err;
    QString m_lastError;
    std::optional<QString> m_last;
    bool m_closed = false;
    bool m_cancelled = false;
};

} // namespace

CommandRecognizer::CommandRecognizer(Defaults& defaults)
    : m_defaults(defaults)
{
}

QStringList CommandRecognizer::command() const
{
    QStringList parts;
    if (const auto list = m_defaults.list(key)) {
        for (const QVariant& part : *list) {
            if (part.typeId() != QMetaType::QString)
                return {};
            parts.append(part.toString());
        }
    } else if (const auto line = m_defaults.string(key)) {
        parts = QProcess::splitCommand(*line);
    }
    if (parts.isEmpty() || parts.first().trimmed().isEmpty())
        return {};
    return parts;
}

bool CommandRecognizer::isConfigured() const
{
    return !command().isEmpty();
}

QByteArray CommandRecognizer::wavHeader(AudioCapture::Format format)
{
    // Lengths of 0xFFFFFFFF: the stream's end is the end of the input.
    const quint16 channels = quint16(format.channels);
    const quint32 rate = quint32(format.sampleRate);
    QByteArray header("RIFF");
    appendLE32(header, 0xFFFFFFFFu);
    header.append("WAVEfmt ");
    appendLE32(header, 16);
    appendLE16(header, 1); // PCM
    appendLE16(header, channels);
    appendLE32(header, rate);
    appendLE32(header, rate * channels * 2);
    appendLE16(header, quint16(channels * 2));
    appendLE16(header, 16);
    header.append("data");
    appendLE32(header, 0xFFFFFFFFu);
    return header;
}

QCoro::Task<std::unique_ptr<Recognition>> CommandRecognizer::start(
    AudioCapture::Format format, Handler handler)
{
    const QStringList parts = command();
    if (parts.isEmpty() || !format.valid())
        co_return std::unique_ptr<Recognition>();
    auto process = std::make_unique<QProcess>();
    process->setProgram(parts.first());
    process->setArguments(parts.mid(1));
    process->setProcessChannelMode(QProcess::SeparateChannels);
    QPointer<QProcess> guard = process.get();
    process->start(QIODevice::ReadWrite);
    const bool started = co_await qCoro(process.get()).waitForStarted(startMs);
    if (!guard || !started) {
        qCWarning(lcRecognizer) << "command did not start:" << parts.first()
                                << (guard ? process->errorString() : QString());
        co_return std::unique_ptr<Recognition>();
    }
    process->write(wavHeader(format));
    std::unique_ptr<Recognition> recognition
        = std::make_unique<CommandRecognition>(std::move(process), std::move(handler));
    co_return recognition;
}
