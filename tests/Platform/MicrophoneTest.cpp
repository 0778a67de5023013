// The microphone's use on a private PulseAudio of the test's own, with a null source as the
// only input: idle, then in use while parecord reads it, idle again after. A server that does
// not start fails the test.
#include "Platform/MicrophonePulse.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A sound server in the test's folder, stopped with the test.
class PrivatePulse {
public:
    explicit PrivatePulse(TempEnv& env)
        : m_socket(env.root() + u"/pulse-native"_s)
    {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(u"XDG_RUNTIME_DIR"_s, env.root());
        variables.insert(u"PULSE_RUNTIME_PATH"_s, env.root() + u"/pulse"_s);
        variables.insert(u"PULSE_STATE_PATH"_s, env.root() + u"/pulse-state"_s);
        m_server.setProcessEnvironment(variables);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(u"pulseaudio"_s,
            { u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"-n"_s, u"--use-pid-file=no"_s,
                u"--disable-shm=yes"_s, u"--log-level=error"_s,
                u"--load=module-native-protocol-unix auth-anonymous=1 socket="_s + m_socket,
                u"--load=module-null-source source_name=micro"_s });
        env.setVariable("PULSE_SERVER", (u"unix:"_s + m_socket).toUtf8());
    }
    ~PrivatePulse()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(3000))
            m_server.kill();
        m_server.waitForFinished(3000);
    }
    // Waits for the server to answer.
    bool ready()
    {
        if (!m_server.waitForStarted(5000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            QProcess info;
            info.start(u"pactl"_s, { u"info"_s });
            if (info.waitForFinished(3000) && info.exitStatus() == QProcess::NormalExit
                && info.exitCode() == 0)
                return true;
            if (m_server.state() != QProcess::Running)
                return false;
            QTest::qWait(100);
        }
        return false;
    }

private:
    QString m_socket;
    QProcess m_server;
};

} // namespace

class MicrophoneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void inUseWhileRecorded()
    {
        TempEnv env;
        MicrophonePulse microphone;
        // No server at all reads as idle, at once.
        env.setVariable("PULSE_SERVER", (u"unix:"_s + env.root() + u"/nobody"_s).toUtf8());
        QElapsedTimer asked;
        asked.start();
        QVERIFY(!microphone.inUse());
        QVERIFY(asked.elapsed() < 2 * MicrophonePulse::deadlineMs);

        PrivatePulse server(env);
        QVERIFY2(server.ready(), "the private PulseAudio did not start");
        QVERIFY(!microphone.inUse());

        QProcess recorder;
        recorder.start(u"parecord"_s,
            { u"--device=micro"_s, u"--file-format=wav"_s, env.root() + u"/heard.wav"_s });
        QVERIFY(recorder.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(microphone.inUse(), 5000);
        recorder.terminate();
        QVERIFY(recorder.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!microphone.inUse(), 5000);

        // An output's monitor as the default input is no microphone, recorded or not.
        QCOMPARE(QProcess::execute(
                     u"pactl"_s, { u"load-module"_s, u"module-null-sink"_s, u"sink_name=sortie"_s })
                >= 0,
            true);
        QCOMPARE(
            QProcess::execute(u"pactl"_s, { u"set-default-source"_s, u"sortie.monitor"_s }), 0);
        QProcess monitor;
        monitor.start(u"parecord"_s,
            { u"--device=sortie.monitor"_s, u"--file-format=wav"_s, env.root() + u"/out.wav"_s });
        QVERIFY(monitor.waitForStarted(5000));
        QTest::qWait(1000);
        QVERIFY(monitor.state() == QProcess::Running);
        QVERIFY(!microphone.inUse());
        monitor.terminate();
        QVERIFY(monitor.waitForFinished(5000));
    }
};

TAVIO_TEST(MicrophoneTest)
#include "MicrophoneTest.moc"
