#include "Tavio/Voice/SarmentaVoice.h"
#include "Voice/VoiceRig.h"
#include "support/TestMain.h"

#include <QTest>
#include <QtEndian>

#include <bit>

using namespace Qt::StringLiterals;

namespace {

// The Base64 of the floats, as the engine's page gives them.
QString base64Of(const QList<float>& samples)
{
    QByteArray bytes;
    for (const float sample : samples) {
        char le[4];
        qToLittleEndian(std::bit_cast<quint32>(sample), le);
        bytes.append(le, 4);
    }
    return QString::fromLatin1(bytes.toBase64());
}

const SystemVoiceInfo amelie { u"Amélie"_s, u"fr-CA"_s };
const SystemVoiceInfo thomas { u"Thomas"_s, u"fr-FR"_s };
const SystemVoiceInfo audrey { u"Audrey"_s, u"fr-FR"_s };
const SystemVoiceInfo daniel { u"Daniel"_s, u"en-GB"_s };

} // namespace

class VoiceOutputTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void voiceChoice_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("best") << u"best"_s << audrey.identifier();
        QTest::newRow("a voice that exists") << amelie.identifier() << amelie.identifier();
        QTest::newRow("one that no longer exists") << u"fr-FR:Marie"_s << audrey.identifier();
        QTest::newRow("an English one, chosen") << daniel.identifier() << daniel.identifier();
    }
    void voiceChoice()
    {
        QFETCH(QString, setting);
        QFETCH(QString, chosen);
        VoiceRig rig;
        rig.system.offered = { amelie, daniel, thomas, audrey };
        QCOMPARE(rig.voice.frenchVoices(), (QList<SystemVoiceInfo> { audrey, thomas, amelie }));
        rig.base.defaults.set(Voice::voiceKey, setting);
        QVERIFY(!rig.voice.wantsSarmenta());
        QCOMPARE(rig.voice.chosenVoice()->identifier(), chosen);
        rig.voice.say(u"Bonjour"_s);
        QCOMPARE(rig.system.said.size(), 1);
        QCOMPARE(rig.system.said[0].voice->identifier(), chosen);
        QVERIFY(!rig.voice.sarmenta());

        // No French voice at all: the synthesizer's own.
        rig.system.offered = { daniel };
        rig.base.defaults.set(Voice::voiceKey, u"best"_s);
        QVERIFY(!rig.voice.chosenVoice());
    }

    void rates_data()
    {
        QTest::addColumn<QVariant>("rate");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("system");
        QTest::newRow("absent") << QVariant() << 1.0 << 0.5;
        QTest::newRow("normal") << QVariant(0.5) << 1.0 << 0.5;
        QTest::newRow("fast") << QVariant(0.9) << 1.3 << 0.7;
        QTest::newRow("slow") << QVariant(0.1) << 0.7 << 0.3;
        QTest::newRow("not a number") << QVariant(u"vite"_s) << 1.0 << 0.5;
    }
    void rates()
    {
        QFETCH(QVariant, rate);
        QFETCH(double, speed);
        QFETCH(double, system);
        VoiceRig rig;
        rig.base.defaults.set(Voice::rateKey, rate);
        rig.voice.say(u"Un"_s);
        rig.advance(0);
        QCOMPARE(rig.engine.speeds, QList<double> { speed });
        rig.base.defaults.set(Voice::voiceKey, u"best"_s);
        rig.voice.say(u"Deux"_s);
        QCOMPARE(rig.system.said.size(), 1);
        QCOMPARE(rig.system.said[0].rate, system);
    }

    void engineSpeechMovesTheMouthOnlyWhileSoundPlays()
    {
        VoiceRig rig;
        rig.engine.hold = true;
        rig.engine.reply = [](const QString& text) {
            return QVariant(base64Of(
                text == u"Un."_s ? QList<float> { 0.5f, -0.25f } : QList<float> { 0.125f }));
        };
        rig.voice.say(u"  Un. \n"_s);
        rig.voice.say(u"Deux."_s);
        QVERIFY(rig.voice.speaking());
        rig.advance(0);
        QCOMPARE(rig.engine.loads, 1);
        QCOMPARE(rig.engine.spoken, QStringList { u"Un."_s });
        // Synthesising: the mouth stays shut.
        for (int tick = 0; tick < 4; ++tick) {
            rig.advance(Voice::mouthMs);
            QVERIFY(!rig.assistant().mouthOpen());
        }
        rig.engine.answer();
        QCOMPARE(rig.out.queued(), size_t(1));
        QCOMPARE(rig.out.rate, SarmentaVoice::sampleRate);
        QCOMPARE(rig.engine.spoken, (QStringList { u"Un."_s, u"Deux."_s }));
        rig.advance(Voice::mouthMs);
        const bool first = rig.assistant().mouthOpen();
        rig.advance(Voice::mouthMs);
        QCOMPARE(rig.assistant().mouthOpen(), !first);

        rig.engine.answer();
        rig.out.playOne();
        QVERIFY(rig.voice.speaking());
        rig.out.playOne();
        QCOMPARE(rig.out.played, (QList<float> { 0.5f, -0.25f, 0.125f }));
        // One load for both texts, then quiet once the last sample played.
        QCOMPARE(rig.engine.loads, 1);
        QVERIFY(!rig.voice.speaking());
        QVERIFY(!rig.assistant().mouthOpen());
        QVERIFY(!rig.out.running);
        QVERIFY(rig.system.said.isEmpty());
    }

    void blankTextIsNotSpoken()
    {
        VoiceRig rig;
        rig.voice.say(u" \n\t "_s);
        rig.advance(0);
        QVERIFY(!rig.voice.speaking());
        QVERIFY(rig.engine.spoken.isEmpty());
        QVERIFY(rig.system.said.isEmpty());
    }

    void captureStopsSpeech()
    {
        VoiceRig rig;
        rig.engine.hold = true;
        rig.voice.say(u"Une longue réponse."_s);
        rig.advance(0);
        rig.voice.startListening(rig.done);
        QVERIFY(!rig.voice.speaking());
        QVERIFY(!rig.assistant().mouthOpen());
        // The samples that come after the stop are dropped, and no failure is told.
        rig.engine.answer();
        QCOMPARE(rig.out.queued(), size_t(0));
        rig.advance(0);
        QVERIFY(rig.voice.listening());
        // Nothing is spoken over a capture.
        rig.voice.say(u"Pas maintenant."_s);
        rig.advance(0);
        QCOMPARE(rig.engine.spoken.size(), 1);
        QVERIFY(rig.system.said.isEmpty());

        // The system voice too.
        VoiceRig other;
        other.base.defaults.set(Voice::voiceKey, u"best"_s);
        other.voice.say(u"Bonjour"_s);
        QVERIFY(other.system.speaking);
        other.voice.startListening(other.done);
        QVERIFY(!other.system.speaking);
        QVERIFY(!other.voice.speaking());
    }

    void failedTextsGoToTheSystemVoice()
    {
        VoiceRig rig;
        rig.engine.reply = [](const QString& text) {
            return text == u"Mauvais"_s ? QVariant(u"pas du base64 !"_s)
                                        : QVariant(base64Of({ 1 }));
        };
        rig.voice.say(u"échoue ici"_s);
        rig.voice.say(u"Mauvais"_s);
        rig.voice.say(u"Bon"_s);
        rig.advance(0);
        QCOMPARE(rig.system.said.size(), 2);
        QCOMPARE(rig.system.said[0].text, u"échoue ici"_s);
        QCOMPARE(rig.system.said[1].text, u"Mauvais"_s);
        QCOMPARE(rig.out.queued(), size_t(1));
        rig.out.playOne();
        // The system voice still speaks.
        QVERIFY(rig.voice.speaking());
        rig.system.end();
        QVERIFY(!rig.voice.speaking());
        QVERIFY(rig.voice.sarmenta()->available());

        // An audio output that cannot start fails its text.
        rig.out.startFailure = u"Aucune sortie audio trouvée."_s;
        rig.voice.say(u"Sans son"_s);
        rig.advance(0);
        QCOMPARE(rig.system.said.last().text, u"Sans son"_s);
    }

    void failedLoadIsForGood_data()
    {
        QTest::addColumn<QVariant>("ready");
        QTest::addColumn<bool>("throws");
        QTest::newRow("ready as text") << QVariant(u"22050"_s) << false;
        QTest::newRow("another rate") << QVariant(16000.0) << false;
        QTest::newRow("page fails") << QVariant(22050.0) << true;
    }
    void failedLoadIsForGood()
    {
        QFETCH(QVariant, ready);
        QFETCH(bool, throws);
        VoiceRig rig;
        rig.engine.ready = ready;
        if (throws)
            rig.engine.loadFailure = u"Page introuvable"_s;
        rig.voice.say(u"Un"_s);
        rig.voice.say(u"Deux"_s);
        rig.advance(0);
        QCOMPARE(rig.engine.loads, 1);
        QVERIFY(rig.engine.spoken.isEmpty());
        QCOMPARE(rig.system.said.size(), 2);
        QVERIFY(!rig.voice.sarmenta()->available());
        rig.voice.say(u"Trois"_s);
        rig.advance(0);
        QCOMPARE(rig.engine.loads, 1);
        QCOMPARE(rig.system.said.size(), 3);
    }

    void noEngineFolderUsesTheSystemVoice()
    {
        AssistantRig base;
        FakeAudioCapture capture;
        FakeRecognizer recognizer;
        FakeSystemVoice system;
        FakeAudioOut out;
        FakeSpeechEngineHost engine;
        Voice voice { { capture, recognizer, system, out, engine, base.defaults, base.clock,
            std::nullopt } };
        voice.say(u"Bonjour"_s);
        QCOMPARE(system.said.size(), 1);
        QCOMPARE(engine.loads, 0);
    }

    void samplesOfAReply_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<int>("count");
        QTest::newRow("10 bytes: two samples")
            << QVariant(QString::fromLatin1(QByteArray(10, '\x01').toBase64())) << 2;
        QTest::newRow("empty") << QVariant(QString()) << 0;
        QTest::newRow("3 bytes") << QVariant(u"AAAA"_s) << 0;
        QTest::newRow("bad Base64") << QVariant(u"AA*A"_s) << -1;
        QTest::newRow("a number") << QVariant(3.0) << -1;
    }
    void samplesOfAReply()
    {
        QFETCH(QVariant, reply);
        QFETCH(int, count);
        try {
            QCOMPARE(SarmentaVoice::samplesOf(reply).size(), count);
        } catch (const SarmentaFailure& failure) {
            QCOMPARE(count, -1);
            QCOMPARE(failure.description(), u"Réponse inattendue de Sarmenta."_s);
        }
        QCOMPARE(
            SarmentaVoice::samplesOf(base64Of({ 0.5f, -2.0f })), (QList<float> { 0.5f, -2.0f }));
    }

    void idleReleaseAfterTwoMinutes()
    {
        VoiceRig rig;
        rig.voice.say(u"Un"_s);
        rig.advance(0);
        rig.out.playOne();
        SarmentaVoice& engine = *rig.voice.sarmenta();
        QVERIFY(engine.loaded());
        rig.advance(SarmentaVoice::idleMs - 1000);
        // A text just before the release cancels it.
        rig.voice.say(u"Deux"_s);
        rig.advance(0);
        rig.out.playOne();
        rig.advance(SarmentaVoice::idleMs - 1);
        QVERIFY(engine.loaded());
        QCOMPARE(rig.engine.releases, 0);
        rig.advance(1);
        QVERIFY(!engine.loaded());
        QCOMPARE(rig.engine.releases, 1);
        QVERIFY(!rig.out.open);
        // The next text loads the page again.
        rig.voice.say(u"Trois"_s);
        rig.advance(0);
        QCOMPARE(rig.engine.loads, 2);
    }

    void endedPageProcessLoadsAgain()
    {
        VoiceRig rig;
        rig.voice.say(u"Un"_s);
        rig.advance(0);
        rig.out.playOne();
        rig.engine.endProcess();
        QVERIFY(!rig.voice.sarmenta()->loaded());
        rig.voice.say(u"Deux"_s);
        rig.advance(0);
        QCOMPARE(rig.engine.loads, 2);
        QVERIFY(rig.system.said.isEmpty());
    }
};

TAVIO_TEST(VoiceOutputTest)
#include "VoiceOutputTest.moc"
