#include "Platform/AudioOutQt.h"
#include "Platform/SystemVoiceSpeechd.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Whether a thread of this process has that name.
bool threadNamed(const QString& name)
{
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + u"/comm"_s));
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name)
            return true;
    }
    return false;
}

} // namespace

// The sound output and the system voice on a private PulseAudio server with a null sink.
class SpeechOutputTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"pulseaudio"_s).isEmpty())
            QSKIP("pulseaudio is not installed");
        QProcess::execute(u"pulseaudio"_s,
            { u"-D"_s, u"--exit-idle-time=-1"_s, u"-n"_s, u"--load=module-native-protocol-unix"_s,
                u"--load=module-null-sink sink_name=tts_sink"_s });
        QTRY_VERIFY(QFile::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + u"/pulse/native"_s));
    }
    void cleanupTestCase() { QProcess::execute(u"pulseaudio"_s, { u"--kill"_s }); }

    void reportsEachBufferOncePlayed()
    {
        AudioOutQt out;
        QVERIFY(!out.start(22050));
        QVERIFY(out.isRunning());
        QList<int> played;
        QElapsedTimer clock;
        clock.start();
        // Two tenths of a second, then three.
        out.schedule(QList<float>(4410, 0.25f), [&] { played.append(int(clock.elapsed())); });
        out.schedule(QList<float>(6615, -0.25f), [&] { played.append(int(clock.elapsed())); });
        QTRY_COMPARE_WITH_TIMEOUT(played.size(), 2, 5000);
        QVERIFY2(played[0] >= 150, qPrintable(QString::number(played[0])));
        QVERIFY2(played[1] >= 400, qPrintable(QString::number(played[1])));

        // Dropped samples are never reported.
        bool reported = false;
        out.schedule(QList<float>(22050, 0.25f), [&] { reported = true; });
        out.stopPlayer();
        QTest::qWait(300);
        QVERIFY(!reported);
        out.stop();
        QVERIFY(!out.isRunning());
        QVERIFY(!out.start(22050));
        out.schedule(QList<float>(441, 0.25f), [&] { reported = true; });
        QTRY_VERIFY(reported);
    }

    void speaksFrenchThroughSpeechDispatcher()
    {
        if (QStandardPaths::findExecutable(u"speech-dispatcher"_s).isEmpty())
            QSKIP("speech-dispatcher is not installed");
        SystemVoiceSpeechd voice;
        // Asked on the voice's own thread: nothing yet, then the answer.
        QSignalSpy told(&voice, &SystemVoice::voicesChanged);
        QVERIFY(voice.voices().isEmpty());
        QVERIFY(told.wait(20000));
        const QList<SystemVoiceInfo> voices = voice.voices();
        const bool french = std::any_of(voices.begin(), voices.end(),
            [](const SystemVoiceInfo& v) { return v.locale.startsWith(u"fr"_s); });
        QVERIFY(french);
        // Asked only for its list, the engine's thread goes; the list stays.
        QTRY_VERIFY(!threadNamed(u"speechd"_s));
        QCOMPARE(voice.voices().size(), voices.size());
        QVERIFY(!threadNamed(u"speechd"_s));
        // A text starts an engine again, which speaks without listing anew.
        QSignalSpy finished(&voice, &SystemVoice::finished);
        voice.say(u"Bonjour."_s, std::nullopt, 0.7);
        voice.say(u"Au revoir."_s, std::nullopt, 0.7);
        QVERIFY(voice.isSpeaking());
        QTRY_VERIFY(threadNamed(u"speechd"_s));
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!voice.isSpeaking());
        QCOMPARE(SystemVoiceSpeechd::dispatcherRate(0.3), -0.4);
        QCOMPARE(SystemVoiceSpeechd::dispatcherRate(0.5), 0.0);
    }
};

TAVIO_TEST(SpeechOutputTest)
#include "SpeechOutputTest.moc"
