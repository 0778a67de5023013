#include "Stores/StoreCatalogue.h"

#include "Base/Failure.h"
#include "Base/Json.h"
#include "MCP/MCPLog.h"
#include "Notifications/Inbox.h"
#include "Tools/ScriptRun.h"

#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <initializer_list>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const StoreKind& kind(const QString& name)
{
    const StoreKind* found = StoreCatalogue::find(name);
    Q_ASSERT(found);
    return *found;
}

// What is beside the file: temporary files of a write, and the copies set aside.
QStringList leftovers(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().entryList({ info.fileName() + u".tmp-*"_s }, QDir::AllEntries);
}

std::unique_ptr<QProcess> startWriter(
    const QString& store, const QString& path, int writer, int count)
{
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral(STORE_WRITER),
        { store, path, QString::number(writer), QString::number(count) });
    return process;
}

// The writer's marks that the file holds, sorted; what other writers put there is left out.
QStringList writerMarks(const StoreKind& store, const QString& path)
{
    QStringList marks = store.marks(path).value_or(QStringList { u"<illisible>"_s });
    marks.removeIf(
        [](const QString& mark) { return !mark.startsWith(u'W') && mark != u"<illisible>"; });
    marks.sort();
    return marks;
}

// A readable file of the store holding one mark, to damage.
QByteArray goodFile(const StoreKind& store, const QString& mark)
{
    TempEnv scratch;
    const QString path = scratch.path(store.name);
    store.update(path, mark);
    return scratch.readFile(path);
}

