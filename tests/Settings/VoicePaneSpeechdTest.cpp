#include "SettingsRig.h"

#include "Platform/SystemVoiceSpeechd.h"
#include "Tavio/Settings/SettingsView.h"
#include "Tavio/Voice/Voice.h"
#include "support/FakeAudioCapture.h"
#include "support/FakeAudioOut.h"
#include "support/FakeRecognizer.h"
#include "support/FakeSpeechEngineHost.h"
#include "support/LoopWatch.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"
#include "support/WidgetLookup.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The settings window on the voice section, its voice over the real Speech Dispatcher client.
struct SpeechdRig {
    SettingsRig rig;
    FakeAudioCapture capture;
    FakeRecognizer recognizer;
    FakeAudioOut out;
    FakeSpeechEngineHost engine;
    std::unique_ptr<SystemVoiceSpeechd> system = std::make_unique<SystemVoiceSpeechd>();
    Voice voice { VoiceServices { capture, recognizer, *system, out, engine, rig.base.defaults,
        rig.base.clock, std::nullopt } };
    SettingsController controller;

    // How long the opening held the event loop, and its longest gap over the second after.
    struct Opening {
        qint64 shownMs;
        qint64 longestGapMs;
    };
    Opening open()
    {
        SettingsContext context = rig.context();
        context.voice = &voice;
        context.audio = &capture;
        context.recognizer = &recognizer;
        controller.setContext(std::move(context));
        QElapsedTimer clock;
        clock.start();
        controller.show(SettingsSection::voice);
        const qint64 shown = clock.elapsed();
        if (!controller.window() || !QTest::qWaitForWindowExposed(controller.window()))
            return { -1, -1 };
        const LoopWatch loop(5);
        QTest::qWait(1000);
        qInfo(
            "settings shown in %lld ms, longest event-loop gap after %lld ms", shown, loop.worst());
        return { shown, loop.worst() };
    }
    QComboBox* picker() const
    {
        return controller.view() ? child<QComboBox>(controller.view(), u"voiceID"_s) : nullptr;
    }
};

// A frame at 60 Hz, with room for a loaded machine.
constexpr qint64 budgetMs = 100;

} // namespace

// Speech Dispatcher is reached on a thread of its own: however slowly it answers, the settings
// window opens at once and its voice list fills when the answer comes.
class VoicePaneSpeechdTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listFillsWhenTheDispatcherAnswers()
    {
        if (QStandardPaths::findExecutable(u"speech-dispatcher"_s).isEmpty())
            QSKIP("speech-dispatcher is not installed");
        SpeechdRig rig;
        // The first contact starts the dispatcher, which loads its voices for a second or two.
        const SpeechdRig::Opening opening = rig.open();
        QVERIFY2(opening.shownMs >= 0 && opening.shownMs < budgetMs,
            qPrintable(QString::number(opening.shownMs)));
        QVERIFY2(
            opening.longestGapMs < budgetMs, qPrintable(QString::number(opening.longestGapMs)));
        QComboBox* picker = rig.picker();
        QVERIFY(picker);
        QTRY_VERIFY_WITH_TIMEOUT(picker->count() > 2, 30000);
        QCOMPARE(picker->itemText(0), u"Sarmenta (Solvène)"_s);
        QVERIFY(picker->itemText(2).contains(u"(fr"_s));
        // A voice of the list, chosen, shows whole in its row.
        picker->setCurrentIndex(2);
        QWidget* row = child<QWidget>(rig.controller.view(), u"voiceRow"_s);
        QVERIFY(row);
        const QImage image = row->parentWidget()->grab().toImage();
        const QString shots = qEnvironmentVariable("TAVIO_TEST_GRABS", rig.rig.base.env.root());
        QVERIFY(image.save(shots + u"/voice-speechd.png"_s));
        QVERIFY(picker->width() >= picker->sizeHint().width());
    }

    void windowOpensWhileTheDispatcherNeverAnswers()
    {
        // A scratch home for the socket, which puts SPEECHD_ADDRESS back however the test ends.
        TempEnv scratch;
        // A dispatcher that takes the connection and never says a word.
        QLocalServer silent;
        const QString path = scratch.path(u"speechd.sock"_s);
        QVERIFY(silent.listen(path));
        QList<QLocalSocket*> held;
        connect(&silent, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket* socket = silent.nextPendingConnection())
                held.append(socket);
        });
        scratch.setVariable("SPEECHD_ADDRESS", "unix_socket:" + path.toLocal8Bit());
        auto rig = std::make_unique<SpeechdRig>();
        const SpeechdRig::Opening opening = rig->open();
        QVERIFY2(opening.shownMs >= 0 && opening.shownMs < budgetMs,
            qPrintable(QString::number(opening.shownMs)));
        QVERIFY2(
            opening.longestGapMs < budgetMs, qPrintable(QString::number(opening.longestGapMs)));
        // It was asked, and the pane stays whole without its answer.
        QTRY_VERIFY(!held.isEmpty());
        QComboBox* picker = rig->picker();
        QVERIFY(picker);
        QCOMPARE(picker->count(), 2);
        QVERIFY(shows(rig->controller.view()->form(), u"voiceRow"_s));
        // Closing does not wait on it either.
        QElapsedTimer closing;
        closing.start();
        rig.reset();
        QVERIFY2(closing.elapsed() < 3000, qPrintable(QString::number(closing.elapsed())));
    }
};

TAVIO_TEST(VoicePaneSpeechdTest)
#include "VoicePaneSpeechdTest.moc"
