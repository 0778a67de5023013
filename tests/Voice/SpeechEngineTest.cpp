/*
 * Tests the speech engine that runs in a Qt WebEngine page, through SpeechEngineHostWeb. load()
 * gives what the page reports once ready, and speak() gives a reply from which SarmentaVoice takes
 * the samples; both are run to a TaskOutcome whose value is empty on failure. The rendered speech
 * is written as a WAV file and measured by sox. Other tests kill the render process under a
 * pending call, or load a page of their own that tries to reach a server and files. A page has to
 * be loaded before speak() can work.
 */
#include "Platform/SpeechEngineHostWeb.h"
#include "Tavio/Voice/SarmentaVoice.h"
#include "support/HttpServer.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWebEnginePage>
#include <QtEndian>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Before the application object: the scheme exists only when registered first.
const int prepared = (SpeechEngineHostWeb::prepare(), 0);

QString engineFolder()
{
    return QStringLiteral(TAVIO_SARMENTA_DIR);
}

bool engineInstalled()
{
    // The wasm file stands for the whole installed engine.
    return QFile::exists(engineFolder() + u"/espeak-ng.wasm"_s);
}

// The samples as a 16-bit WAV file, for sox to measure.
void writeWav(const QString& path, const QList<float>& samples)
{
    QByteArray data;
    for (const float sample : samples) {
        char le[2];
        // The top is clamped to 32767/32768 because 1.0 * 32768 is one more than a qint16 holds.
        // So 0.5 gives 16384, 1.0 gives 32767 and -1.0 gives -32768.
        qToLittleEndian(qint16(std::clamp(sample, -1.0f, 32767.0f / 32768) * 32768), le);
        data.append(le, 2);
    }
    QByteArray wav("RIFF");
    const auto le32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    const auto le16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    // The RIFF size counts what follows it: the other 36 header bytes and the samples. 100 samples
    // make 36 + 200 = 236.
    le32(quint32(36 + data.size()));
    wav.append("WAVEfmt ");
    // The format chunk: its length of 16, PCM, one channel, the rate, the bytes per second, the
    // bytes per sample frame and the bits per sample. With one 16-bit channel a frame is 2 bytes,
    // hence the rate times 2.
    le32(16);
    le16(1);
    le16(1);
    le32(SarmentaVoice::sampleRate);
    le32(SarmentaVoice::sampleRate * 2);
    le16(2);
    le16(16);
    wav.append("data");
    le32(quint32(data.size()));
    wav.append(data);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(wav);
}

// sox's measures of a sound file: "Length (seconds)", "Maximum amplitude", "RMS amplitude"…
QMap<QString, double> soxStat(const QString& path)
{
    QProcess sox;
    // With -n sox writes no sound, and its stat effect prints the measures on standard error,
    // which is why they are read from there.
    sox.start(u"sox"_s, { path, u"-n"_s, u"stat"_s });
    sox.waitForFinished(30000);
    QMap<QString, double> stats;
    const QStringList lines = QString::fromUtf8(sox.readAllStandardError()).split(u'\n');
    for (const QString& line : lines) {
        // The name is cut at the first colon and keeps its inner spaces, so the RMS measure has to
        // be looked up with its whole run of spaces. A line without a colon is passed over.
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0)
            stats.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed().toDouble());
    }
    return stats;
}

} // namespace

class SpeechEngineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(prepared == 0); }

    void readyGivesTheSampleRate()
    {
        if (!engineInstalled())
            QSKIP("espeak-ng is not installed: npm ci in Resources/Sarmenta could not run");
        SpeechEngineHostWeb host;
        const TaskOutcome<QVariant> ready = Tasks::run(host.load(engineFolder()), 60000);
        QVERIFY(ready.value);
        // A number, not its text; whole numbers cross the channel as integers.
        QVERIFY(ready.value->typeId() == QMetaType::LongLong
            || ready.value->typeId() == QMetaType::Double);
        QCOMPARE(ready.value->toDouble(), 22050.0);
    }

    void rendersFrenchSpeech()
    {
        if (!engineInstalled())
            QSKIP("espeak-ng is not installed: npm ci in Resources/Sarmenta could not run");
        if (QStandardPaths::findExecutable(u"sox"_s).isEmpty())
            QSKIP("sox is not installed");
        TempEnv env;
        SpeechEngineHostWeb host;
        QVERIFY(Tasks::run(host.load(engineFolder()), 60000).value);
        const QString sentence
            = u"Bonjour, il est dix heures et ta réunion commence dans cinq minutes."_s;
        QMap<double, double> lengths;
        for (const double speed : { 0.7, 1.0, 1.3 }) {
            const TaskOutcome<QVariant> reply = Tasks::run(host.speak(sentence, speed), 30000);
            QVERIFY(reply.value);
            const QList<float> samples = SarmentaVoice::samplesOf(*reply.value);
            const QString wav = env.root() + u"/speech-%1.wav"_s.arg(speed);
            writeWav(wav, samples);
            const QMap<QString, double> stats = soxStat(wav);
            // The keys are the loop's own doubles, so looking up the same literals below finds
            // them exactly.
            lengths.insert(speed, stats.value(u"Length (seconds)"_s));
            if (speed == 1.0) {
                QVERIFY2(lengths[speed] > 2.0 && lengths[speed] < 10.0,
                    qPrintable(QString::number(lengths[speed])));
                const double peak = stats.value(u"Maximum amplitude"_s);
                // Clipped speech would peak near 32767/32768, about 0.99997, and so fail the upper
                // bound.
                QVERIFY2(peak > 0.1 && peak < 0.999, qPrintable(QString::number(peak)));
                // The RMS rules out a file that is silent but for a click, which the peak alone
                // would let through.
                QVERIFY(stats.value(u"RMS     amplitude"_s) > 0.01);
            }
        }
        QVERIFY(lengths[1.3] < lengths[1.0]);
        QVERIFY(lengths[1.0] < lengths[0.7]);
    }

    void endedProcessFailsAtOnce()
    {
        if (!engineInstalled())
            QSKIP("espeak-ng is not installed: npm ci in Resources/Sarmenta could not run");
        SpeechEngineHostWeb host;
        QSignalSpy ended(&host, &SpeechEngineHost::processEnded);
        // Runs the task, kills the page's render process and tells whether the task then ended
        // without a value. It is also false when no render process appears within 20 s.
        const auto killed = [&](QCoro::Task<QVariant> task) {
            TaskOutcome<QVariant> outcome;
            bool done = false;
            // The runner writes to outcome and done, so it is declared after them and destroyed
            // before them, on the early return too.
            QCoro::Task<> runner = Tasks::capture(std::move(task), outcome, done);
            // While a load begins there may be no page yet, and the process id is 0 until the
            // render process has started.
            if (!QTest::qWaitFor(
                    [&] { return host.page() && host.page()->renderProcessPid() > 0; }, 20000))
                return false;
            ::kill(pid_t(host.page()->renderProcessPid()), SIGKILL);
            // Well before the load's and the speech's limits.
            return QTest::qWaitFor([&] { return done; }, 10000) && !outcome.value;
        };
        // The first kill comes during a load. The host must then have let its page go and be able
        // to load again.
        QVERIFY(killed(host.load(engineFolder())));
        QVERIFY(!host.page());
        QVERIFY(Tasks::run(host.load(engineFolder()), 60000).value);
        QString text;
        // Forty sentences keep the engine at work, so the speech cannot be over before the kill.
        for (int i = 0; i < 40; ++i)
            text += u"Une phrase assez longue pour occuper le moteur un moment. "_s;
        QVERIFY(killed(host.speak(text, 1.0)));
        QVERIFY(!ended.isEmpty());
        QVERIFY(!host.page());
        // speak() does not load the page again by itself: without one it fails.
        QVERIFY(!Tasks::run(host.speak(u"Plus de page."_s, 1.0)).value);
    }

    void pageReachesNothingElse()
    {
        TempEnv env;
        HttpServer server;
        const QString folder = env.root() + u"/page"_s;
        QVERIFY(QDir().mkpath(folder));
        const QString source = qEnvironmentVariable("TAVIO_TEST_SOURCE_DIR");
        // The bridge is the real one; the page and its script are the test's own.
        QVERIFY(QFile::copy(source + u"/Resources/Sarmenta/bridge.js"_s, folder + u"/bridge.js"_s));
        env.writeFile(folder + u"/tavio.html"_s,
            "<!DOCTYPE html><html><head><script src=\"qwebchannel.js\"></script>"
            "<script type=\"module\" src=\"bridge.js\"></script>"
            "<link rel=\"stylesheet\" href=\""
                + server.url(u"/style"_s).toEncoded()
                + "\">"
                  "</head><body><img src=\""
                + server.url(u"/image"_s).toEncoded() + "\"></body></html>");
        QFile tryOut(QFINDTESTDATA("fixtures/escapes.js"));
        QVERIFY(tryOut.open(QIODevice::ReadOnly));
        // The server's address is known only now, so it is put into the fixture's text in place of
        // the marker.
        env.writeFile(folder + u"/tavio.js"_s,
            tryOut.readAll().replace("SERVER", server.baseUrl().toEncoded()));
        SpeechEngineHostWeb host;
        const TaskOutcome<QVariant> ready = Tasks::run(host.load(folder), 60000);
        QVERIFY(ready.value);
        // This page's ready value is not a sample rate but the JSON text of what each attempt
        // gave.
        const QJsonObject tried
            = QJsonDocument::fromJson(ready.value->toString().toUtf8()).object();
        QCOMPARE(tried.value(u"fetch"_s).toString(), u"failed"_s);
        QCOMPARE(tried.value(u"xhr"_s).toString(), u"failed"_s);
        QCOMPARE(tried.value(u"socket"_s).toString(), u"failed"_s);
        QCOMPARE(tried.value(u"file"_s).toString(), u"failed"_s);
        QCOMPARE(tried.value(u"missing"_s).toString(), u"failed"_s);
        // The control: one request does work, so the failures above are not those of a page where
        // nothing loads.
        QCOMPARE(tried.value(u"own"_s).toString(), u"ok"_s);
        // The page then tries to navigate away, to the server and to a file.
        QTest::qWait(1500);
        // The server's own list also covers the stylesheet and the image, whose outcome the
        // script's answers do not include.
        QVERIFY(server.requests().isEmpty());
        QVERIFY(host.page());
        // Still on its own scheme, so neither navigation took the page away.
        QCOMPARE(host.page()->url().scheme(), u"tavio-voice"_s);
    }
};

TAVIO_TEST(SpeechEngineTest)
#include "SpeechEngineTest.moc"
