/*
 * Drives the voice settings pane through its widgets and checks what reaches the stored defaults,
 * the voice and the fakes beneath it. One Defaults object is shared by the pane, the voice and the
 * command recognizer, so a value written by a widget is read back by the services, and a value
 * stored beforehand shows in the widgets. What the pane should meet on opening, such as stored
 * values, offered voices or a missing microphone, is set before make() builds and shows it. Two
 * cases go another way: one finds the pane inside the real settings window, the other checks only
 * the quoting of a command line.
 */
#include "SettingsRig.h"

#include "Base/Defaults.h"
#include "Platform/CommandRecognizer.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Settings/SettingsView.h"
#include "Tavio/Settings/VoicePane.h"
#include "Tavio/Voice/Voice.h"
#include "support/FakeAudioCapture.h"
#include "support/FakeAudioOut.h"
#include "support/FakeSpeechEngineHost.h"
#include "support/FakeSystemVoice.h"
#include "support/FakeWorkspace.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "support/WidgetLookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The pane over a voice whose recognizer is the real command one, so that what the field
// writes is what dictation reads. The voice speaks with the system synthesizer only.
struct Rig {
    // Order matters from here down: the path of the defaults comes from env, and the recognizer
    // takes the defaults. Destruction runs in reverse, so the pane goes before the voice, and both
    // before the fakes they refer to.
    TempEnv env;
    TestClock clock;
    Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
    FakeAudioCapture capture;
    CommandRecognizer recognizer { defaults };
    FakeSystemVoice system;
    FakeAudioOut out;
    FakeSpeechEngineHost engine;
    FakeWorkspace workspace;
    std::unique_ptr<Voice> voice;
    std::unique_ptr<VoicePane> pane;
    // Read once by make(), so a case that wants no voice clears it before that call.
    bool withVoice = true;

    // Builds the voice, then the pane over it, and shows it. The rig keeps ownership; the returned
    // reference lives as long as the rig's pane.
    VoicePane& make()
    {
        if (withVoice)
            voice = std::make_unique<Voice>(VoiceServices {
                capture, recognizer, system, out, engine, defaults, clock, std::nullopt });
        // Without a voice, voice.get() is null and the pane is built on that, while the capture
        // and the recognizer are still given.
        pane
            = std::make_unique<VoicePane>(voice.get(), &capture, &recognizer, &workspace, defaults);
        pane->resize(640, 640);
        pane->show();
        return *pane;
    }
    // The leading :: is needed: a plain child would find this one-argument member first and not
    // the free helper that takes a parent and a name.
    template<class T> T* child(const QString& name) const { return ::child<T>(pane.get(), name); }
    bool shown(const QString& name) const { return shows(pane.get(), name); }
    // An empty format is how the fake says there is no microphone. The pane is not told of the
    // change, so after make() the rows stay as they were until something redraws them.
    void noMicrophone() { capture.format = {}; }
    // The QVERIFY checks return from this function only: a failed grab marks the case as failed,
    // but the caller goes on with its next line.
    void grab(const QString& name) const
    {
        const QString shots = env.path(u"grabs"_s);
        QVERIFY(QDir().mkpath(shots));
        const QImage image = pane->grab().toImage();
        QSet<QRgb> colours;
        // Every second pixel both ways is enough to count colours: an image of 640 by 640 gives
        // 320 × 320 = 102400 samples instead of four times as many.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                colours.insert(image.pixel(x, y));
        // Text and controls, not one flat colour.
        QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));
        QVERIFY(image.save(shots + u'/' + name + u".png"_s));
    }
};

} // namespace

class VoicePaneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void voicesListed()
    {
        Rig rig;
        // Offered out of order and with one German voice. The list keeps the French ones, fr-FR
        // before fr-CA and by name within a region, after two fixed entries: Amélie at 2, Bernard
        // at 3, Thomas at 4, and no Anna.
        rig.system.offered = { { u"Thomas"_s, u"fr-CA"_s }, { u"Bernard"_s, u"fr-FR"_s },
            { u"Anna"_s, u"de-DE"_s }, { u"Amélie"_s, u"fr-FR"_s } };
        rig.make();
        QComboBox* voices = rig.child<QComboBox>(u"voiceID"_s);
        QCOMPARE(entries(voices),
            QStringList({ u"Sarmenta (Solvène)"_s, u"La meilleure voix du système installée"_s,
                u"Amélie (fr-FR)"_s, u"Bernard (fr-FR)"_s, u"Thomas (fr-CA)"_s }));
        QCOMPARE(voices->currentIndex(), 0);
        // No desktop voice tells its quality: the way to a better one always shows.
        QLabel* hint = rig.child<Row>(u"voiceRow"_s)->helpLabel();
        QVERIFY(hint->isVisibleTo(rig.pane.get()));
        QVERIFY(hint->text().contains(u"speech-dispatcher"_s));

        // Qt sends activated() only when the user picks an entry, not on setCurrentIndex(), so
        // each choice here needs both calls. Entry 4 is stored as language, colon, name.
        voices->setCurrentIndex(4);
        Q_EMIT voices->activated(4);
        QCOMPARE(rig.defaults.string(Voice::voiceKey), u"fr-CA:Thomas"_s);
        QCOMPARE(rig.voice->chosenVoice()->name, u"Thomas"_s);
        // The word itself is stored, not the voice it leads to; the voice works out Amélie from
        // what is installed.
        voices->setCurrentIndex(1);
        Q_EMIT voices->activated(1);
        QCOMPARE(rig.defaults.string(Voice::voiceKey), u"best"_s);
        QCOMPARE(rig.voice->chosenVoice()->name, u"Amélie"_s);
        voices->setCurrentIndex(0);
        Q_EMIT voices->activated(0);
        QCOMPARE(rig.defaults.string(Voice::voiceKey), QString());
        QVERIFY(rig.voice->wantsSarmenta());

        QComboBox* reply = rig.child<QComboBox>(u"reply"_s);
        QCOMPARE(entries(reply), QStringList({ u"Quand je parle"_s, u"Toujours"_s, u"Jamais"_s }));
        QCOMPARE(reply->currentIndex(), 0);
        // Showing the default choice does not store it: the key appears only once an entry is
        // picked.
        QVERIFY(!rig.defaults.contains(VoicePane::replyKey));
        reply->setCurrentIndex(2);
        Q_EMIT reply->activated(2);
        QCOMPARE(rig.defaults.string(VoicePane::replyKey), u"never"_s);

        QCheckBox* announce = rig.child<QCheckBox>(u"announce"_s);
        QVERIFY(!announce->isChecked());
        announce->click();
        QCOMPARE(rig.defaults.boolean(VoicePane::announceKey), true);
        announce->click();
        QCOMPARE(rig.defaults.boolean(VoicePane::announceKey), false);

        QCOMPARE(rig.child<QLabel>(u"pushToTalk"_s)->text(), u"Alt+Maj+Espace (maintenir)"_s);
        rig.grab(u"voices"_s);
    }

    void noVoiceInstalled()
    {
        Rig rig;
        rig.make();
        // The two fixed entries stay when the system offers nothing, so the list is never empty.
        QCOMPARE(entries(rig.child<QComboBox>(u"voiceID"_s)).size(), 2);
        QVERIFY(rig.child<Row>(u"voiceRow"_s)->helpLabel()->isVisibleTo(rig.pane.get()));
    }

    void creditsOpenThroughWorkspace()
    {
        Rig rig;
        rig.make();
        QLabel* credits = rig.child<QLabel>(u"credits"_s);
        QVERIFY(credits->text().contains(u"href=\"https://github.com/espeak-ng/espeak-ng\""_s));
        QVERIFY(credits->text().contains(u"href=\"https://www.gnu.org/licenses/gpl-3.0.html\""_s));
        // Emitted by hand, so the case does not depend on where the link is drawn. The fake
        // workspace records the address.
        Q_EMIT credits->linkActivated(u"https://github.com/espeak-ng/espeak-ng"_s);
        QCOMPARE(rig.workspace.opened().size(), 1);
        QCOMPARE(
            rig.workspace.opened().first().url, QUrl(u"https://github.com/espeak-ng/espeak-ng"_s));
    }

    // The index is the entry expected to be selected, with Amélie as the one installed voice: 0 is
    // Sarmenta, 1 the best voice, 2 Amélie. A stored value that matches no entry, such as
    // fr-FR:Gone, selects none, which Qt gives as -1.
    void storedPicks_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<int>("index");
        QTest::newRow("reply always")
            << VoicePane::replyKey << QVariant(u"always"_s) << u"reply"_s << 1;
        QTest::newRow("reply unknown")
            << VoicePane::replyKey << QVariant(u"shout"_s) << u"reply"_s << -1;
        QTest::newRow("best voice") << Voice::voiceKey << QVariant(u"best"_s) << u"voiceID"_s << 1;
        QTest::newRow("installed voice")
            << Voice::voiceKey << QVariant(u"fr-FR:Amélie"_s) << u"voiceID"_s << 2;
        QTest::newRow("voice gone")
            << Voice::voiceKey << QVariant(u"fr-FR:Gone"_s) << u"voiceID"_s << -1;
    }
    void storedPicks()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, picker);
        QFETCH(int, index);
        Rig rig;
        rig.system.offered = { { u"Amélie"_s, u"fr-FR"_s } };
        // Stored before make(), so the pane meets the value on its first drawing.
        rig.defaults.set(key, stored);
        rig.make();
        QCOMPARE(rig.child<QComboBox>(picker)->currentIndex(), index);
        // Other edits leave it as it was.
        rig.child<QSlider>(u"rate"_s)->setValue(40);
        // The slider and the box both write to the same defaults. An unknown or vanished choice
        // must survive that, so that a voice missing for a while is not forgotten.
        rig.child<QCheckBox>(u"announce"_s)->click();
        QCOMPARE(rig.defaults.value(key), stored);
    }

    // The slider counts in hundredths and runs from 30 to 70. A stored 0.62 shows as 62, 0.9 would
    // be 90 and is held at 70, a whole 0 is held at 30, and text that is no number shows 50 as if
    // nothing were stored.
    void storedRate_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("absent") << QVariant() << 50;
        QTest::newRow("in range") << QVariant(0.62) << 62;
        QTest::newRow("too fast") << QVariant(0.9) << 70;
        QTest::newRow("whole number") << QVariant(qlonglong(0)) << 30;
        QTest::newRow("not a number") << QVariant(u"vite"_s) << 50;
    }
    void storedRate()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, shown);
        Rig rig;
        // The absent row carries an invalid QVariant and stores nothing. The last comparison then
        // expects the key to read back as invalid, which would fail if drawing had written the 50
        // it shows.
        if (stored.isValid())
            rig.defaults.set(Voice::rateKey, stored);
        rig.make();
        QSlider* rate = rig.child<QSlider>(u"rate"_s);
        QCOMPARE(rate->value(), shown);
        QCOMPARE(rate->minimum(), 30);
        QCOMPARE(rate->maximum(), 70);
        QCOMPARE(rate->width(), 160);
        // Drawing the pane writes nothing.
        QCOMPARE(rig.defaults.value(Voice::rateKey), stored);
    }

    void listenSpeaksAtTheChosenSpeed()
    {
        Rig rig;
        rig.system.offered = { { u"Amélie"_s, u"fr-FR"_s }, { u"Bernard"_s, u"fr-FR"_s } };
        rig.defaults.set(Voice::voiceKey, u"fr-FR:Bernard"_s);
        rig.make();
        // Unlike the lists, a slider reports a change made by setValue(), so no signal is emitted
        // by hand. 35 is stored as 0.35.
        rig.child<QSlider>(u"rate"_s)->setValue(35);
        QCOMPARE(rig.defaults.number(Voice::rateKey), 0.35);

        QPushButton* listen = rig.child<QPushButton>(u"listen"_s);
        QTest::mouseClick(listen, Qt::LeftButton);
        QCOMPARE(rig.system.saidTexts(), QStringList { VoicePane::sample });
        QCOMPARE(rig.system.said.last().voice->name, u"Bernard"_s);
        QCOMPARE(rig.system.said.last().rate, 0.35);
        QVERIFY(rig.voice->speaking());

        // Again while it speaks: stopped, then from the start, at the new speed.
        QSignalSpy stopped(&rig.system, &SystemVoice::finished);
        rig.child<QSlider>(u"rate"_s)->setValue(60);
        QTest::mouseClick(listen, Qt::LeftButton);
        // Exactly one end: that of the first reading, cut by the second click. A second one would
        // mean the new reading had ended too.
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(rig.system.saidTexts(), QStringList({ VoicePane::sample, VoicePane::sample }));
        QCOMPARE(rig.system.said.last().rate, 0.6);
        QVERIFY(rig.voice->speaking());
    }

    // The two permissions are crossed because they are not independent: the command also decides
    // whether the microphone can be asked for.
    void permissions_data()
    {
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<bool>("command");
        QTest::newRow("neither") << false << false;
        QTest::newRow("microphone only") << true << false;
        QTest::newRow("command only") << false << true;
        QTest::newRow("both") << true << true;
    }
    void permissions()
    {
        QFETCH(bool, microphone);
        QFETCH(bool, command);
        Rig rig;
        if (!microphone)
            rig.noMicrophone();
        if (command)
            rig.defaults.set(CommandRecognizer::key, u"dictee --fr"_s);
        rig.make();
        // The status and the button share the row, and exactly one of them shows.
        QCOMPARE(rig.shown(u"micStatus"_s), microphone);
        QCOMPARE(rig.shown(u"micAllow"_s), !microphone);
        QCOMPARE(rig.child<StatusText>(u"micStatus"_s)->statusText(), u"Autorisé"_s);
        QVERIFY(rig.child<StatusText>(u"micStatus"_s)->ok());
        QCOMPARE(rig.child<QPushButton>(u"micAllow"_s)->text(), u"Autoriser…"_s);
        // Without a dictation command there is nothing to ask for.
        QCOMPARE(rig.child<QPushButton>(u"micAllow"_s)->isEnabled(), command);
        QCOMPARE(rig.shown(u"recognizerStatus"_s), command);
        QCOMPARE(rig.shown(u"recognizerAllow"_s), !command);
        // The button shows only without a command and is enabled only with one, so whenever it is
        // visible it is disabled: the command field is what fills this row.
        QCOMPARE(rig.child<QPushButton>(u"recognizerAllow"_s)->isEnabled(), command);
        QCOMPARE(
            rig.child<QLineEdit>(u"recognizer"_s)->text(), command ? u"dictee --fr"_s : QString());
        // The row's tag names the image, with "microphone only" becoming microphone-only, so the
        // four rows do not overwrite each other.
        rig.grab(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    void commandFieldWrites()
    {
        Rig rig;
        rig.noMicrophone();
        rig.make();
        QLineEdit* field = rig.child<QLineEdit>(u"recognizer"_s);
        QTest::keyClicks(field, u"dictee --lang fr"_s);
        QCOMPARE(rig.defaults.string(CommandRecognizer::key), u"dictee --lang fr"_s);
        // The recognizer reads the same key and splits the line into words, with no reload in
        // between.
        QCOMPARE(rig.recognizer.command(), QStringList({ u"dictee"_s, u"--lang"_s, u"fr"_s }));
        // Holds even though the rig has no microphone: here it follows the command alone.
        QVERIFY(rig.voice->canAsk());
        QVERIFY(rig.shown(u"recognizerStatus"_s));
        QVERIFY(rig.child<QPushButton>(u"micAllow"_s)->isEnabled());

        // The space replaces the whole selected text, leaving a blank line. That removes the key
        // instead of storing a blank command, and what depended on it is withdrawn at once.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Space);
        QVERIFY(!rig.defaults.contains(CommandRecognizer::key));
        QVERIFY(!rig.voice->canAsk());
        QVERIFY(rig.shown(u"recognizerAllow"_s));
        QVERIFY(!rig.child<QPushButton>(u"micAllow"_s)->isEnabled());
    }

    void storedCommandList()
    {
        Rig rig;
        // The key may hold a list of arguments as well as a line. These parts need quoting to
        // survive as a line: a path with a space, quotes inside an argument, and a lone quote.
        const QStringList parts
            = { u"/opt/ma dictée/run"_s, u"-l"_s, u"fr"_s, u"dis \"bonjour\""_s, u"\""_s };
        rig.defaults.set(CommandRecognizer::key, parts);
        rig.make();
        QLineEdit* field = rig.child<QLineEdit>(u"recognizer"_s);
        // Editing the line keeps what the list meant.
        QCOMPARE(QProcess::splitCommand(field->text()), parts);
        QVERIFY(rig.shown(u"recognizerStatus"_s));
        // The field shows a line, but as long as nobody edits it the stored value stays a list.
        // Both sides are compared as lists of variants.
        QCOMPARE(rig.defaults.list(CommandRecognizer::key), QVariant(parts).toList());
    }

    void askRedraws()
    {
        Rig rig;
        rig.noMicrophone();
        // Without a command the button would be disabled and the click below would do nothing.
        rig.defaults.set(CommandRecognizer::key, u"dictee"_s);
        rig.make();
        QVERIFY(rig.shown(u"micAllow"_s));
        // Set before the click, so that the redraw after the request finds a microphone.
        rig.capture.format = { 16000, 1 };
        QTest::mouseClick(rig.child<QPushButton>(u"micAllow"_s), Qt::LeftButton);
        QVERIFY(rig.shown(u"micStatus"_s));
        QVERIFY(!rig.shown(u"micAllow"_s));
    }

    void focusRedraws()
    {
        Rig rig;
        rig.noMicrophone();
        rig.make();
        QVERIFY(rig.shown(u"micAllow"_s));
        // A microphone plugged in while another window had the focus.
        rig.capture.format = { 48000, 2 };
        // Still the old row: changing the format alone redraws nothing.
        QVERIFY(rig.shown(u"micAllow"_s));
        QWidget other;
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        // Waiting also runs the event loop, which brings the pane the change of active window that
        // makes it look at the microphone again.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(rig.shown(u"micStatus"_s));
    }

    void withoutVoice()
    {
        Rig rig;
        rig.withVoice = false;
        rig.defaults.set(CommandRecognizer::key, u"dictee"_s);
        rig.noMicrophone();
        rig.make();
        QCOMPARE(entries(rig.child<QComboBox>(u"voiceID"_s)).size(), 2);
        QVERIFY(!rig.child<QPushButton>(u"listen"_s)->isEnabled());
        // A command is stored and the microphone is missing, which with a voice would enable this
        // button. Without a voice it stays disabled.
        QVERIFY(!rig.child<QPushButton>(u"micAllow"_s)->isEnabled());
    }

    // The window's voice section is this pane, over the shell's voice and microphone.
    void inTheWindow()
    {
        // The locals are ordered like the rig's fields: the controller comes last and is destroyed
        // first, before the voice, the capture and the recognizer its context points to.
        SettingsRig rig;
        FakeAudioCapture capture;
        CommandRecognizer recognizer { rig.base.defaults };
        FakeSystemVoice system;
        system.offered = { { u"Amélie"_s, u"fr-FR"_s } };
        FakeAudioOut out;
        FakeSpeechEngineHost engine;
        Voice voice { { capture, recognizer, system, out, engine, rig.base.defaults, rig.base.clock,
            std::nullopt } };
        SettingsContext context = rig.context();
        context.voice = &voice;
        context.audio = &capture;
        context.recognizer = &recognizer;
        SettingsController controller;
        controller.setContext(context);
        controller.show(SettingsSection::voice);
        // The search leaves only the sections that match, here the voice one, so the form then
        // holds this pane.
        controller.view()->search()->setText(u"vitesse"_s);
        QVERIFY(controller.view()->panes() == QList<SettingsSection> { SettingsSection::voice });
        auto* pane = controller.view()->form()->findChild<VoicePane*>();
        QVERIFY(pane);
        // The two fixed entries and Amélie.
        QCOMPARE(pane->findChild<QComboBox*>(u"voiceID"_s)->count(), 3);
        QVERIFY(pane->findChild<StatusText*>(u"micStatus"_s)->isVisibleTo(pane));
        QTest::mouseClick(pane->findChild<QPushButton*>(u"listen"_s), Qt::LeftButton);
        QCOMPARE(system.saidTexts(), QStringList { VoicePane::sample });

        const QString folder = rig.base.env.path(u"grabs"_s);
        QVERIFY(QDir().mkpath(folder));
        // The form takes its new height from the posted layout requests.
        QCoreApplication::processEvents();
        const QImage image = controller.window()->grab().toImage();
        QVERIFY(image.save(folder + u"/window.png"_s));
        // The pane sits on the window's dark panel.
        QVERIFY(image.pixelColor(image.width() - 4, image.height() / 2).lightness() < 60);
    }

    // Argument lists that a plain join with spaces would not bring back. QProcess::splitCommand()
    // groups words between double quotes and reads three in a row as one literal quote, so quotes
    // at the edge of an argument or standing alone are the delicate rows.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("plain") << QStringList { u"whisper"_s, u"-l"_s, u"fr"_s };
        QTest::newRow("space") << QStringList { u"/opt/a b/run"_s, u"x"_s };
        QTest::newRow("tab") << QStringList { u"a\tb"_s };
        QTest::newRow("quotes inside") << QStringList { u"say \"hi\""_s, u"a\"b"_s };
        QTest::newRow("quote alone") << QStringList { u"\""_s, u"next"_s };
        QTest::newRow("ends with quote") << QStringList { u"a\""_s };
    }
    void commandLine()
    {
        QFETCH(QStringList, parts);
        // Only the round trip is checked, not the spelling of the line: the quoting may change as
        // long as splitting gives the same parts.
        QCOMPARE(QProcess::splitCommand(VoicePane::commandLine(parts)), parts);
    }
};

// The .moc include after it is needed because the Q_OBJECT class is defined in a source file, not
// in a header.
TAVIO_TEST(VoicePaneTest)
#include "VoicePaneTest.moc"
