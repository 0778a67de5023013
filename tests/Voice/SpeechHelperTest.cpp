/*
 * Tests speech made in a helper process: the CBOR frames of SpeechFrames, and
 * SpeechEngineHostProcess, which starts the helper on load() and speaks through it. The helper is
 * watched from outside, by its process id, /proc and signals, to see when it lives and what it
 * maps. One test drives SarmentaVoice over the host with a test clock and a fake sound output, so
 * the idle time passes at once. Another loads a page of its own to see whether a packet leaves it.
 */
#include "Platform/SpeechEngineHostProcess.h"
#include "Platform/SpeechFrames.h"
#include "Tavio/Voice/SarmentaVoice.h"
#include "support/FakeAudioOut.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

QString engineFolder()
{
    return QStringLiteral(TAVIO_SARMENTA_DIR);
}

bool engineInstalled()
{
    return QFile::exists(engineFolder() + u"/espeak-ng.wasm"_s);
}

// Whether the process has Qt WebEngine's library mapped.
bool mapsWebEngine(qint64 pid)
{
    QFile maps(u"/proc/%1/maps"_s.arg(pid));
    // A process that is gone counts as not mapping the library, so false alone does not show that
    // the process is alive.
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libQt6WebEngineCore");
}

bool running(qint64 pid)
{
    // Signal 0 sends nothing and only checks that the process exists. The test for pid > 0 is
    // needed because kill() with 0 addresses the caller's own group and would succeed, while the
    // host's id is 0 when it has no helper. An ended child that is not yet reaped still counts as
    // running.
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// A folder with the host's bridge and the page's module of the fixture, its marker replaced.
QString pageFolder(
    TempEnv& env, const QString& fixture, const QByteArray& marker, const QByteArray& value)
{
    const QString folder = env.root() + u"/page"_s;
    QDir().mkpath(folder);
    const QString source = qEnvironmentVariable("TAVIO_TEST_SOURCE_DIR");
    QFile::copy(source + u"/Resources/Sarmenta/bridge.js"_s, folder + u"/bridge.js"_s);
    QFile::copy(source + u"/Resources/Sarmenta/tavio.html"_s, folder + u"/tavio.html"_s);
    QFile module(QFINDTESTDATA(u"fixtures/"_s + fixture));
    // An empty path tells the caller that the fixture could not be read.
    if (!module.open(QIODevice::ReadOnly))
        return {};
    env.writeFile(folder + u"/tavio.js"_s, module.readAll().replace(marker, value));
    return folder;
}

} // namespace

class SpeechHelperTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void framesCrossWhole()
    {
        QCborMap call;
        call.insert(u"id"_s, 7);
        call.insert(u"call"_s, u"speak"_s);
        call.insert(u"text"_s, u"Ça va ?"_s);
        QCborMap other;
        other.insert(u"event"_s, u"ended"_s);
        // The two frames are joined, so the reader has to find by itself where the first one ends.
        const QByteArray stream = SpeechFrames::encode(call) + SpeechFrames::encode(other);
        // Byte by byte: nothing comes out before a frame is whole.
        SpeechFrames::Reader reader;
        QList<QCborMap> got;
        for (const char byte : stream) {
            reader.append(QByteArray(1, byte));
            // next() gives one message a call and nothing while a frame is incomplete, so it is
            // called until it comes back empty.
            while (const auto message = reader.next())
                got.append(*message);
        }
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0], call);
        QCOMPARE(got[1], other);
        // An incomplete frame is no failure, though next() came back empty after most of the
        // bytes.
        QVERIFY(!reader.failed());
    }

    void badFramesStopTheReader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A frame starts with its length in four bytes, highest first. 7fffffff announces
        // 2,147,483,647 bytes, and the reader must refuse it from the length alone, without
        // waiting for the rest.
        QTest::newRow("too long") << QByteArray::fromHex("7fffffff") + QByteArray(16, 'x');
        // Both announced bytes are there, but ff is CBOR's break code and cannot begin a value.
        QTest::newRow("not CBOR") << QByteArray::fromHex("00000002ffff");
        // The integer 5 is valid CBOR, the single byte 05, but a message has to be a map.
        QTest::newRow("not a map") << QByteArray::fromHex("00000001") + QCborValue(5).toCbor();
    }
    void badFramesStopTheReader()
    {
        QFETCH(QByteArray, bytes);
        SpeechFrames::Reader reader;
        reader.append(bytes);
        QVERIFY(!reader.next());
        QVERIFY(reader.failed());
        // Nothing after it is read.
        QCborMap fine;
        fine.insert(u"id"_s, 1);
        // This frame is good by itself. The reader stays failed all the same, since after a bad
        // frame it cannot know where the next one starts.
        reader.append(SpeechFrames::encode(fine));
        QVERIFY(!reader.next());
    }

    void missingProgramFailsInFrench()
    {
        SpeechEngineHostProcess host(u"/nonexistent/tavio-speech"_s);
        const TaskOutcome<QVariant> ready = Tasks::run(host.load(engineFolder()), 10000);
        QVERIFY(!ready.value);
        const auto failure = ready.failure<MessageFailure>();
        QVERIFY(failure);
        QCOMPARE(failure->description(), u"Le programme de Sarmenta n'a pas pu démarrer."_s);
        QCOMPARE(host.processId(), 0);
    }

    // WebEngine is in the helper while the engine is loaded, never in this process, and gone
    // once the idle engine is released; the next text starts it again.
    void webEngineOnlyWhileLoaded()
    {
        if (!engineInstalled())
            QSKIP("espeak-ng is not installed: npm ci in Resources/Sarmenta could not run");
        const qint64 self = QCoreApplication::applicationPid();
        // Were the library already mapped here, the same checks further down could tell nothing
        // about the helper.
        QVERIFY(!mapsWebEngine(self));
        TestClock clock;
        Scheduler scheduler(clock);
        FakeAudioOut out;
        SpeechEngineHostProcess host(QStringLiteral(TAVIO_SPEECH_HELPER));
        SarmentaVoice voice(engineFolder(), host, out, scheduler);
        qint64 first = 0;
        for (int round = 0; round < 2; ++round) {
            // The samples played add up over the rounds, so this round's are counted from here.
            const qsizetype before = out.played.size();
            voice.say(u"Bonjour, je suis Tavio."_s);
            // The scheduler runs only when told to, but the helper answers in real time: hence one
            // runDue(), then a real wait.
            scheduler.runDue();
            QTRY_VERIFY_WITH_TIMEOUT(out.queued() > 0, 60000);
            QVERIFY(voice.loaded());
            const qint64 helper = host.processId();
            QVERIFY(running(helper));
            // In the first round this compares with 0; in the second it shows that a new process
            // was started.
            QVERIFY(helper != first);
            first = helper;
            QVERIFY(mapsWebEngine(helper));
            QVERIFY(!mapsWebEngine(self));
            // The fake output plays only on request, so the queue is emptied by hand.
            while (out.queued() > 0)
                out.playOne();
            // At sampleRate samples a second, half that number is half a second of sound.
            QVERIFY(out.played.size() > before + SarmentaVoice::sampleRate / 2);
            // Quiet for the idle time: the engine and its process go.
            clock.advance(SarmentaVoice::idleMs);
            scheduler.runDue();
            QVERIFY(!voice.loaded());
            QCOMPARE(host.processId(), 0);
            // The host forgets the id at once while the process takes a moment to exit, so the
            // wait uses the id kept above.
            QTRY_VERIFY_WITH_TIMEOUT(!running(helper), 10000);
            QVERIFY(!mapsWebEngine(self));
        }
    }

    void endedHelperFailsAtOnce()
    {
        if (!engineInstalled())
            QSKIP("espeak-ng is not installed: npm ci in Resources/Sarmenta could not run");
        SpeechEngineHostProcess host(QStringLiteral(TAVIO_SPEECH_HELPER));
        QSignalSpy ended(&host, &SpeechEngineHost::processEnded);
        QVERIFY(Tasks::run(host.load(engineFolder()), 60000).value);
        QString text;
        for (int i = 0; i < 40; ++i)
            text += u"Une phrase assez longue pour occuper le moteur un moment. "_s;
        TaskOutcome<QVariant> outcome;
        bool done = false;
        QCoro::Task<> runner = Tasks::capture(host.speak(text, 1.0), outcome, done);
        // Leaves the call time to reach the helper, so that the kill falls in the middle of the
        // speech.
        QTest::qWait(200);
        ::kill(pid_t(host.processId()), SIGKILL);
        // Well before the speech's limit.
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(!outcome.value);
        // One ended process gives one signal, even with a call pending.
        QCOMPARE(ended.size(), 1);
        QCOMPARE(host.processId(), 0);
        // Only load() starts a helper; speak() without one fails.
        QVERIFY(!Tasks::run(host.speak(u"Plus de page."_s, 1.0)).value);
        // The next load starts a new one.
        QVERIFY(Tasks::run(host.load(engineFolder()), 60000).value);
        QVERIFY(Tasks::run(host.speak(u"De nouveau."_s, 1.0), 30000).value);
    }

    // WebRTC would gather its candidates over UDP, out of the request filter's sight.
    void pageSendsNoUdp()
    {
        TempEnv env;
        QUdpSocket stun;
        // Port 0 lets the system choose a free port, which is then written into the fixture.
        QVERIFY(stun.bind(QHostAddress::LocalHost, 0));
        const QString folder = pageFolder(
            env, u"stun.js"_s, "STUN", "127.0.0.1:" + QByteArray::number(stun.localPort()));
        QVERIFY(!folder.isEmpty());
        SpeechEngineHostProcess host(QStringLiteral(TAVIO_SPEECH_HELPER));
        const TaskOutcome<QVariant> ready = Tasks::run(host.load(folder), 60000);
        QVERIFY(ready.value);
        const QJsonObject tried
            = QJsonDocument::fromJson(ready.value->toString().toUtf8()).object();
        // No packet, whatever the page could reach; and the page has no RTC constructors.
        QTest::qWait(1000);
        QVERIFY2(!stun.hasPendingDatagrams(),
            qPrintable(
                u"a packet reached the STUN listener; the page said "_s + ready.value->toString()));
        QCOMPARE(tried.value(u"rtc"_s).toString(), u"absent"_s);
    }
};

TAVIO_TEST(SpeechHelperTest)
#include "SpeechHelperTest.moc"
