#include "Tavio/Tools/ToolsModel.h"
#include "Base/Calendar.h"
#include "Base/Defaults.h"
#include "Platform/SessionEnvironmentSystemd.h"
#include "Tavio/Support/NotificationIntake.h"
#include "support/FakeSessionEnvironment.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

using Pairs = QList<QPair<QString, QString>>;

namespace {

// A session whose programs are slow: each read takes a while, on whichever thread asks.
class SlowSession final : public SessionEnvironment {
public:
    std::atomic<QThread*> readOn = nullptr;
    QList<Pairs> sets; // written on the worker, read once it is done

    std::optional<QMap<QString, QString>> read() override
    {
        readOn = QThread::currentThread();
        QThread::msleep(300);
        return QMap<QString, QString> {};
    }
    void set(const Pairs& values) override { sets.append(values); }
    bool hasUnit(const QString&) override { return false; }
    void restart(const QString&) override { }
};

// Puts a shell script in the folder, executable.
void script(const TempEnv& env, const QString& relative, const QByteArray& body)
{
    QVERIFY(env.writeFile(relative, "#!/bin/sh\n" + body,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// Stub systemctl and dbus-update-activation-environment first on PATH: each call appends its
// arguments, each in brackets, to calls.log.
void stubSessionCommands(TempEnv& env)
{
    const QByteArray bin = env.path(u"bin"_s).toUtf8();
    const QByteArray log = "for a in \"$@\"; do printf '[%s]' \"$a\"; done >> " + bin
        + "/calls.log; echo >> " + bin + "/calls.log\n";
    script(env, u"bin/systemctl"_s,
        log
            + "case \"$2\" in\n"
              "show-environment) cat "
            + bin
            + "/env.txt ;;\n"
              "show) if [ -e "
            + bin
            + "/unit ]; then echo loaded; else echo not-found; fi ;;\n"
              "esac\n");
    script(env, u"bin/dbus-update-activation-environment"_s, log);
    env.setVariable("PATH", bin + ':' + qgetenv("PATH"));
}

// Keeps what the assistant was handed.
struct RecordingIntake : NotificationIntake {
    QList<TavioNotification> received;
    void receive(const TavioNotification& notification) override { received.append(notification); }
};

// An assistant that can go away while a check runs.
class IntakeObject : public QObject, public RecordingIntake { };

// A models check over a test home: its settings file puts the folder at ~/Models, its volume
// is a roomy ext4 one, and each check of a volume is counted.
struct Check {
    TempEnv env;
    TestClock clock;
    Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
    std::shared_ptr<std::atomic<int>> checks = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<ToolsModel> model;
    QString folder = env.home() + u"/Models"_s;

    explicit Check(const QByteArray& moreSettings = {})
    {
        QVERIFY(
            env.writeFile(u"outils.env"_s, "VUN_MODELS=" + folder.toUtf8() + '\n' + moreSettings));
        ModelsProbe probe = ModelsProbe::system();
        probe.volume = [count = checks](const QString&) {
            ++*count;
            return std::optional(ModelsProbe::Volume { 100'000'000'000, "ext4" });
        };
        model = std::make_unique<ToolsModel>(defaults, clock,
            ToolsModel::CheckInputs { env.path(u"outils.env"_s), env.home(), probe });
    }
    void withAgents() { QVERIFY(QDir().mkpath(env.home() + u"/.claude"_s)); }
    // Lets a check that may have started end and hand its result over.
    void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

} // namespace

class ToolsModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void run()
    {
        const ProgramRun both
            = ToolsModel::run(u"/bin/sh"_s, { u"-c"_s, u"echo out; echo err >&2; exit 3"_s });
        QCOMPARE(both.status, 3);
        QCOMPARE(both.out, u"out\nerr\n"_s);

        // Standard input is /dev/null: a read ends at once.
        const ProgramRun input
            = ToolsModel::run(u"/bin/sh"_s, { u"-c"_s, u"read x; echo got:$x"_s });
        QCOMPARE(input.status, 0);
        QCOMPARE(input.out, u"got:\n"_s);

        const ProgramRun missing = ToolsModel::run(u"/nonexistent/tool"_s, {});
        QCOMPARE(missing.status, -1);
        QCOMPARE(missing.out, QString());
    }

    void runStopsAHungProgram()
    {
        QElapsedTimer timer;
        timer.start();
        const ProgramRun hung
            = ToolsModel::run(u"/bin/sh"_s, { u"-c"_s, u"echo started; exec sleep 30"_s }, 300);
        QCOMPARE(hung.status, -1);
        QCOMPARE(hung.out, u"started\n"_s);
        QVERIFY(timer.elapsed() < 5000);
    }

    void apply_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("session"); // NAME=value
        QTest::addColumn<bool>("unit");
        QTest::addColumn<Pairs>("set");
        QTest::addColumn<bool>("restarted");

        const Pairs ab { { u"A"_s, u"1"_s }, { u"B"_s, u"x y"_s } };
        QTest::newRow("already the session's")
            << u"A=1\nB=\"x y\""_s << QStringList { u"A=1"_s, u"B=x y"_s } << true << ab << false;
        QTest::newRow("changed, no unit")
            << u"A=1\nB=\"x y\""_s << QStringList { u"A=0"_s, u"B=x y"_s } << false << ab << false;
        QTest::newRow("changed with the unit")
            << u"A=1\nB=\"x y\""_s << QStringList { u"B=x y"_s } << true << ab << true;
        // Only the last value of a name counts, in the place of its first definition.
        QTest::newRow("twice defined, last already set")
            << u"A=1\nB=x y\nA=2"_s << QStringList { u"A=2"_s, u"B=x y"_s } << true
            << Pairs { { u"A"_s, u"2"_s }, { u"B"_s, u"x y"_s } } << false;
        QTest::newRow("twice defined, last differs")
            << u"A=2\nA=1"_s << QStringList { u"A=2"_s } << true << Pairs { { u"A"_s, u"1"_s } }
            << true;
    }

    void apply()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, session);
        QFETCH(bool, unit);
        QFETCH(Pairs, set);
        QFETCH(bool, restarted);

        FakeSessionEnvironment fake;
        for (const QString& line : session)
            fake.variables->insert(line.section(u'=', 0, 0), line.section(u'=', 1));
        if (unit)
            fake.units.insert(u"ollama.service"_s);
        ToolsModel::apply(ToolsEnv { text }, fake);
        QCOMPARE(fake.reads, 1);
        QCOMPARE(fake.sets, QList<Pairs> { set });
        QCOMPARE(fake.restarts, restarted ? QStringList { u"ollama.service"_s } : QStringList {});
    }

    void applyNothing()
    {
        FakeSessionEnvironment fake;
        fake.units.insert(u"ollama.service"_s);
        ToolsModel::apply(ToolsEnv { u"# rien\n"_s }, fake);
        QCOMPARE(fake.reads, 0);
        QVERIFY(fake.sets.isEmpty());

        // A session that cannot be read counts as empty.
        fake.variables.reset();
        ToolsModel::apply(ToolsEnv { u"A=1"_s }, fake);
        QCOMPARE(fake.restarts, QStringList { u"ollama.service"_s });
    }

    void applyLeavesTheGuiThread()
    {
        SlowSession session;
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(10);
        QElapsedTimer clock;
        clock.start();
        const auto awaited = [](QFuture<void> work) -> QCoro::Task<> { co_await work; };
        QFuture<void> first = ToolsModel::applyInBackground(ToolsEnv { u"A=1"_s }, session);
        QFuture<void> second = ToolsModel::applyInBackground(ToolsEnv { u"A=2"_s }, session);
        QVERIFY(clock.elapsed() < 100);
        QVERIFY(Tasks::result(awaited(first)));
        QVERIFY(Tasks::result(awaited(second)));
        // The GUI thread kept turning while the two slow reads ran, one after the other.
        QVERIFY(clock.elapsed() >= 600);
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QVERIFY(session.readOn != QThread::currentThread());
        QCOMPARE(session.sets, (QList<Pairs> { { { u"A"_s, u"1"_s } }, { { u"A"_s, u"2"_s } } }));
    }

    void systemdBackend()
    {
        TempEnv env;
        stubSessionCommands(env);
        QVERIFY(env.writeFile(u"bin/env.txt"_s,
            "PLAIN=1\nSPACED=$'a b\\'c\\tt\\303\\251'\nDQ=\"x\\\"y\\$z\"\nSQ='q'\nnoequals\n"));
        SessionEnvironmentSystemd session;
        QCOMPARE(session.read(),
            (std::optional(QMap<QString, QString> { { u"PLAIN"_s, u"1"_s },
                { u"SPACED"_s, u"a b'c\tté"_s }, { u"DQ"_s, u"x\"y$z"_s }, { u"SQ"_s, u"q"_s } })));

        session.set({ { u"A"_s, u"a b"_s }, { u"Q"_s, u"\"q' `x`"_s }, { u"D"_s, u"$HOME; x"_s } });
        QVERIFY(!session.hasUnit(u"ollama.service"_s));
        QVERIFY(env.writeFile(u"bin/unit"_s, ""));
        QVERIFY(session.hasUnit(u"ollama.service"_s));
        session.restart(u"ollama.service"_s);

        QCOMPARE(QString::fromUtf8(env.readFile(u"bin/calls.log"_s)),
            u"[--user][show-environment]\n"
            "[--user][set-environment][A=a b][Q=\"q' `x`][D=$HOME; x]\n"
            "[A=a b][Q=\"q' `x`][D=$HOME; x]\n"
            "[--user][show][--property=LoadState][--value][ollama.service]\n"
            "[--user][show][--property=LoadState][--value][ollama.service]\n"
            "[--user][restart][ollama.service]\n"_s);
    }

    void systemdBackendGivesUpOnAHang()
    {
        TempEnv env;
        script(env, u"bin/systemctl"_s, "exec sleep 30\n");
        env.setVariable("PATH", env.path(u"bin"_s).toUtf8() + ':' + qgetenv("PATH"));
        QElapsedTimer timer;
        timer.start();
        SessionEnvironmentSystemd session(300);
        QVERIFY(!session.read());
        QVERIFY(!session.hasUnit(u"ollama.service"_s));
        QVERIFY(timer.elapsed() < 5000);
    }

    void locate()
    {
        TempEnv env;
        const DevTool tool { u"Ollama"_s, u"ollama"_s, {}, {}, {} };
        QVERIFY(env.writeFile(u"a/ollama"_s, "not executable"));
        script(env, u"home/bin/ollama"_s, "echo \"ollama version is 0.5.7\"\n");
        script(env, u"c/ollama"_s, "echo 9.9.9\n");
        const QStringList folders { env.path(u"a"_s), env.path(u"none"_s), u"~/bin"_s,
            env.path(u"c"_s) };
        QCOMPARE(ToolsModel::locate(tool, env.home(), folders),
            (std::optional(ToolsModel::Located { env.home() + u"/bin/ollama"_s, u"0.5.7"_s })));

        // The first executable wins even without a version.
        script(env, u"home/bin/ollama"_s, "echo unknown\n");
        QCOMPARE(ToolsModel::locate(tool, env.home(), folders),
            (std::optional(ToolsModel::Located { env.home() + u"/bin/ollama"_s, std::nullopt })));
        QVERIFY(!ToolsModel::locate(tool, env.home(), { env.path(u"a"_s) }));

        // A tool that never answers "--version" is still found, without a version.
        script(env, u"home/bin/ollama"_s, "exec sleep 30\n");
        QCOMPARE(ToolsModel::locate(tool, env.home(), folders, 300),
            (std::optional(ToolsModel::Located { env.home() + u"/bin/ollama"_s, std::nullopt })));
    }

    void refreshPublishes()
    {
        Check check;
        QSignalSpy changed(check.model.get(), &ToolsModel::reportChanged);
        QVERIFY(!check.model->report());
        const std::optional<ModelsReport> missing = Tasks::result(check.model->refresh());
        QVERIFY(missing);
        QCOMPARE(missing->folder, check.folder);
        QVERIFY(!missing->folderExists);
        QCOMPARE(check.model->report(), missing);
        QCOMPARE(changed.count(), 1);

        // The same report again changes nothing; a created folder does.
        QVERIFY(Tasks::result(check.model->refresh()));
        QCOMPARE(changed.count(), 1);
        QVERIFY(QDir().mkpath(check.folder));
        const std::optional<ModelsReport> found = Tasks::result(check.model->refresh());
        QVERIFY(found && found->folderExists);
        QCOMPARE(found->problems(check.env.home()), QStringList());
        QCOMPARE(check.model->report(), found);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(check.checks->load(), 3);
    }

    void checkRunsOnceADay_data()
    {
        QTest::addColumn<bool>("agents");
        QTest::addColumn<QVariant>("last"); // seconds before now, or another stored value
        QTest::addColumn<bool>("runs");
        const QVariant never;
        QTest::newRow("first check") << true << never << true;
        QTest::newRow("agents absent") << false << never << false;
        QTest::newRow("an hour ago") << true << QVariant(qint64(3600)) << false;
        QTest::newRow("at midnight") << true << QVariant(u"midnight"_s) << false;
        QTest::newRow("a minute before midnight") << true << QVariant(u"eve"_s) << true;
        QTest::newRow("yesterday") << true << QVariant(qint64(86400)) << true;
        // A clock put back: a check stored for a later day is not today's.
        QTest::newRow("tomorrow") << true << QVariant(qint64(-86400)) << true;
        QTest::newRow("not a date") << true << QVariant(u"hier"_s) << true;
    }
    void checkRunsOnceADay()
    {
        QFETCH(bool, agents);
        QFETCH(QVariant, last);
        QFETCH(bool, runs);
        Check check;
        if (agents)
            check.withAgents();
        const QDateTime now = check.clock.now();
        const QDateTime midnight = Calendar::current().startOfDay(now);
        if (last.typeId() == QMetaType::LongLong)
            check.defaults.set(ToolsModel::lastCheckKey, now.addSecs(-last.toLongLong()));
        else if (last == u"midnight"_s)
            check.defaults.set(ToolsModel::lastCheckKey, midnight);
        else if (last == u"eve"_s)
            check.defaults.set(ToolsModel::lastCheckKey, midnight.addSecs(-60));
        else
            check.defaults.set(ToolsModel::lastCheckKey, last);
        const QVariant before = check.defaults.value(ToolsModel::lastCheckKey);

        RecordingIntake assistant;
        check.model->check(assistant);
        // Stored before the check runs.
        QCOMPARE(check.defaults.value(ToolsModel::lastCheckKey), runs ? QVariant(now) : before);
        check.settle();
        QCOMPARE(check.checks->load(), runs ? 1 : 0);
        QCOMPARE(check.model->report().has_value(), runs);
        // The folder is missing: a check that runs tells it.
        QCOMPARE(assistant.received.size(), runs ? 1 : 0);
    }

    void checkTellsTheProblemsOnce()
    {
        Check check("OLLAMA_MODELS=/srv/ollama\n");
        check.withAgents();
        RecordingIntake assistant;
        check.model->check(assistant);
        QTRY_COMPARE(assistant.received.size(), 1);
        const QDateTime now = check.clock.now();
        const TavioNotification expected {
            .id = u"tavio:outils-"_s + QString::number(now.toSecsSinceEpoch()),
            .source = u"Tavio"_s,
            .title = u"Modèles locaux"_s,
            .body = u"Le dossier des modèles ~/Models est introuvable (disque débranché ?)\n"
                    "OLLAMA_MODELS envoie des modèles hors de ~/Models"_s,
            .level = Level::glance,
            .date = now,
        };
        QCOMPARE(assistant.received.first(), expected);

        // Later the same day: nothing, though the problems remain.
        check.clock.advanceSeconds(5 * 3600);
        check.model->check(assistant);
        check.settle();
        QCOMPARE(assistant.received.size(), 1);
        QCOMPARE(check.checks->load(), 1);

        // The next day tells them again.
        check.clock.advanceSeconds(24 * 3600);
        check.model->check(assistant);
        QTRY_COMPARE(assistant.received.size(), 2);
        QCOMPARE(assistant.received.last().id,
            u"tavio:outils-"_s + QString::number(check.clock.now().toSecsSinceEpoch()));
        QCOMPARE(check.defaults.date(ToolsModel::lastCheckKey), std::optional(check.clock.now()));
    }

    void checkWithoutProblemsIsSilent()
    {
        Check check;
        check.withAgents();
        QVERIFY(QDir().mkpath(check.folder));
        RecordingIntake assistant;
        check.model->check(assistant);
        QTRY_VERIFY(check.model->report());
        check.settle();
        QVERIFY(check.model->report()->folderExists);
        QCOMPARE(assistant.received.size(), 0);
        QVERIFY(check.defaults.date(ToolsModel::lastCheckKey));
    }

    void checkForAnAssistantGoneMeanwhile()
    {
        Check check;
        check.withAgents();
        auto* assistant = new IntakeObject;
        check.model->check(*assistant);
        delete assistant;
        check.settle();
        // The report still comes; nobody is told.
        QTRY_VERIFY(check.model->report());

        // A model gone before its check ends publishes nothing, and nothing breaks.
        Check other;
        other.withAgents();
        RecordingIntake kept;
        other.model->check(kept);
        other.model.reset();
        other.settle();
        QCOMPARE(kept.received.size(), 0);
    }
};

TAVIO_TEST(ToolsModelTest)
#include "ToolsModelTest.moc"