// Waits for the writer's next "ok" line.
bool nextUpdate(QProcess& writer)
{
    while (!writer.canReadLine())
        if (!writer.waitForReadyRead(30'000))
            return false;
    return writer.readLine() == "ok\n";
}

// Big files, so that a kill often lands in the middle of a write.
void fillForKills(const QString& name, const QString& path)
{
    Json array = Json::array();
    QByteArray bytes;
    if (name == u"script-runs.json") {
        const QStringList tail(200, QString(80, u'x'));
        const QDateTime at = QDateTime::fromSecsSinceEpoch(1'767'225'600, Qt::UTC);
        for (int i = 0; i < 100; ++i)
            array.append(
                ScriptRun::make(u"remplissage"_s, u"/bin/true"_s, at, at, 0, tail).toJson());
        bytes = JsonWriter::write(array);
    } else if (name == u"inbox.json") {
        Inbox inbox;
        for (int i = 0; i < 500; ++i)
            inbox.add({ .id = u"fill-%1"_s.arg(i),
                          .source = u"test"_s,
                          .title = u"remplissage"_s,
                          .body = QString(2000, u'x'),
                          .level = Level::glance,
                          .date = QDateTime::fromSecsSinceEpoch(1'767'225'600 + i, Qt::UTC) },
                {}, false, 12);
        bytes = inbox.encoded();
    } else {
        Json root = Json::object();
        for (int i = 0; i < 2000; ++i) {
            Json value = Json::object();
            value.insert(u"string"_s, QString(500, u'x'));
            root.insert(u"remplissage.%1"_s.arg(i), value);
        }
        bytes = JsonWriter::write(root);
    }
    TestFiles::put(path, bytes);
}

// Waits up to two minutes for the writers to end, reading the file over and over meanwhile as
// a reader of the store does (without the lock): how many reads found it not decoding whole.
int readsWhileWriting(const StoreKind& store, const QString& path,
    const std::initializer_list<QProcess*>& writers, int* reads)
{
    int torn = 0;
    *reads = 0;
    QElapsedTimer waited;
    waited.start();
    const auto running = [&] {
        return std::any_of(writers.begin(), writers.end(), [](QProcess* writer) {
            return !writer->waitForFinished(1) && writer->state() != QProcess::NotRunning;
        });
    };
    while (running() && waited.elapsed() < 120'000) {
        if (!QFileInfo::exists(path))
            continue;
        ++*reads;
        if (!store.marks(path))
            ++torn;
    }
    return torn;
}

} // namespace

class StoresTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void twoWritersKeepEveryUpdate_data()
    {
        QTest::addColumn<QString>("name");
        for (const StoreKind& store : StoreCatalogue::all())
            if (store.mergesWriters)
                QTest::newRow(qPrintable(store.name)) << store.name;
    }

    void twoWritersKeepEveryUpdate()
    {
        QFETCH(QString, name);
        constexpr int updates = 200;
        const StoreKind& store = kind(name);
        TempEnv env;
        const QString path = env.path(u"Tavio/"_s + name);
        if (name == u"mcp-log.jsonl") {
            // More lines than a trim keeps, so that the trims rewrite the file under the appends.
            QByteArray filler;
            for (int i = 0; i < 700; ++i)
                filler += MCPLogEntry { QDateTime::fromSecsSinceEpoch(1'767'225'600, Qt::UTC),
                    u"test"_s, u"remplissage"_s, u"allow"_s, true, 1, std::nullopt }
                              .toJsonLine()
                    + '\n';
            QVERIFY(env.writeFile(path, filler));
        }

        const auto first = startWriter(name, path, 1, updates);
        const auto second = startWriter(name, path, 2, updates);
        int reads = 0;
        const int torn = readsWhileWriting(store, path, { first.get(), second.get() }, &reads);
        // A log's reader may meet the line being appended; the others see whole files only.
        if (!name.endsWith(u".jsonl"))
            QCOMPARE(torn, 0);
        QStringList expected;
        for (int writer : { 1, 2 }) {
            QProcess& process = writer == 1 ? *first : *second;
            QCOMPARE(process.state(), QProcess::NotRunning);
            QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
            QCOMPARE(process.readAllStandardOutput().count("ok\n"), updates);
            for (int n = 0; n < updates; ++n)
                expected.append(StoreCatalogue::mark(writer, n));
        }
        expected.sort();
        const QStringList kept = writerMarks(store, path);
        QCOMPARE(kept.size(), expected.size());
        QCOMPARE(kept, expected);
        QVERIFY(TestFiles::setAside(path).isEmpty());
        QCOMPARE(leftovers(path), QStringList());
    }

    // The stores whose owner writes its whole state at once: under two writers each write lands
    // whole, a reader never meets a half-written file, and a file being replaced never looks
    // damaged to the other writer (which would set a good file aside or refuse to write).
    void twoWholeStateWritersNeverTearTheFile_data()
    {
        QTest::addColumn<QString>("name");
        for (const StoreKind& store : StoreCatalogue::all())
            if (!store.mergesWriters)
                QTest::newRow(qPrintable(store.name)) << store.name;
    }

    void twoWholeStateWritersNeverTearTheFile()
    {
        QFETCH(QString, name);
        constexpr int updates = 200;
        const StoreKind& store = kind(name);
        TempEnv env;
        const QString path = env.path(u"Tavio/"_s + name);
        const auto first = startWriter(name, path, 1, updates);
        const auto second = startWriter(name, path, 2, updates);
        int reads = 0;
        QCOMPARE(readsWhileWriting(store, path, { first.get(), second.get() }, &reads), 0);
        QVERIFY(reads > 0);
        for (QProcess* process : { first.get(), second.get() }) {
            QCOMPARE(process->state(), QProcess::NotRunning);
            QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
            QCOMPARE(process->readAllStandardOutput().count("ok\n"), updates);
        }
        const QStringList kept = writerMarks(store, path);
        QVERIFY(!kept.contains(u"<illisible>"_s));
        // The last write of all was one writer's last update.
        QVERIFY2(kept.contains(StoreCatalogue::mark(1, updates - 1))
                || kept.contains(StoreCatalogue::mark(2, updates - 1)),
            qPrintable(kept.join(u' ')));
        QVERIFY(TestFiles::setAside(path).isEmpty());
        QCOMPARE(leftovers(path), QStringList());
    }

    void damagedFilesAreKeptAndTold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("damage"); // empty with folder
        QTest::addColumn<bool>("folder");
        for (const StoreKind& store : StoreCatalogue::all()) {
            // A log that only grows has no damaged state: a torn line costs only itself.
            if (store.name.endsWith(u".jsonl"))
                continue;
            const QByteArray good = goodFile(store, u"W9_0"_s);
            QVERIFY(good.contains("W9_0"));
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(store.name + u", "_s + QLatin1String(what)));
            };
            // Plain text: any prefix of it, and nothing at all, is a file it reads.
            const bool text = store.name == u"outils.env";
            if (!text)
                row("truncated") << store.name << good.left(good.size() / 2) << false;
            if (!store.wrongShape.isEmpty())
                row("wrong shape") << store.name << store.wrongShape << false;
            row("invalid UTF-8") << store.name << QByteArray(good).replace("W9_0", "W9\xff\xfe")
                                 << false;
            if (!text)
                row("empty") << store.name << QByteArray() << false;
            row("a folder") << store.name << QByteArray() << true;
        }
    }

    void damagedFilesAreKeptAndTold()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, damage);
        QFETCH(bool, folder);
        const StoreKind& store = kind(name);
        TempEnv env;
        const QString path = env.path(u"Tavio/"_s + name);
        const auto damageWith = [&](const QByteArray& bytes) {
            if (folder) {
                QVERIFY(env.writeFile(path + u"/dedans"_s, bytes));
            } else {
                QVERIFY(QDir(path).removeRecursively() || !QFileInfo(path).isDir());
                QVERIFY(env.writeFile(path, bytes));
            }
        };
        const auto kept = [&](const QString& at) {
            return folder ? TestFiles::contents(at + u"/dedans"_s) : TestFiles::contents(at);
        };
        const QByteArray second = damage + " \xff deuxième";

        damageWith(damage);
        if (!store.setsAside) {
            // Refused with a French text, and the damaged file is left as it is, twice over.
            for (const QByteArray& bytes : { damage, second }) {
                if (bytes != damage)
                    damageWith(bytes);
                QString told;
                try {
                    store.update(path, u"W9_1"_s);
                } catch (const Failure& failure) {
                    told = failure.description();
                }
                QVERIFY2(told.contains(name) && told.contains(u"illisible"_s), qPrintable(told));
                QCOMPARE(kept(path), bytes);
                QVERIFY(TestFiles::setAside(path).isEmpty());
            }
            QCOMPARE(leftovers(path), QStringList());
            return;
        }

        // Set aside under a dated name with a French warning, and written anew; a second
        // damage gets a copy of its own beside the first.
        const QRegularExpression told(
            u"^Tavio: %1 est illisible \\(.+\\) : mis de côté sous "
            u"%1\\.illisible-\\d{8}-\\d{6}"_s.arg(QRegularExpression::escape(name)));
        QTest::ignoreMessage(QtWarningMsg, told);
        store.update(path, u"W9_1"_s);
        QVERIFY(store.marks(path).value_or(QStringList()).contains(u"W9_1"_s));
        if (folder)
            QVERIFY(QFile::remove(path));
        damageWith(second);
        QTest::ignoreMessage(QtWarningMsg, told);
        store.update(path, u"W9_2"_s);
        QVERIFY(store.marks(path).value_or(QStringList()).contains(u"W9_2"_s));
        const QStringList copies = TestFiles::setAside(path);
        QCOMPARE(copies.size(), 2);
        QCOMPARE(kept(copies.at(0)), damage);
        QCOMPARE(kept(copies.at(1)), second);
        QCOMPARE(leftovers(path), QStringList());
    }

    void killedWritersLeaveAReadableFileAndNoTemporaryFile()
    {
        const QStringList names { u"script-runs.json"_s, u"inbox.json"_s, u"defaults.json"_s };
        TempEnv env;
        int killedInAWrite = 0;
        for (const QString& name : names)
            fillForKills(name, env.path(name));
        for (int kill = 0; kill < 100; ++kill) {
            const QString& name = names.at(kill % names.size());
            const StoreKind& store = kind(name);
            const QString path = env.path(name);
            const auto writer = startWriter(name, path, 1, 0);
            // An update reads, decodes and encodes before it writes: the kill aims at the
            // second half of one, timed on the update before it.
            QVERIFY(nextUpdate(*writer));
            QElapsedTimer cycle;
            cycle.start();
            QVERIFY(nextUpdate(*writer));
            const qint64 ms = std::max<qint64>(cycle.elapsed(), 2);
            QThread::msleep(ms / 2 + QRandomGenerator::global()->bounded(ms / 2 + 1));
            writer->kill();
            QVERIFY(writer->waitForFinished(30'000));

            QVERIFY2(store.marks(path).has_value(), qPrintable(name));
            if (!leftovers(path).isEmpty())
                ++killedInAWrite;
            store.update(path, StoreCatalogue::mark(8, kill));
            QCOMPARE(leftovers(path), QStringList());
            QVERIFY(TestFiles::setAside(path).isEmpty());
        }
        // Else the kills never caught a writer in its write, and the test proved little.
        QVERIFY2(killedInAWrite > 0, "no kill landed in the middle of a write");
        qInfo("%d of 100 kills left a temporary file behind", killedInAWrite);
    }
};

TAVIO_TEST(StoresTest)
#include "StoresTest.moc"
