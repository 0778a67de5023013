#include "Tavio/Tools/ScriptRunner.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Tavio/Tools/OutputBuffer.h"
#include "Tools/ScriptRunLog.h"

#include "RecordingInformer.h"
#include "support/FakePasteboard.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// A script file with a title header; executable unless told otherwise.
ScriptCommand writeScript(const QString& folder, const QString& title, const QByteArray& body,
    bool executable = true, const QByteArray& firstLine = "#!/bin/sh")
{
    QDir().mkpath(folder);
    const QString path = folder + u'/' + title.toLower().replace(u' ', u'-') + u".sh"_s;
    const QByteArray text = firstLine + "\n# @raycast.title " + title.toUtf8() + "\n" + body + "\n";
    TestFiles::put(path, text);
    QFile::setPermissions(path,
        executable ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                   : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return *ScriptCommand::parse(QString::fromUtf8(text), path);
}

// Launches and waits until the run is listed.
ScriptRunner::RunPtr start(
    ScriptRunner& runner, const ScriptCommand& command, const QStringList& values = {})
{
    const qsizetype before = runner.running().size();
    runner.run(command, values);
    if (!QTest::qWaitFor([&] { return runner.running().size() > before; }, 5000))
        return nullptr;
    return runner.running().last();
}

bool finishes(const ScriptRunner::RunPtr& run, int ms = 5000)
{
    return run && QTest::qWaitFor([&] { return run->finished(); }, ms);
}

// Gone, or a zombie waiting for its parent.
bool processEnded(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

} // namespace

class ScriptRunnerTest : public QObject {
    Q_OBJECT

    SystemClock m_clock;
private Q_SLOTS:
    void bufferAppendAndTake()
    {
        OutputBuffer buffer;
        QVERIFY(buffer.append("a"));
        QVERIFY(!buffer.append("b")); // an update is already scheduled
        QCOMPARE(buffer.text(), u"ab"_s);
        QVERIFY(!buffer.append("c")); // text() leaves the flag alone
        QCOMPARE(buffer.takeText(), u"abc"_s);
        QVERIFY(buffer.append("\xc3")); // half a character shows as U+FFFD until the rest comes
        QCOMPARE(buffer.text(), u"abc\uFFFD"_s);
        buffer.append("\xa9");
        QCOMPARE(buffer.text(), u"abcé"_s);
    }

    void bufferTrimsToTheEnd()
    {
        OutputBuffer buffer;
        buffer.append(QByteArray(100, 'a'));
        // The last 196,608 bytes of 100 + 262,145 begin inside an "é" (two bytes).
        buffer.append(QByteArray("é").repeated(131072) + "z");
        QCOMPARE(buffer.size(), OutputBuffer::kept);
        QCOMPARE(
            buffer.text(), QChar(QChar::ReplacementCharacter) + u"é"_s.repeated(98303) + u"z"_s);
        // The next trim waits for more than 65,536 further bytes.
        buffer.append(QByteArray(65536, 'c'));
        QCOMPARE(buffer.size(), OutputBuffer::limit);
        buffer.append("d");
        QCOMPARE(buffer.size(), OutputBuffer::kept);
        QVERIFY(buffer.text().endsWith(u"cd"_s));
    }

    void argumentsFolderAndGroup()
    {
        TempEnv env;
        FakePasteboard pasteboard;
        ScriptRunner runner(pasteboard, m_clock);
        const QString folder = env.path(u"mes scripts"_s);
        const ScriptCommand command = writeScript(folder, u"Args"_s,
            "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
            "pwd\n"
            "readlink /proc/$$/fd/0\n"
            "[ \"$(cut -d' ' -f5 /proc/$$/stat)\" = \"$$\" ] && echo leader");
        const auto run = start(runner, command, { u"a b"_s, u"$HOME"_s, QString(), u"`id`;x"_s });
        QVERIFY(finishes(run));
        QCOMPARE(run->output(),
            u"[a b]\n[$HOME]\n[]\n[`id`;x]\n"_s + folder + u"\n/dev/null\nleader\n"_s);
        QCOMPARE(run->exitCode(), std::optional<int>(0));
    }

    void nonExecutableRunsUnderBash()
    {
        TempEnv env;
        FakePasteboard pasteboard;
        ScriptRunner runner(pasteboard, m_clock);
        const ScriptCommand command = writeScript(env.path(u"s"_s), u"Python"_s,
            "echo \"bash ${BASH_VERSION:+oui}\"", false, "#!/usr/bin/env python3");
        const auto run = start(runner, command);
        QVERIFY(finishes(run));
        QCOMPARE(run->output(), u"bash oui\n"_s);
    }

    void outcomes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("glance");

        QTest::newRow("silent success") << QByteArray("exit 0") << 0 << u"✓ Essai"_s << QString();
        QTest::newRow("success line")
            << QByteArray("echo fini; echo '  '") << 0 << u"✓ Essai"_s << u"fini"_s;
        QTest::newRow("error line")
            << QByteArray("printf 'error: x\\n\\n'; exit 3") << 3 << u"✗ Essai"_s << u"error: x"_s;
        QTest::newRow("error, no output")
            << QByteArray("exit 3") << 3 << u"✗ Essai"_s << u"Code de sortie 3."_s;
        QTest::newRow("stderr merged") << QByteArray("echo sortie; echo erreur >&2; exit 1") << 1
                                       << u"✗ Essai"_s << u"erreur"_s;
        QTest::newRow("signal number") << QByteArray("kill -SEGV $$") << int(SIGSEGV)
                                       << u"✗ Essai"_s << u"Code de sortie %1."_s.arg(int(SIGSEGV));
    }

    void outcomes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QFETCH(QString, title);
        QFETCH(QString, glance);

        TempEnv env;
        FakePasteboard pasteboard;
        ScriptRunner runner(pasteboard, m_clock);
        RecordingInformer informer;
        runner.setAssistant(&informer);
        const ScriptCommand command = writeScript(env.path(u"s"_s), u"Essai"_s, body);
        auto run = start(runner, command);
        QVERIFY(finishes(run));
        QCOMPARE(run->exitCode(), std::optional<int>(code));
        QVERIFY(runner.running().isEmpty());
        QCOMPARE(informer.glances.size(), 1);
        QCOMPARE(informer.glances[0].title, title);
        QCOMPARE(informer.glances[0].body, glance);
        QVERIFY(informer.glances[0].evenWhenQuiet);

        const QList<ScriptRun> log = ScriptRunLog::standard().load();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].title, u"Essai"_s);
        QCOMPARE(log[0].path, command.path);
        QCOMPARE(log[0].exitCode, std::optional<qint32>(code));
        QCOMPARE(log[0].tail, ScriptRun::lastLines(run->output(), 200));

        // Stopping a finished run does nothing.
        runner.stop(run.get());
        QVERIFY(!run->stopped());
        QTest::qWait(50);
        QCOMPARE(informer.glances.size(), 1);

        // Nothing keeps a finished run alive but its holders.
        const QPointer<ScriptRunnerRun> watch = run.get();
        run.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watch.isNull());
    }

    void stopKillsTheGroupAfterThreeSeconds()
    {
        TempEnv env;
        FakePasteboard pasteboard;
        ScriptRunner runner(pasteboard, m_clock);
        RecordingInformer informer;
        runner.setAssistant(&informer);
        const ScriptCommand command = writeScript(env.path(u"s"_s), u"Tenace"_s,
            "trap '' TERM\nsleep 60 &\necho $!\nwhile :; do sleep 1; done");
        const auto run = start(runner, command);
        QVERIFY(run);
        QVERIFY(QTest::qWaitFor([&] { return run->output().endsWith(u'\n'); }, 5000));
        const qint64 child = run->output().trimmed().toLongLong();
        QVERIFY(child > 0);

        QElapsedTimer timer;
        timer.start();
        runner.stop(run.get());
        QVERIFY(run->stopped());
        QTest::qWait(1500);
        QVERIFY(!run->finished());
        QVERIFY(finishes(run, 5000));
        QVERIFY2(timer.elapsed() >= 3000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(QTest::qWaitFor([&] { return processEnded(child); }, 2000));
        QCOMPARE(run->exitCode(), std::optional<int>(SIGKILL));
        QCOMPARE(informer.glances.size(), 1);
        QCOMPARE(informer.glances[0].title, u"■ Tenace"_s);
        QCOMPARE(informer.glances[0].body, u"Arrêté."_s);
        const QList<ScriptRun> log = ScriptRunLog::standard().load();
        QCOMPARE(log.size(), 1);
        QVERIFY(!log[0].exitCode);
    }

    void stopAllSendsTermOnly()
    {
        TempEnv env;
        FakePasteboard pasteboard;
        ScriptRunner runner(pasteboard, m_clock);
        const auto first = start(runner, writeScript(env.path(u"s"_s), u"Un"_s, "sleep 30"));
        const auto second
            = start(runner, writeScript(env.path(u"s"_s), u"Deux"_s, "sleep 30 & wait"));
        QVERIFY(first && second);
        runner.stopAll();
        QVERIFY(finishes(first));
        QVERIFY(finishes(second));
        QVERIFY(!first->stopped());
        QCOMPARE(first->exitCode(), std::optional<int>(SIGTERM));
        QCOMPARE(ScriptRunLog::standard().load().first().exitCode, std::optional<qint32>(SIGTERM));
    }

    void launchFailure()
    {
        TempEnv env;
        FakePasteboard pasteboard;
        ScriptRunner runner(pasteboard, m_clock);
        RecordingInformer informer;
        runner.setAssistant(&informer);
        const ScriptCommand command = writeScript(env.path(u"parti"_s), u"Perdu"_s, "echo oui");
        QVERIFY(QDir(env.path(u"parti"_s)).removeRecursively());
        QSignalSpy failed(&runner, &ScriptRunner::launchFailed);
        QSignalSpy listed(&runner, &ScriptRunner::runningChanged);
        runner.run(command, {});
        QVERIFY(failed.wait(5000) || failed.size() == 1);
        QCOMPARE(informer.glances.size(), 1);
        QCOMPARE(informer.glances[0].title, u"✗ Perdu"_s);
        QVERIFY2(informer.glances[0].body.startsWith(u"Impossible de lancer le script : "_s),
            qPrintable(informer.glances[0].body));
        QVERIFY(informer.glances[0].body.size() > 33);
        QTest::qWait(500);
        QCOMPARE(listed.size(), 0);
        QVERIFY(!QFileInfo::exists(ScriptRunLog::standard().url()));
    }

    void noAssistantStillLogs()
    {
        TempEnv env;
        FakePasteboard pasteboard;
        ScriptRunner runner(pasteboard, m_clock);
        {
            RecordingInformer gone;
            runner.setAssistant(&gone);
        }
        QVERIFY(!runner.assistant());
        const auto run = start(runner, writeScript(env.path(u"s"_s), u"Seul"_s, "echo ok"));
        QVERIFY(finishes(run));
        QCOMPARE(ScriptRunLog::standard().load().size(), 1);
    }

    void chattyScriptNeverBlocks()
    {
        TempEnv env;
        FakePasteboard pasteboard;
        ScriptRunner runner(pasteboard, m_clock);
        // 3 MB of "é" lines, far more than a pipe holds.
        const auto run = start(runner,
            writeScript(env.path(u"s"_s), u"Bavard"_s, "yes 'éééééé' | head -n 240000; echo fin"));
        QVERIFY(run);
        const qint64 pid = run->process()->processId();
        // The main thread does not run its loop: the reader alone must drain the pipe.
        QElapsedTimer blocked;
        blocked.start();
        while (!processEnded(pid) && blocked.elapsed() < 10000)
            QThread::msleep(20);
        QVERIFY(processEnded(pid));
        QVERIFY(finishes(run));
        const qsizetype size = run->buffer().size();
        QVERIFY2(size >= OutputBuffer::kept && size <= OutputBuffer::limit,
            qPrintable(QString::number(size)));
        const QString output = run->output();
        QVERIFY(output.endsWith(u"\nfin\n"_s));
        const QString body
            = output.startsWith(QChar(QChar::ReplacementCharacter)) ? output.mid(1) : output;
        QVERIFY(!body.contains(QChar(QChar::ReplacementCharacter)));
    }

    void childHoldingThePipe()
    {
        TempEnv env;
        FakePasteboard pasteboard;
        ScriptRunner runner(pasteboard, m_clock);
        const auto run = start(
            runner, writeScript(env.path(u"s"_s), u"Fuyard"_s, "(sleep 3; echo tard) &\necho tôt"));
        QVERIFY(run);
        const qint64 group = run->process()->processId();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(finishes(run, 2500));
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(run->output(), u"tôt\n"_s);
        QCOMPARE(run->exitCode(), std::optional<int>(0));
        ::kill(-pid_t(group), SIGKILL);
    }

    void asks_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVariant>("stored"); // invalid: no dictionary at all
        QTest::addColumn<bool>("asks");

        const QString risky = u"Déployer"_s;
        const QString harmless = u"Sauvegarde"_s;
        const QString path = u"/s/script.sh"_s;
        QTest::newRow("risky, nothing stored") << risky << QVariant() << true;
        QTest::newRow("harmless, nothing stored") << harmless << QVariant() << false;
        QTest::newRow("risky, false stored")
            << risky << QVariant(QVariantMap { { path, false } }) << false;
        QTest::newRow("harmless, true stored")
            << harmless << QVariant(QVariantMap { { path, true } }) << true;
        QTest::newRow("text entry")
            << risky << QVariant(QVariantMap { { path, u"yes"_s } }) << true;
        QTest::newRow("integer entry")
            << harmless << QVariant(QVariantMap { { path, 1 } }) << false;
        QTest::newRow("other path")
            << risky << QVariant(QVariantMap { { u"/s/autre.sh"_s, false } }) << true;
        QTest::newRow("not a dictionary") << risky << QVariant(QVariantList { false }) << true;
    }

    void asks()
    {
        QFETCH(QString, title);
        QFETCH(QVariant, stored);
        QFETCH(bool, asks);
        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        if (stored.isValid())
            defaults.set(u"scripts.confirm"_s, stored);
        ScriptCommand command;
        command.title = title;
        command.path = u"/s/script.sh"_s;
        QCOMPARE(ScriptRunner::asks(command, defaults), asks);
    }

    void setAsksKeepsOtherEntries()
    {
        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        defaults.set(u"scripts.confirm"_s, QVariantMap { { u"/s/autre.sh"_s, true } });
        ScriptCommand command;
        command.title = u"Publier"_s;
        command.path = u"/s/publier.sh"_s;
        QVERIFY(ScriptRunner::asks(command, defaults));
        ScriptRunner::setAsks(command, false, defaults);
        QVERIFY(!ScriptRunner::asks(command, defaults));
        Defaults reread(env.path(u"defaults.json"_s));
        QCOMPARE(reread.dictionary(u"scripts.confirm"_s),
            std::optional<QVariantMap>(
                QVariantMap({ { u"/s/autre.sh"_s, true }, { u"/s/publier.sh"_s, false } })));
    }

    void shellIsPosix()
    {
        const QString shell = ScriptRunner::shell();
        QVERIFY(QStringList({ u"sh"_s, u"dash"_s, u"bash"_s, u"ksh"_s, u"zsh"_s })
                    .contains(QFileInfo(shell).fileName()));
        QVERIFY(QFileInfo(shell).isExecutable());
    }
};

TAVIO_TEST(ScriptRunnerTest)
#include "ScriptRunnerTest.moc"
