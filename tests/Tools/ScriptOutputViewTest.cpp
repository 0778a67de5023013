#include "Tavio/Tools/ScriptOutputView.h"
#include "Base/Clock.h"
#include "Tavio/Tools/ScriptRunner.h"
#include "Tools/ScriptRunLog.h"

#include "RecordingInformer.h"
#include "support/FakePasteboard.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A full-output script that prints a line, then waits for the file "go" in its folder and
// exits with the code written in it.
ScriptCommand waitingScript(const QString& folder)
{
    QDir().mkpath(folder);
    const QString path = folder + u"/fenetre.sh"_s;
    const QByteArray text
        = "#!/bin/sh\n# @raycast.title Fenêtre\n# @raycast.mode fullOutput\n"
          "seq 1 300\necho début\n"
          "while [ ! -e go ]; do sleep 0.05; done\necho fin\nexit \"$(cat go)\"\n";
    TestFiles::put(path, text);
    QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return *ScriptCommand::parse(QString::fromUtf8(text), path);
}

template<class T> T* child(QWidget* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    if (!found)
        qWarning("no child %s", qPrintable(name));
    return found;
}

} // namespace

class ScriptOutputViewTest : public QObject {
    Q_OBJECT

    SystemClock m_clock;
private Q_SLOTS:
    void windowStates_data()
    {
        QTest::addColumn<QString>("end"); // the exit code, or "stop"
        QTest::addColumn<bool>("closeEarly"); // close the window before the end
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("glances");

        QTest::newRow("success") << u"0"_s << false << u"✓ Terminé"_s << 0;
        QTest::newRow("failure") << u"4"_s << false << u"✗ Code de sortie 4"_s << 0;
        QTest::newRow("stopped") << u"stop"_s << false << u"■ Arrêté"_s << 0;
        QTest::newRow("closed before the end") << u"0"_s << true << QString() << 1;
    }

    void windowStates()
    {
        QFETCH(QString, end);
        QFETCH(bool, closeEarly);
        QFETCH(QString, state);
        QFETCH(int, glances);

        TempEnv env;
        FakePasteboard pasteboard;
        ScriptRunner runner(pasteboard, m_clock);
        RecordingInformer informer;
        runner.setAssistant(&informer);
        const QString folder = env.path(u"scripts"_s);
        runner.run(waitingScript(folder), {});
        QVERIFY(QTest::qWaitFor([&] { return !runner.running().isEmpty(); }, 5000));
        const ScriptRunner::RunPtr run = runner.running().first();

        QPointer<QWidget> window = runner.windows().value(run->id());
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), u"Fenêtre"_s);
        QCOMPARE(window->size(), QSize(640, 420));
        auto* view = window->findChild<ScriptOutputView*>();
        QVERIFY(view);
        auto* label = child<QLabel>(view, u"state"_s);
        auto* stop = child<QPushButton>(view, u"stop"_s);
        auto* copy = child<QPushButton>(view, u"copy"_s);
        auto* progress = child<QProgressBar>(view, u"progress"_s);
        auto* output = child<QPlainTextEdit>(view, u"output"_s);
        QVERIFY(label && stop && copy && progress && output);

        QCOMPARE(label->text(), u"En cours…"_s);
        QVERIFY(stop->isVisible());
        QCOMPARE(stop->text(), u"Arrêter"_s);
        QVERIFY(progress->isVisible());
        QVERIFY(
            QTest::qWaitFor([&] { return output->toPlainText().endsWith(u"début\n"_s); }, 5000));
        QVERIFY(!window->grab().isNull());
        // The newest output stays in view.
        QVERIFY(output->verticalScrollBar()->maximum() > 0);
        QCOMPARE(output->verticalScrollBar()->value(), output->verticalScrollBar()->maximum());

        // "Copier" while it runs: the output shown at that moment.
        QCOMPARE(copy->text(), u"Copier"_s);
        QTest::mouseClick(copy, Qt::LeftButton);
        QVERIFY(pasteboard.writes().size() >= 2);
        QVERIFY(pasteboard.writes().at(pasteboard.writes().size() - 2).cleared);
        QCOMPARE(pasteboard.lastWrite().text, std::optional<QString>(run->output()));
        QVERIFY(!pasteboard.lastWrite().concealed);

        if (closeEarly) {
            window->close();
            QVERIFY(QTest::qWaitFor([&] { return runner.windows().isEmpty(); }, 1000));
        }
        if (end == u"stop")
            QTest::mouseClick(stop, Qt::LeftButton);
        else
            TestFiles::put(folder + u"/go"_s, end.toUtf8());
        QVERIFY(QTest::qWaitFor([&] { return run->finished(); }, 5000));
        QCOMPARE(informer.glances.size(), glances);
        QCOMPARE(ScriptRunLog::standard().load().size(), 1);
        if (closeEarly) {
            QCOMPARE(informer.glances[0].title, u"✓ Fenêtre"_s);
            QCOMPARE(informer.glances[0].body, u"fin"_s);
            QVERIFY(!window);
            return;
        }

        // The window outlives the run and shows its final state, without "Arrêter".
        QVERIFY(window && window->isVisible());
        QCOMPARE(label->text(), state);
        QVERIFY(!stop->isVisible());
        QVERIFY(!progress->isVisible());
        if (end != u"stop")
            QVERIFY(output->toPlainText().endsWith(u"début\nfin\n"_s));
        QVERIFY(!window->grab().isNull());
        window->close();
        QVERIFY(QTest::qWaitFor([&] { return runner.windows().isEmpty(); }, 1000));
        QCOMPARE(informer.glances.size(), 0); // closing after the end sends nothing more
    }

    void viewOfItsOwn()
    {
        TempEnv env;
        FakePasteboard pasteboard;
        ScriptRunner runner(pasteboard, m_clock);
        const QString folder = env.path(u"scripts"_s);
        runner.run(waitingScript(folder), {});
        QVERIFY(QTest::qWaitFor([&] { return !runner.running().isEmpty(); }, 5000));
        const ScriptRunner::RunPtr run = runner.running().first();

        ScriptOutputView view(run, runner, pasteboard);
        view.resize(view.minimumSize());
        QCOMPARE(view.minimumSize(), QSize(420, 240));
        const QPixmap shot = view.grab();
        QCOMPARE(shot.size(), QSize(420, 240) * shot.devicePixelRatio());
        QCOMPARE(child<QLabel>(&view, u"state"_s)->text(), u"En cours…"_s);
        TestFiles::put(folder + u"/go"_s, "0");
        QVERIFY(QTest::qWaitFor([&] { return run->finished(); }, 5000));
        QCOMPARE(child<QLabel>(&view, u"state"_s)->text(), u"✓ Terminé"_s);
        QVERIFY(child<QPushButton>(&view, u"stop"_s)->isHidden());
    }
};

TAVIO_TEST(ScriptOutputViewTest)
#include "ScriptOutputViewTest.moc"
