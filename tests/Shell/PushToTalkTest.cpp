/*
 * Drives the voice key with presses and releases over a rigged voice and recognizer, and checks
 * what reaches the launcher. A press brings up a hidden launcher in search mode and starts
 * listening; the length of the hold then decides whether the release ends the capture or leaves it
 * running hands-free. The transcript goes to the launcher once the recognizer reports its end.
 * That report can come after the release, and even after the key object is destroyed.
 */
#include "Tavio/Shell/PushToTalk.h"

#include "Tavio/Launcher/LauncherPresenter.h"
#include "Voice/VoiceRig.h"

#include "support/TestMain.h"

#include <QLoggingCategory>
#include <QTest>

using namespace Qt::StringLiterals;
using End = RecognitionResult::End;

namespace {

// Records what the shell asked of the launcher.
class FakeLauncher final : public LauncherPresenter {
public:
    bool visible = false;
    QStringList calls;

    bool isVisible() const override { return visible; }
    // Only search is told apart: a reset to another mode is recorded as such and fails the
    // comparison of the calls.
    void reset(LauncherMode mode) override
    {
        calls.append(mode == LauncherMode::search ? u"reset search"_s : u"reset other"_s);
    }
    void present() override
    {
        calls.append(u"present"_s);
        // Presenting makes the launcher visible, as a later press would find it, while hide() is
        // only recorded and leaves the flag alone.
        visible = true;
    }
    void hide() override { calls.append(u"hide"_s); }
    void toggleClipboard() override { calls.append(u"clipboard"_s); }
    void voice(const QString& transcript) override { calls.append(u"voice "_s + transcript); }
};

} // namespace

class PushToTalkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The key's line is routine: traced at debug level, shown here to be checked.
    void initTestCase() { QLoggingCategory::setFilterRules(u"fr.vun.tavio.voicekey.debug=true"_s); }
    // Filter rules hold for the whole process, so the debug rule is taken away again at the end.
    void cleanupTestCase() { QLoggingCategory::setFilterRules(QString()); }

    void tapOrHold_data()
    {
        QTest::addColumn<qint64>("heldMs");
        QTest::addColumn<bool>("listeningAfter");

        // Qt Test checks a value's type against its column, hence the casts: a plain int would not
        // match qint64.
        QTest::newRow("quick tap") << qint64(50) << true;
        QTest::newRow("just under the tap") << Voice::tapMs - 1 << true;
        // The limit itself counts as a hold; a tap is strictly shorter than Voice::tapMs.
        QTest::newRow("exactly the tap") << Voice::tapMs << false;
        QTest::newRow("held a second") << qint64(1000) << false;
    }

    void tapOrHold()
    {
        QFETCH(qint64, heldMs);
        QFETCH(bool, listeningAfter);
        VoiceRig rig;
        FakeLauncher launcher;
        PushToTalk key(rig.voice, &launcher);

        // The message must be announced before the press that logs it, and the test also fails if
        // it never comes.
        QTest::ignoreMessage(QtDebugMsg, "Tavio: voice key down");
        key.press();
        QCOMPARE(launcher.calls, (QStringList { u"reset search"_s, u"present"_s }));
        rig.advance(0);
        QVERIFY(rig.voice.listening());
        rig.recognizer.report(u"quelle heure"_s);
        rig.advance(heldMs);
        key.release();
        QCOMPARE(rig.voice.listening(), listeningAfter);
        if (listeningAfter) {
            // Hands-free: the silence after the transcript's last change ends it.
            rig.recognizer.report(u"quelle heure est-il"_s);
            rig.advance(Voice::pauseMs);
            QVERIFY(!rig.voice.listening());
        }
        // The recognizer ends without a text of its own, so the launcher must get the last one
        // reported: the longer sentence after a tap, the one from before the release after a hold.
        rig.recognizer.report(std::nullopt, End::done);
        QCOMPARE(launcher.calls.last(),
            listeningAfter ? u"voice quelle heure est-il"_s : u"voice quelle heure"_s);
    }

    void shownLauncherStaysAsItIs()
    {
        VoiceRig rig;
        FakeLauncher launcher;
        launcher.visible = true;
        PushToTalk key(rig.voice, &launcher);
        QTest::ignoreMessage(QtDebugMsg, "Tavio: voice key down");
        key.press();
        rig.advance(0);
        QVERIFY(rig.voice.listening());
        // A launcher already on screen is neither reset nor presented again, so whatever it shows
        // is kept while the voice listens.
        QVERIFY(launcher.calls.isEmpty());
    }

    void listensWithoutALauncher()
    {
        VoiceRig rig;
        // The launcher is optional. Without one, a hold of 1000 ms still starts and ends the
        // capture, and the transcript is simply dropped.
        PushToTalk key(rig.voice, nullptr);
        QTest::ignoreMessage(QtDebugMsg, "Tavio: voice key down");
        key.press();
        rig.advance(0);
        QVERIFY(rig.voice.listening());
        rig.advance(1000);
        key.release();
        QVERIFY(!rig.voice.listening());
        rig.recognizer.report(u"bonjour"_s, End::done);
        QVERIFY(rig.told().isEmpty());
    }

    void transcriptAfterTheKeyWent()
    {
        VoiceRig rig;
        FakeLauncher launcher;
        // Held by pointer so that the key can be destroyed in the middle of the test, while the
        // voice and the launcher live on.
        auto key = std::make_unique<PushToTalk>(rig.voice, &launcher);
        QTest::ignoreMessage(QtDebugMsg, "Tavio: voice key down");
        key->press();
        rig.advance(0);
        rig.advance(1000);
        key->release();
        key.reset();
        // The capture's callback outlives the key: it hands nothing on.
        rig.recognizer.report(u"bonjour"_s, End::done);
        QCOMPARE(launcher.calls, (QStringList { u"reset search"_s, u"present"_s }));
    }
};

TAVIO_TEST(PushToTalkTest)
#include "PushToTalkTest.moc"
