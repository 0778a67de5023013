#include "MCP/MCPLog.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

MCPLogEntry entry(int n, std::optional<QString> error = std::nullopt)
{
    const QDateTime at = QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC).addSecs(n);
    return { at, u"codex"_s, u"zulk_projets"_s, u"allow"_s, !error, n, std::move(error) };
}

ino_t inode(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QByteArray lines(int from, int to)
{
    QByteArray bytes;
    for (int i = from; i <= to; ++i)
        bytes += entry(i).toJsonLine() + '\n';
    return bytes;
}

} // namespace

class MCPLogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decisionTitles_data()
    {
        QTest::addColumn<QString>("decision");
        QTest::addColumn<QString>("title");
        QTest::newRow("allow") << u"allow"_s << u"Autorisé"_s;
        QTest::newRow("session") << u"session"_s << u"Autorisé pour la session"_s;
        QTest::newRow("ask:yes") << u"ask:yes"_s << u"Autorisé par toi"_s;
        QTest::newRow("ask:no") << u"ask:no"_s << u"Refusé par toi"_s;
        QTest::newRow("ask:timeout") << u"ask:timeout"_s << u"Refusé (pas de réponse)"_s;
        QTest::newRow("deny") << u"deny"_s << u"Refusé (règle)"_s;
        QTest::newRow("unknown") << u"later"_s << u"Refusé (règle)"_s;
    }

    void decisionTitles()
    {
        QFETCH(QString, decision);
        QFETCH(QString, title);
        MCPLogEntry e = entry(0);
        e.decision = decision;
        QCOMPARE(e.decisionTitle(), title);
    }

    void lineForm()
    {
        QCOMPARE(entry(0).toJsonLine(),
            QByteArray(
                "{\"at\":\"2025-03-01T09:30:00Z\",\"client\":\"codex\",\"tool\":\"zulk_projets\","
                "\"decision\":\"allow\",\"ok\":true,\"ms\":0}"));
        const MCPLogEntry failed = entry(1, u"zulk n'est pas connecté."_s);
        QVERIFY(failed.toJsonLine().endsWith(",\"error\":\"zulk n'est pas connecté.\"}"));
        QCOMPARE(MCPLogEntry::fromJsonLine(failed.toJsonLine()), std::optional(failed));
        QVERIFY(!MCPLogEntry::fromJsonLine(entry(2).toJsonLine())->error);

        // A time with milliseconds is written, and read back, in whole seconds.
        MCPLogEntry precise = entry(3);
        precise.at = precise.at.addMSecs(750);
        QCOMPARE(MCPLogEntry::fromJsonLine(precise.toJsonLine())->at, entry(3).at);
    }

    void appendCreatesFolderAndFile()
    {
        TempEnv env;
        QCOMPARE(MCPLogStore::standard().url(), env.support() + u"/Tavio/mcp-log.jsonl"_s);
        const QString path = env.path(u"a/b/mcp-log.jsonl"_s);
        const MCPLogStore store(path);
        store.append(entry(0));
        QCOMPARE(TestFiles::contents(path), entry(0).toJsonLine() + '\n');
        QCOMPARE(TestFiles::mode(path), 0600);
        QCOMPARE(store.load(10), QList<MCPLogEntry>({ entry(0) }));
    }

    void appendKeepsEarlierBytesAndInode()
    {
        TempEnv env;
        const QString path = env.path(u"mcp-log.jsonl"_s);
        // Whatever is there stays, undecodable bytes included. A line torn by a killed writer
        // is ended first, so that it costs only itself and the new entry reads back.
        QVERIFY(env.writeFile(path, "not json\n{\"partial\""));
        const ino_t before = inode(path);
        const MCPLogStore store(path);
        store.append(entry(1));
        QCOMPARE(
            TestFiles::contents(path), "not json\n{\"partial\"\n" + entry(1).toJsonLine() + '\n');
        QCOMPARE(inode(path), before);
        QCOMPARE(store.load(10), QList<MCPLogEntry>({ entry(1) }));
    }

    // One open file for every append, until another file takes its place or it goes.
    void appendFollowsTheFileAtItsPath()
    {
        TempEnv env;
        const QString path = env.path(u"mcp-log.jsonl"_s);
        const MCPLogStore store(path);
        const MCPLogStore copy = store;
        store.append(entry(0));
        copy.append(entry(1));
        QCOMPARE(TestFiles::contents(path), lines(0, 1));

        store.trim(1); // replaces the file
        store.append(entry(2));
        QCOMPARE(TestFiles::contents(path), lines(1, 2));
        QVERIFY(QFile::rename(path, path + u".old"_s));
        copy.append(entry(3));
        QCOMPARE(TestFiles::contents(path), lines(3, 3));
        QCOMPARE(TestFiles::mode(path), 0600);
        QCOMPARE(TestFiles::contents(path + u".old"_s), lines(1, 2));
    }

    void unopenableFileKeepsItsBytes()
    {
        if (::geteuid() == 0)
            QSKIP("root opens any file");
        TempEnv env;
        const QString path = env.path(u"mcp-log.jsonl"_s);
        QVERIFY(env.writeFile(path, lines(0, 2), QFileDevice::ReadOwner));
        MCPLogStore(path).append(entry(3));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(TestFiles::contents(path), lines(0, 2));
    }

    void busyFileKeepsItsBytes()
    {
        // A running program cannot be opened for writing, even by root (ETXTBSY), yet it can
        // be replaced by a rename: the one case where a replacing write would wipe the file.
        TempEnv env;
        const QString path = env.path(u"mcp-log.jsonl"_s);
        QVERIFY(QFile::copy(u"/bin/sleep"_s, path));
        const QByteArray before = TestFiles::contents(path);
        QProcess running;
        running.start(path, { u"30"_s });
        QVERIFY(running.waitForStarted());
        MCPLogStore(path).append(entry(0));
        running.kill();
        running.waitForFinished();
        QCOMPARE(TestFiles::contents(path), before);
    }

    void folderInPlaceOfTheFileIsLeftAlone()
    {
        TempEnv env;
        const QString path = env.path(u"mcp-log.jsonl"_s);
        QVERIFY(QDir().mkpath(path + u"/inside"_s));
        const MCPLogStore store(path);
        store.append(entry(0));
        store.trim(0);
        QVERIFY(QFileInfo(path + u"/inside"_s).isDir());
        QVERIFY(store.load(5).isEmpty());
    }

    void trimKeepsTheLastLines()
    {
        TempEnv env;
        const QString path = env.path(u"mcp-log.jsonl"_s);
        QVERIFY(env.writeFile(path, lines(1, 2500)));
        const MCPLogStore store(path);
        store.trim(2000);
        QCOMPARE(TestFiles::contents(path), lines(501, 2500));
        QCOMPARE(TestFiles::mode(path), 0600);

        // Already short enough: not rewritten (same inode, same time).
        const ino_t trimmed = inode(path);
        store.trim(2000);
        QCOMPARE(inode(path), trimmed);
        QCOMPARE(TestFiles::contents(path), lines(501, 2500));
    }

    void trimCountsEveryNonEmptyLine()
    {
        TempEnv env;
        const QString path = env.path(u"mcp-log.jsonl"_s);
        const QByteArray blanks = "\n" + lines(1, 1) + "\n\n" + "corrupt\n" + lines(2, 2);
        QVERIFY(env.writeFile(path, blanks));
        const MCPLogStore store(path);
        store.trim(3); // three non-empty lines: left as it is, blanks included
        QCOMPARE(TestFiles::contents(path), blanks);
        store.trim(2);
        QCOMPARE(TestFiles::contents(path), "corrupt\n" + lines(2, 2));
        store.trim(0);
        QCOMPARE(TestFiles::contents(path), QByteArray());

        MCPLogStore(env.path(u"missing.jsonl"_s)).trim(0);
        QVERIFY(!QFile::exists(env.path(u"missing.jsonl"_s)));
    }

    void loadSkipsWhatDoesNotDecode()
    {
        TempEnv env;
        const QString path = env.path(u"mcp-log.jsonl"_s);
        QByteArray fractional = entry(7).toJsonLine();
        fractional.replace("09:30:07Z", "09:30:07.250Z");
        QByteArray noMs = entry(8).toJsonLine();
        noMs.replace(",\"ms\":8", "");
        QByteArray offset = entry(9).toJsonLine();
        offset.replace("09:30:09Z", "10:30:09+01:00");
        QVERIFY(env.writeFile(path,
            lines(1, 3) + "\n\n" + fractional + '\n' + noMs + '\n' + "[1]\n" + offset + '\n'
                + "{bad\n"));
        const MCPLogStore store(path);

        QCOMPARE(store.load(200), QList<MCPLogEntry>({ entry(1), entry(2), entry(3), entry(9) }));
        // The last lines are taken before decoding: a corrupt one is not replaced by an older one.
        QCOMPARE(store.load(2), QList<MCPLogEntry>({ entry(9) }));
        QVERIFY(store.load(0).isEmpty());
        QVERIFY(MCPLogStore(env.path(u"missing.jsonl"_s)).load(5).isEmpty());
    }
};

TAVIO_TEST(MCPLogTest)
#include "MCPLogTest.moc"
