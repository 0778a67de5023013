/*
 * Checks a real Connector from two sides: what its methods report, and what its listener answers
 * over loopback HTTP. Each test builds its own ConnectorRig, so settings, tokens, rules and log
 * are not carried from one test to the next. Stored state is written first, then picked up by a
 * rebuilt connector or by a method that reads it. The outcome of a call is looked for in the
 * reply, the log, the asks and the launcher's record.
 */
#include "Tavio/Connector/Connector.h"

#include "ConnectorRig.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace ConnectorWire;

namespace {

// Must stay the service name that ConnectorRig::secret() reads, since tokens are planted under it.
const QString service = u"tavio"_s;

// Everything but the tool is fixed, so the tool name alone tells entries apart.
MCPLogEntry entry(const QString& tool)
{
    MCPLogEntry entry;
    entry.at = QDateTime(QDate(2025, 3, 3), QTime(14, 7, 9), Qt::UTC);
    entry.client = u"codex"_s;
    entry.tool = tool;
    entry.decision = u"allow"_s;
    entry.ok = true;
    entry.ms = 5;
    return entry;
}

// Counts newlines, so a last line without one is not counted. -1 marks a file that cannot be
// opened, as distinct from 0 for an empty one.
qsizetype lines(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : -1;
}

} // namespace

class ConnectorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void effectivePort_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: absent
        QTest::addColumn<int>("port");
        // A value outside 1024 to 65535 falls back to 47821 and is not clamped: 1023 gives 47821,
        // not 1024.
        QTest::newRow("absent") << QVariant() << 47821;
        QTest::newRow("0") << QVariant(0) << 47821;
        QTest::newRow("1023") << QVariant(1023) << 47821;
        QTest::newRow("1024, the lowest kept") << QVariant(1024) << 1024;
        QTest::newRow("65535, the highest kept") << QVariant(65535) << 65535;
        QTest::newRow("65536") << QVariant(65536) << 47821;
        // Cut down to 16 bits, -50000 would become 15536 and pass for a valid port, so the range
        // has to be checked on the full value.
        QTest::newRow("negative") << QVariant(-50000) << 47821;
        // The digits would make a port in range, but a text is not converted.
        QTest::newRow("a text") << QVariant(u"50000"_s) << 47821;
    }
    void effectivePort()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, port);
        ConnectorRig rig;
        if (stored.isValid())
            rig.defaults.set(u"mcp.port"_s, stored);
        QCOMPARE(Connector::effectivePort(rig.defaults), port);
        // The connector was built before the setting changed, so url() has to follow the new
        // value, with the same fallback.
        QCOMPARE(rig.connector->url(), u"http://127.0.0.1:%1/mcp"_s.arg(port));
    }

    // The status line follows the listener, naming the port that url() names.
    void statusFollowsTheListener()
    {
        ConnectorRig rig;
        const quint16 port = rig.listen();
        QVERIFY(port);
        QCOMPARE(rig.connector->status(),
            u"En marche : "_s + rig.connector->url() + u" (seulement depuis cet ordinateur)."_s);
        // A 401 shows two things at once: the port is served, and an unknown token is refused.
        QCOMPARE(status(ping(port, u"personne"_s)), QByteArray("HTTP/1.1 401 Unauthorized"));

        // Kept to compare at the end: stop() and a new start() must leave the same hub in place,
        // so references to it stay good.
        MCPHub* const hub = &rig.connector->hub();
        rig.connector->stop();
        QCOMPARE(rig.connector->status(), u"Arrêté."_s);
        QVERIFY(!rig.connector->isRunning());
        QCOMPARE(ping(port, u"personne"_s), QByteArray("<no connection>"));

        // Another server now holds the port, so start() has to fail and the status has to name
        // that port. The text inside the parentheses is left open.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, port));
        rig.connector->start();
        QTRY_VERIFY(rig.connector->status().startsWith(
            u"Arrêté : le port %1 est sans doute pris par un autre programme ("_s.arg(port)));
        QVERIFY(rig.connector->status().endsWith(u")."_s));
        QCOMPARE(&rig.connector->hub(), hub);
    }

    void attachStartsWhatIsOn()
    {
        ConnectorRig rig;
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        // Read before close(), because a closed QTcpServer reports port 0.
        rig.defaults.set(u"mcp.port"_s, int(probe.serverPort()));
        probe.close();
        rig.connector->attach(&rig.launcher, &rig.assistant);
        // With "mcp.on" absent, attach() must not open the listener.
        QVERIFY(!rig.connector->isRunning());
        rig.defaults.set(u"mcp.on"_s, true);
        // The setting changes between two launches, so it is the new connector's attach() that has
        // to start listening.
        rig.make();
        rig.connector->attach(&rig.launcher, &rig.assistant);
        QTRY_VERIFY(rig.connector->status().startsWith(u"En marche : "_s));
    }

    void tokensOnTheWire()
    {
        ConnectorRig rig;
        rig.connector->attach(&rig.launcher, &rig.assistant);
        rig.connector->addClient(u"alpha"_s);
        rig.connector->addClient(u"beta"_s);
        // A token of a name the rules do not know.
        rig.secrets.store.put(service, u"mcp.ghost"_s, QByteArray(64, 'f'));
        const quint16 port = rig.listen();
        QVERIFY(port);

        // No token made yet: nobody gets in, with any bearer or none.
        QCOMPARE(status(ping(port, QString())), QByteArray("HTTP/1.1 401 Unauthorized"));
        // Written by hand so that the request carries no authorization header at all.
        QCOMPARE(
            status(MCPWire::exchange(port, "POST /mcp HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}")),
            QByteArray("HTTP/1.1 401 Unauthorized"));
        // This is the token planted for ghost: a match in the keyring does not help a name that
        // the rules lack.
        QCOMPARE(status(ping(port, QString(64, u'f'))), QByteArray("HTTP/1.1 401 Unauthorized"));

        // With false, token() makes a token only when the client has none: the second call returns
        // the same one and the count stays at 1. Ghost's token was put straight into the store and
        // is not counted.
        const auto first = rig.connector->token(u"alpha"_s, false);
        QVERIFY(first && first->size() == 64);
        QCOMPARE(rig.connector->token(u"alpha"_s, false), first);
        QCOMPARE(rig.secrets.writes, 1);
        QCOMPARE(status(ping(port, *first)), QByteArray("HTTP/1.1 200 OK"));

        // With true the token is replaced, and the running listener must switch at once: the old
        // one gets 401 with no restart or reload between.
        const auto rotated = rig.connector->token(u"alpha"_s, true);
        QVERIFY(rotated && rotated != first);
        QCOMPARE(rig.secret(u"alpha"_s), *rotated);
        QCOMPARE(status(ping(port, *first)), QByteArray("HTTP/1.1 401 Unauthorized"));
        QCOMPARE(status(ping(port, *rotated)), QByteArray("HTTP/1.1 200 OK"));

        // beta holds alpha's token too: alpha is met first.
        rig.secrets.store.put(service, u"mcp.beta"_s, rotated->toUtf8());
        // beta's token was changed behind the connector's back, so the connector has to be told to
        // read the keyring again.
        rig.connector->reloadTokens();
        QVERIFY(!isError(call(port, *rotated, u"tavio_liste_liens"_s)));
        // The log entry shows which client the shared token was taken for.
        QCOMPARE(rig.connector->log().last().client, u"alpha"_s);

        // A refused write: the status says so and the old token still works.
        rig.secrets.store.setLocked(true);
        QCOMPARE(rig.connector->token(u"alpha"_s, true), std::nullopt);
        QCOMPARE(rig.connector->status(), u"Jeton non enregistré dans le trousseau de clés."_s);
        // A locked token is kept, not replaced by a new one, and the client stays signed in.
        const int writes = rig.secrets.writes;
        QCOMPARE(rig.connector->token(u"alpha"_s, false), std::nullopt);
        QCOMPARE(rig.connector->status(), u"Le trousseau est verrouillé."_s);
        QCOMPARE(rig.secrets.writes, writes);
        // Reloading while the keyring is locked must not drop the tokens already known.
        rig.connector->reloadTokens();
        QCOMPARE(status(ping(port, *rotated)), QByteArray("HTTP/1.1 200 OK"));
        rig.secrets.store.setLocked(false);
        QCOMPARE(status(ping(port, *rotated)), QByteArray("HTTP/1.1 200 OK"));
    }

    // A grant passes its calls unasked until it is revoked, its client removed or re-keyed.
    void grantsFollowTheirClient()
    {
        ConnectorRig rig;
        rig.connector->attach(&rig.launcher, &rig.assistant);
        rig.connector->addClient(u"alpha"_s);
        QString token = *rig.connector->token(u"alpha"_s, false);
        const quint16 port = rig.listen();
        QVERIFY(port);
        const QString tool = u"tavio_minuteur"_s;
        const MCPGrant grant { u"alpha"_s, tool };
        // Captures token by reference, so calls made after a re-key carry the new one.
        const auto callOnce = [&] { return call(port, token, tool); };

        // No rule or grant covers the tool yet, so the assistant is asked, and it says no.
        QVERIFY(isError(callOnce()));
        QCOMPARE(rig.assistant.asks.size(), 1);

        rig.connector->allowForSession(grant);
        QCOMPARE(rig.connector->session(), QList<MCPGrant> { grant });
        // The launcher receives the tool name without its "tavio_" prefix. The ask count stays at
        // 1, so the grant alone let the call through.
        QCOMPARE(text(callOnce()), u"fait : minuteur"_s);
        QCOMPARE(rig.assistant.asks.size(), 1);
        QCOMPARE(rig.connector->log().last().decision, u"session"_s);

        rig.connector->revokeSession(grant);
        callOnce();
        QCOMPARE(rig.assistant.asks.size(), 2);

        rig.connector->allowForSession(grant);
        // A second client's grant, there to show that re-keying alpha drops alpha's grants only.
        rig.connector->allowForSession({ u"beta"_s, tool });
        token = *rig.connector->token(u"alpha"_s, true);
        QCOMPARE(rig.connector->session(), (QList<MCPGrant> { { u"beta"_s, tool } }));
        callOnce();
        QCOMPARE(rig.assistant.asks.size(), 3);

        // Granted again so that removal has something to drop. When alpha comes back under the
        // same name, the old grant must not come back with it, hence the fourth ask.
        rig.connector->allowForSession(grant);
        rig.connector->removeClient(u"alpha"_s);
        // Removing a client also deletes its token from the keyring, and the listener refuses that
        // token from then on.
        QCOMPARE(rig.secret(u"alpha"_s), QString());
        QVERIFY(!rig.connector->rules().clients.contains(u"alpha"_s));
        QCOMPARE(status(ping(port, token)), QByteArray("HTTP/1.1 401 Unauthorized"));
        rig.connector->addClient(u"alpha"_s);
        token = *rig.connector->token(u"alpha"_s, false);
        callOnce();
        QCOMPARE(rig.assistant.asks.size(), 4);
        // Of the five calls, four were asked and refused; only the one under the grant reached the
        // launcher.
        QCOMPARE(rig.launcher.performed, QStringList { u"minuteur"_s });
    }

    // Without the launcher nothing runs; without the assistant every ask is a no.
    void partsGone()
    {
        ConnectorRig rig;
        rig.connector->attach(nullptr, nullptr);
        // codex needs no addClient() here: it is among the clients present when there is no rules
        // file.
        const QString token = *rig.connector->token(u"codex"_s, false);
        const quint16 port = rig.listen();
        QVERIFY(port);
        // This tool runs without an ask, so it gets as far as the missing launcher. The next one
        // needs consent and stops earlier, at the missing assistant.
        const QJsonObject result = call(port, token, u"tavio_liste_liens"_s);
        QVERIFY(isError(result));
        QCOMPARE(text(result), u"Tavio n'est pas prêt."_s);
        QVERIFY(isError(call(port, token, u"tavio_minuteur"_s)));
        QCOMPARE(rig.connector->log().last().decision, u"ask:no"_s);
        // The flash has no one to go to, and copy() must cope with that.
        rig.connector->copy(u"x"_s);
        QVERIFY(rig.assistant.flashes.isEmpty());
    }

    void allowAlways_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: none
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("written");
        const QByteArray both = MCPWire::quotes("{'clients':{'alpha':{},'beta':{}}}");
        QTest::newRow("a client of the file, edited since the load") << both << u"alpha"_s << true;
        QTest::newRow("a client not in the file")
            << MCPWire::quotes("{'clients':{'beta':{}}}") << u"alpha"_s << false;
        QTest::newRow("rules that do not decode")
            << QByteArray("{pas du json") << u"alpha"_s << false;
        QTest::newRow("no file: the built-in clients") << QByteArray() << u"codex"_s << true;
    }
    void allowAlways()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, client);
        QFETCH(bool, written);
        ConnectorRig rig;
        // Written after the connector was built, so allowAlways() must work from the file as it is
        // now, not from the rules loaded earlier.
        if (!file.isEmpty())
            QVERIFY(rig.env.writeFile(rig.rulesPath(), file));
        const QString tool = u"tavio_minuteur"_s;
        rig.connector->allowAlways(client, tool);
        const QByteArray after = rig.env.readFile(rig.rulesPath());
        if (!written) {
            // A refused change leaves the file byte for byte as it was. The single entry in the
            // folder shows that no copy was set aside either.
            QCOMPARE(after, file);
            QCOMPARE(QDir(rig.env.support() + u"/Tavio"_s).entryList(QDir::Files).size(), 1);
            return;
        }
        const auto rules = MCPRules::decode(after);
        QVERIFY(rules);
        QVERIFY(rules->clients.value(client).tools.value(tool) == MCPDecision::allow);
        // Only this row has a beta in its file; saving alpha's rule must not lose it.
        if (file == MCPWire::quotes("{'clients':{'alpha':{},'beta':{}}}"))
            QVERIFY(rules->clients.contains(u"beta"_s));
        // The running connector must apply the new rule too, not just the file.
        QVERIFY(rig.connector->ruleForTool(client, tool) == MCPDecision::allow);
    }

    // A relaunch trims the file and shows its tail; one call past the cap drops the oldest.
    void logTailAndCap()
    {
        ConnectorRig rig;
        // 2100 entries, t0 to t2099, are 100 more than the file keeps.
        QByteArray old;
        for (int i = 0; i < 2100; ++i)
            old += entry(u"t%1"_s.arg(i)).toJsonLine() + '\n';
        QVERIFY(rig.env.writeFile(rig.logPath(), old));
        rig.make();
        rig.connector->attach(&rig.launcher, &rig.assistant);
        QCOMPARE(lines(rig.logPath()), 2000);
        QCOMPARE(rig.connector->log().size(), 200);
        // The log in memory holds the last 200 entries, and 2100 - 200 = 1900, so it runs from
        // t1900 to t2099.
        QCOMPARE(rig.connector->log().first().tool, u"t1900"_s);
        QCOMPARE(rig.connector->log().last().tool, u"t2099"_s);

        const QString token = *rig.connector->token(u"codex"_s, false);
        const quint16 port = rig.listen();
        QVERIFY(port);
        QVERIFY(!isError(call(port, token, u"tavio_liste_liens"_s)));
        QCOMPARE(rig.connector->log().size(), 200);
        // The new call pushes t1900 out of memory, which stays at 200.
        QCOMPARE(rig.connector->log().first().tool, u"t1901"_s);
        QCOMPARE(rig.connector->log().last().tool, u"tavio_liste_liens"_s);
        // The file is only appended to between launches: 2000 + 1 = 2001 lines, past the cap until
        // a later trim.
        QCOMPARE(lines(rig.logPath()), 2001);
    }

    void opensWithTheSchemeHandler()
    {
        ConnectorRig rig;
        // Only this scheme gets a handler; the garno link below has none.
        rig.workspace.setHandler(u"odrin"_s, u"/apps/odrin.desktop"_s);
        const QUrl note(u"odrin://open?ref=vun:note/n1"_s);
        QVERIFY(rig.connector->open(note));
        QCOMPARE(rig.workspace.opened().size(), 1);
        QCOMPARE(rig.workspace.opened().first().url, note);
        QCOMPARE(rig.workspace.opened().first().desktopEntry, u"/apps/odrin.desktop"_s);
        // Without a handler open() returns false and passes nothing to the workspace, so the count
        // stays at 1.
        QVERIFY(!rig.connector->open(QUrl(u"garno://open?ref=vun:quote/q1"_s)));
        QCOMPARE(rig.workspace.opened().size(), 1);
    }

    void copiesAsASecret()
    {
        ConnectorRig rig;
        rig.connector->attach(&rig.launcher, &rig.assistant);
        rig.connector->copy(u"codex mcp add tavio"_s);
        QCOMPARE(rig.pasteboard.lastWrite().text, u"codex mcp add tavio"_s);
        // The concealed mark has to go with the text in the same write.
        QVERIFY(rig.pasteboard.lastWrite().concealed);
        QCOMPARE(rig.assistant.flashes,
            (QList<QPair<QString, QString>> {
                { u"Copié"_s, u"Colle-le dans ton terminal ou ta config."_s } }));
    }

    void savingRules()
    {
        // Rules that do not decode are set aside, not written over.
        ConnectorRig rig;
        QVERIFY(rig.env.writeFile(rig.rulesPath(), "{pas du json"));
        rig.make();
        // An unreadable file leaves no clients at all, unlike an absent file, which brings the
        // built-in ones.
        QVERIFY(rig.connector->clients().isEmpty());
        rig.connector->addClient(u"mon-agent"_s);
        const auto saved = MCPRules::decode(rig.env.readFile(rig.rulesPath()));
        QVERIFY(saved);
        // The new file holds the added client alone: the built-in clients do not slip back in.
        QCOMPARE(saved->clients.keys(), QStringList { u"mon-agent"_s });
        // The unreadable text is kept unchanged beside the new file, under the added suffix
        // ".illisible".
        QCOMPARE(rig.env.readFile(rig.rulesPath() + u".illisible"_s), QByteArray("{pas du json"));

        // A write that fails keeps the change in memory and says why.
        QVERIFY(QFile::remove(rig.rulesPath()));
        QVERIFY(QFile::remove(rig.rulesPath() + u".illisible"_s));
        // The support folder is emptied and a plain file takes the name of its Tavio folder. No
        // rules file can then be created below that path, so the next save is bound to fail.
        QVERIFY(QDir(rig.env.support()).removeRecursively());
        QVERIFY(rig.env.writeFile(rig.env.support() + u"/Tavio"_s, "un fichier"));
        rig.connector->addClient(u"autre"_s);
        QVERIFY(rig.connector->status().startsWith(u"Règles non enregistrées : "_s));
        QVERIFY(rig.connector->clients().contains(u"autre"_s));
    }

private:
    // An empty result counts as an error, so a reply with no result, such as a refused request,
    // cannot pass for a success. A result without "isError" counts as a success.
    static bool isError(const QJsonObject& result)
    {
        return result.isEmpty() || result.value(u"isError").toBool(false);
    }
};

// The moc file is included after this because the Q_OBJECT class is defined in a .cpp; without it
// the class's meta-object code would be missing at link time.
TAVIO_TEST(ConnectorTest)
#include "ConnectorTest.moc"
