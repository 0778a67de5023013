#include "Hub/Secrets.h"
#include "Platform/LibsecretStore.h"
#include "Tavio/Connector/Connector.h"
#include "Tavio/Connector/MCPCommands.h"

#include "ConnectorRig.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    QByteArray out;
    QByteArray err;
};

// A new terminal of that shell: its rc file read, then the variable printed.
Run terminal(const QString& shell, const QString& rc)
{
    QProcess process;
    process.start(
        shell, { u"-c"_s, u"source \"$1\"; printf %s \"$TAVIO_MCP_TOKEN\""_s, u"terminal"_s, rc });
    if (!process.waitForFinished(10000))
        return { "<timeout>", {} };
    return { process.readAllStandardOutput(), process.readAllStandardError() };
}

} // namespace

// The shell line against the session's keyring, as each login shell runs it.
class AgentShellTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lineFillsTheVariable_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::newRow("bash") << u"bash"_s;
        QTest::newRow("zsh") << u"zsh"_s;
    }
    void lineFillsTheVariable()
    {
        QFETCH(QString, shell);
        const QString program = QStandardPaths::findExecutable(shell);
        if (program.isEmpty())
            QSKIP("this shell is not installed");
        TempEnv env;
        LibsecretStore store;
        FakePasteboard pasteboard;
        FakeWorkspace workspace;
        Defaults defaults(env.config() + u"/Tavio/defaults.json"_s);
        SystemClock clock;
        HubClient hubClient(store, clock);
        RunnerClient runner;
        Connector connector(store, pasteboard, workspace, defaults, hubClient, runner, clock);
        const QString client = u"agent-"_s + shell;
        connector.addClient(client);
        const auto token = connector.token(client, true);
        QVERIFY(token);

        const QString rc = MCPCommands::rcFile(program);
        QVERIFY(MCPCommands::appendCodexEnv(*MCPCommands::codexEnvLine(client), rc));
        const Run filled = terminal(program, rc);
        QCOMPARE(filled.out, token->toUtf8());
        QCOMPARE(filled.err, QByteArray());

        // What the terminal read is what the server takes.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        defaults.set(u"mcp.port"_s, int(probe.serverPort()));
        probe.close();
        connector.start();
        QTRY_VERIFY(connector.status().startsWith(u"En marche : "_s));
        QCOMPARE(ConnectorWire::status(
                     ConnectorWire::ping(connector.port(), QString::fromUtf8(filled.out))),
            QByteArray("HTTP/1.1 200 OK"));

        connector.removeClient(client);
        const Run empty = terminal(program, rc);
        QCOMPARE(empty.out, QByteArray());
        QCOMPARE(empty.err, QByteArray());
    }
};

TAVIO_TEST(AgentShellTest)
#include "AgentShellTest.moc"
