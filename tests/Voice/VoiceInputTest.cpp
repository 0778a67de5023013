/*
 * Tests how a voice capture starts, ends and hands back its text, with VoiceRig's recognizer,
 * microphone and clock under the test's control. A press only schedules the start, which
 * advance(0) runs; a key release, a silence, the cap or the button then ends the capture. After
 * that the recognizer has fallbackMs to give its last result, or else the text heard so far goes
 * to done. Time moves only when a test moves it, so the limits are checked to the millisecond.
 */
#include "Voice/VoiceRig.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using End = RecognitionResult::End;

namespace {

// Two 16-bit mono samples: a quarter and minus a half of full scale.
const QByteArray twoSamples = QByteArray::fromHex("0020"
                                                  "00c0");

} // namespace

class VoiceInputTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heldKeyRecordsUntilReleased()
    {
        VoiceRig rig;
        rig.voice.startListening(rig.done);
        // Nothing starts before the caller returns.
        QVERIFY(!rig.capture.running());
        // Moves no time and only runs what is due, here the start.
        rig.advance(0);
        QVERIFY(rig.voice.listening());
        QVERIFY(rig.assistant().listening());
        QCOMPARE(rig.recognizer.last()->format.sampleRate, 16000);

        rig.capture.feed(twoSamples);
        QCOMPARE(rig.recognizer.last()->audio, twoSamples);
        // Without an End this is a partial text: shown, but not handed to done.
        rig.recognizer.report(u"bonjour"_s);
        QCOMPARE(rig.voice.partial(), u"bonjour"_s);
        // Held, no silence ends it, only the cap.
        rig.advance(Voice::nothingMs + 1000);
        QVERIFY(rig.voice.listening());

        // The key was held longer than a tap, so its release ends the capture instead of making it
        // hands-free.
        rig.voice.keyReleased();
        QVERIFY(!rig.voice.listening());
        QVERIFY(!rig.assistant().listening());
        QVERIFY(!rig.capture.running());
        QVERIFY(rig.recognizer.last()->finished);
        // The microphone is off, but the text waits for the recognizer's last result.
        QVERIFY(rig.transcripts.isEmpty());
        rig.recognizer.report(u"  bonjour Tavio \n"_s, End::done);
        QCOMPARE(rig.transcripts, QStringList { u"bonjour Tavio"_s });
        // The peak is the largest sample whatever its sign. 00c0 is 0xC000 in little-endian order,
        // or -16384, and 16384 / 32768 = 0.5; the other sample, 0x2000, gives only 0.25.
        QCOMPARE(rig.voice.peak(), 0.5f);
        QVERIFY(rig.voice.partial().isEmpty());

        // A late result of the capture handed back is ignored: done ran once.
        rig.recognizer.report(u"encore"_s, End::done);
        // The fallback must not fire either once the result has come, or done would run a second
        // time.
        rig.advance(Voice::fallbackMs);
        QCOMPARE(rig.transcripts.size(), 1);
        QVERIFY(rig.told().isEmpty());
    }

    void heldKeyStopsAtTheCap()
    {
        VoiceRig rig;
        rig.voice.startListening(rig.done);
        rig.advance(0);
        rig.recognizer.report(u"un"_s);
        // The cap counts from the start of the capture: at capMs - 1 it still listens, one
        // millisecond later it does not.
        rig.advance(Voice::capMs - 1);
        QVERIFY(rig.voice.listening());
        rig.advance(1);
        QVERIFY(!rig.voice.listening());
        // The recognizer never answers: what was heard comes 4 s later.
        rig.advance(Voice::fallbackMs - 1);
        QVERIFY(rig.transcripts.isEmpty());
        rig.advance(1);
        QCOMPARE(rig.transcripts, QStringList { u"un"_s });
    }

    void tapGoesHandsFree()
    {
        VoiceRig rig;
        rig.voice.startListening(rig.done);
        rig.advance(0);
        // Released 100 ms short of tapMs, the press is a tap and the capture goes on without the
        // key.
        rig.advance(Voice::tapMs - 100);
        rig.voice.keyReleased();
        QVERIFY(rig.voice.listening());
        rig.advance(1000);
        rig.recognizer.report(u"mets un minuteur"_s);
        rig.advance(Voice::pauseMs - 1);
        // The new text comes one millisecond before the pause would have ended the capture, and
        // the pause starts again from it. The capture therefore ends pauseMs after this text, not
        // after the first.
        rig.recognizer.report(u"mets un minuteur de dix minutes"_s);
        rig.advance(Voice::pauseMs - 1);
        QVERIFY(rig.voice.listening());
        rig.advance(1);
        QVERIFY(!rig.voice.listening());
        // The last result has no text, so the latest partial is handed over in its place.
        rig.recognizer.report(std::nullopt, End::done);
        QCOMPARE(rig.transcripts, QStringList { u"mets un minuteur de dix minutes"_s });
    }

    void tapWithoutSpeechEndsAtTheCap()
    {
        VoiceRig rig;
        rig.voice.startListening(rig.done);
        rig.advance(0);
        rig.voice.keyReleased();
        // The transcript never changes after the release: no silence timer is armed.
        rig.advance(Voice::nothingMs + 1000);
        QVERIFY(rig.voice.listening());
        // Added to the time already passed, this goes beyond the cap.
        rig.advance(Voice::capMs);
        QVERIFY(!rig.voice.listening());
        rig.advance(Voice::fallbackMs);
        // done still runs when nothing was heard, with an empty text.
        QCOMPARE(rig.transcripts, QStringList { QString() });
    }

    void launcherButtonEndsOnSilence()
    {
        VoiceRig rig;
        rig.voice.toggleHandsFree(rig.done);
        rig.advance(0);
        QVERIFY(rig.voice.listening());
        // Unlike a tap on the key, the button does arm a limit for hearing nothing at all.
        rig.advance(Voice::nothingMs - 1);
        QVERIFY(rig.voice.listening());
        rig.advance(1);
        QVERIFY(!rig.voice.listening());
        rig.recognizer.report(std::nullopt, End::silent);
        QCOMPARE(rig.transcripts, QStringList { QString() });
        // Silence is no fault: done gets an empty text and the user is told nothing.
        QVERIFY(rig.told().isEmpty());

        // The button again while one runs ends it.
        rig.voice.toggleHandsFree(rig.done);
        rig.advance(0);
        QVERIFY(rig.voice.listening());
        rig.voice.toggleHandsFree(rig.done);
        QVERIFY(!rig.voice.listening());
        // The button ends the capture as a release does: the recognizer is asked to finish, not
        // dropped.
        QVERIFY(rig.recognizer.last()->finished);
    }

    void longPressReleasedBeforeStartRecordsNothing()
    {
        VoiceRig rig;
        rig.voice.startListening(rig.done);
        // The clock is moved without running the scheduler, so the start is still pending when the
        // key comes up. The press is then tapMs long, no longer a tap, and its release has to
        // cancel that start.
        rig.base.clock.advance(Voice::tapMs);
        rig.voice.keyReleased();
        rig.advance(0);
        QVERIFY(!rig.voice.listening());
        QCOMPARE(rig.capture.starts, 0);
        QVERIFY(rig.told().isEmpty());
    }

    void secondPressWhileHandingBackDoesNothing()
    {
        VoiceRig rig;
        rig.voice.startListening(rig.done);
        rig.advance(0);
        // A press of exactly tapMs is already a long one, so the release below ends the capture.
        rig.advance(Voice::tapMs);
        rig.voice.keyReleased();
        // The first capture still waits for its last result, so this press must start no second
        // run.
        rig.voice.startListening(rig.done);
        rig.advance(0);
        QVERIFY(!rig.voice.listening());
        QCOMPARE(rig.recognizer.runs.size(), size_t(1));
        rig.recognizer.report(u"fin"_s, End::done);
        QCOMPARE(rig.transcripts, QStringList { u"fin"_s });

        // Two presses before the first capture started: the second stops silently.
        rig.voice.startListening(rig.done);
        rig.voice.startListening(rig.done);
        rig.advance(0);
        QVERIFY(rig.voice.listening());
        // The two presses made one run and one start of the microphone, which with the first
        // capture gives two of each.
        QCOMPARE(rig.recognizer.runs.size(), size_t(2));
        QCOMPARE(rig.capture.starts, 2);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("told");
        // "told" is the notice's title and text joined by " / ", empty when the user is told
        // nothing. "handed" is what done received: an empty list means it never ran, a list with
        // an empty text that it ran with nothing heard.
        QTest::addColumn<QStringList>("handed");
        QTest::newRow("no recognizer set") << u"unset"_s
                                           << u"Voix indisponible / Choisis un moteur de dictée "
                                              "dans Réglages › Voix."_s
                                           << QStringList();
        QTest::newRow("recognizer does not start")
            << u"refuses"_s
            << u"Dictée indisponible / Vérifie le moteur de dictée dans Réglages › Voix."_s
            << QStringList();
        QTest::newRow("no microphone")
            << u"no mic"_s << u"Pas de micro / Aucun micro trouvé."_s << QStringList();
        QTest::newRow("microphone does not start")
            << u"mic fails"_s << u"Je n'ai pas pu écouter / Le micro est occupé."_s
            << QStringList();
        QTest::newRow("recognizer fails, nothing heard")
            << u"fails"_s << u"Transcription impossible / modèle introuvable"_s
            << QStringList { QString() };
        // Text already heard outweighs the failure: it is handed over, trimmed, and no notice is
        // given.
        QTest::newRow("recognizer fails after some text")
            << u"fails late"_s << QString() << QStringList { u"à demain"_s };
        QTest::newRow("silent end") << u"silent"_s << QString() << QStringList { QString() };
    }
    void failures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, told);
        QFETCH(QStringList, handed);
        VoiceRig rig;
        // Each row breaks one thing and leaves the rest of the rig working, so the notice can come
        // only from that fault.
        rig.recognizer.configured = fault != u"unset"_s;
        rig.recognizer.refuses = fault == u"refuses"_s;
        if (fault == u"no mic"_s)
            rig.capture.format = { 0, 0 };
        if (fault == u"mic fails"_s)
            rig.capture.failure = u"Le micro est occupé."_s;
        rig.voice.startListening(rig.done);
        rig.advance(0);
        // The remaining faults happen in a running capture, so they are reported after the start.
        if (fault == u"fails"_s)
            rig.recognizer.report(std::nullopt, End::failed, u"modèle introuvable"_s);
        if (fault == u"fails late"_s) {
            rig.recognizer.report(u"à demain "_s);
            rig.recognizer.report(std::nullopt, End::failed, u"coupé"_s);
        }
        if (fault == u"silent"_s)
            rig.recognizer.report(std::nullopt, End::silent);
        QCOMPARE(rig.told(), told.isEmpty() ? QStringList() : QStringList { told });
        QCOMPARE(rig.transcripts, handed);
        // Whatever the fault, the voice, the assistant's state and the microphone must all be off
        // again.
        QVERIFY(!rig.voice.listening());
        QVERIFY(!rig.assistant().listening());
        QVERIFY(!rig.capture.running());
        // A failed start leaves nothing behind: the next press starts afresh.
        if (handed.isEmpty()) {
            // When the microphone fails after the recognizer has started, that run must be
            // dropped; with the earlier faults there may be no run at all.
            QVERIFY(!rig.recognizer.last() || rig.recognizer.last()->dropped);
            // Access can be judged beforehand only by whether a recognizer is set and a microphone
            // exists. A busy microphone or a recognizer that refuses shows only on starting, so
            // those two rows still give true.
            QCOMPARE(rig.voice.requestAccess(), fault == u"mic fails"_s || fault == u"refuses"_s);
        }
    }
};

TAVIO_TEST(VoiceInputTest)
#include "VoiceInputTest.moc"
