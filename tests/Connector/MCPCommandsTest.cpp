#include "Tavio/Connector/MCPCommands.h"

#include "ConnectorRig.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

class MCPCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commandsCarryThePort_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("url");
        QTest::newRow("absent") << QVariant() << u"http://127.0.0.1:47821/mcp"_s;
        QTest::newRow("80, out of range") << QVariant(80) << u"http://127.0.0.1:47821/mcp"_s;
        QTest::newRow("50000") << QVariant(50000) << u"http://127.0.0.1:50000/mcp"_s;
    }
    void commandsCarryThePort()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, url);
        ConnectorRig rig;
        if (stored.isValid())
            rig.defaults.set(u"mcp.port"_s, stored);
        QCOMPARE(MCPCommands::claude(rig.connector->url()),
            u"claude mcp add --transport http --scope user tavio "_s + url
                + u" --header 'Authorization: Bearer ${TAVIO_MCP_TOKEN}'"_s);
        QCOMPARE(MCPCommands::codex(rig.connector->url()),
            u"codex mcp add tavio --url "_s + url + u" --bearer-token-env-var TAVIO_MCP_TOKEN"_s);
    }

    void shellLine()
    {
        QCOMPARE(MCPCommands::codexEnvLine(u"codex"_s),
            u"export TAVIO_MCP_TOKEN=\"$(secret-tool lookup service tavio account mcp.codex "
            u"2>/dev/null)\""_s);
        // Names put in the rules file by hand never reach a shell line.
        for (const QString& name : { u"x\"; rm -rf ~; \""_s, u"$(id)"_s, u"-a"_s, QString() })
            QCOMPARE(MCPCommands::codexEnvLine(name), std::nullopt);
    }

    void rcFileOfTheShell_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("name");
        QTest::newRow("zsh") << u"/usr/bin/zsh"_s << u"~/.zshrc"_s;
        QTest::newRow("bash") << u"/bin/bash"_s << u"~/.bashrc"_s;
        QTest::newRow("another shell") << u"/usr/bin/fish"_s << u"~/.bashrc"_s;
        QTest::newRow("unknown") << QString() << u"~/.bashrc"_s;
    }
    void rcFileOfTheShell()
    {
        QFETCH(QString, shell);
        QFETCH(QString, name);
        TempEnv env;
        QCOMPARE(MCPCommands::rcName(shell), name);
        QCOMPARE(MCPCommands::rcFile(shell), env.home() + name.mid(1));
    }

    void appending_data()
    {
        QTest::addColumn<QByteArray>("before"); // "<none>": no file
        QTest::addColumn<QByteArray>("after"); // empty: unchanged, and false
        const QByteArray block
            = "# Tavio, connecteur MCP pour Claude Code et Codex\nexport TAVIO_MCP_TOKEN=1\n";
        QTest::newRow("no file") << QByteArray("<none>") << block;
        QTest::newRow("empty file") << QByteArray() << block;
        QTest::newRow("ends with a newline")
            << QByteArray("alias ll='ls -l'\n") << "alias ll='ls -l'\n" + block;
        QTest::newRow("no final newline")
            << QByteArray("alias ll='ls -l'") << "alias ll='ls -l'\n" + block;
        QTest::newRow("not UTF-8, no final newline")
            << QByteArray("export NOM=\xE9t\xE9") << "export NOM=\xE9t\xE9\n" + block;
        QTest::newRow("the variable named in a comment")
            << QByteArray("# TAVIO_MCP_TOKEN plus tard\n") << QByteArray();
        QTest::newRow("the variable set already")
            << QByteArray("export TAVIO_MCP_TOKEN=x") << QByteArray();
    }
    void appending()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        for (const QString& shell : { u"/usr/bin/zsh"_s, u"/bin/bash"_s }) {
            TempEnv env;
            const QString rc = MCPCommands::rcFile(shell);
            if (before != "<none>")
                QVERIFY(env.writeFile(rc, before));
            QCOMPARE(MCPCommands::hasCodexEnv(rc), after.isEmpty());
            QCOMPARE(
                MCPCommands::appendCodexEnv(u"export TAVIO_MCP_TOKEN=1"_s, rc), !after.isEmpty());
            QCOMPARE(env.readFile(rc), after.isEmpty() ? before : after);
            QVERIFY(MCPCommands::hasCodexEnv(rc));
        }
    }

    void appendFailure()
    {
        TempEnv env;
        const QString rc = MCPCommands::rcFile(u"/bin/bash"_s);
        QVERIFY(QDir().mkpath(rc));
        QVERIFY(!MCPCommands::hasCodexEnv(rc));
        QVERIFY_THROWS_EXCEPTION(MessageFailure, MCPCommands::appendCodexEnv(u"LIGNE"_s, rc));
    }

    void lastCall()
    {
        MCPLogEntry a;
        a.client = u"alpha"_s;
        a.tool = u"tavio_minuteur"_s;
        MCPLogEntry b = a;
        b.client = u"beta"_s;
        MCPLogEntry other = a;
        other.tool = u"tavio_note"_s;
        const QList<MCPLogEntry> log { a, b, other };
        QCOMPARE(MCPCommands::lastCall(log, std::nullopt, u"tavio_minuteur"_s), b);
        QCOMPARE(MCPCommands::lastCall(log, u"alpha"_s, u"tavio_minuteur"_s), a);
        QCOMPARE(MCPCommands::lastCall(log, u"gamma"_s, u"tavio_minuteur"_s), std::nullopt);
        QCOMPARE(MCPCommands::lastCall({}, std::nullopt, u"tavio_minuteur"_s), std::nullopt);
    }
};

TAVIO_TEST(MCPCommandsTest)
#include "MCPCommandsTest.moc"
