#include "MCP/MCPRules.h"
#include "Base/Failure.h"
#include "MCP/MCPRulesFile.h"
#include "MCP/MCPTokens.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(MCPRules)

namespace {

MCPRules::Client client(QMap<QString, MCPDecision> upstreams, QMap<QString, MCPDecision> tools = {})
{
    return { std::move(upstreams), std::move(tools) };
}

QByteArray quoted(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

} // namespace

class MCPRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decisionsHaveTitlesAndRawValues()
    {
        QStringList raw, titles;
        for (MCPDecision decision : allMCPDecisions()) {
            raw << toString(decision);
            titles << title(decision);
            QVERIFY(fromString<MCPDecision>(toString(decision)) == decision);
        }
        QCOMPARE(raw, QStringList({ u"allow"_s, u"ask"_s, u"deny"_s }));
        QCOMPARE(titles, QStringList({ u"Autoriser"_s, u"Demander"_s, u"Refuser"_s }));
        QVERIFY(!fromString<MCPDecision>(u"Allow"_s));
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file
        QTest::addColumn<MCPRules>("expected");

        const MCPRules none;
        QTest::newRow("missing file gives the built-in clients")
            << QByteArray() << MCPRules::standard();
        QTest::newRow("not JSON") << quoted("{'clients':") << none;
        QTest::newRow("no clients") << quoted("{'askSeconds': 30}") << none;
        QTest::newRow("clients not an object") << quoted("{'clients': []}") << none;
        QTest::newRow("client not an object") << quoted("{'clients': {'codex': 1}}") << none;
        QTest::newRow("unknown decision")
            << quoted("{'clients': {'codex': {'tools': {'zulk_projets': 'maybe'}}, 'b': {}}}")
            << none;
        QTest::newRow("decision in capitals")
            << quoted("{'clients': {'codex': {'upstreams': {'zulk': 'Allow'}}}}") << none;
        QTest::newRow("fractional askSeconds")
            << quoted("{'clients': {}, 'askSeconds': 4.5}") << none;
        QTest::newRow("top level array") << quoted("[]") << none;

        MCPRules minimal;
        minimal.clients.insert(u"codex"_s, {});
        QTest::newRow("minimal client") << quoted("{'clients': {'codex': {}}}") << minimal;

        MCPRules full;
        full.askSeconds = 90;
        full.clients.insert(u"codex"_s,
            client({ { u"orbeline"_s, MCPDecision::allow } },
                { { u"tavio_ma_journee"_s, MCPDecision::ask } }));
        full.clients.insert(u"b"_s, client({}, { { u"vun_ouvrir_odrin"_s, MCPDecision::deny } }));
        QTest::newRow("full") << quoted(
            "{'askSeconds': 90, 'clients': {'codex': {'upstreams': {'orbeline': 'allow'},"
            " 'tools': {'tavio_ma_journee': 'ask'}}, 'b': {'tools': {'vun_ouvrir_odrin': 'deny'}}},"
            " 'other': 1}") << full;
    }

    void load()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(MCPRules, expected);
        TempEnv env;
        const QString path = env.path(u"rules/mcp-rules.json"_s);
        if (!bytes.isEmpty())
            QVERIFY(env.writeFile(path, bytes));
        const MCPRules rules = MCPRules::load(path);
        QVERIFY(rules == expected);
    }

    void builtInRulesAndUnreadableFile()
    {
        const MCPRules standard = MCPRules::standard();
        QCOMPARE(standard.clients.keys(),
            QStringList({ u"claude-code"_s, u"codex"_s, u"zulk-agent"_s }));
        for (const MCPRules::Client& c : standard.clients)
            QVERIFY(c == MCPRules::Client {});
        QVERIFY(!standard.askSeconds);
        QCOMPARE(standard.askTimeout(), std::chrono::seconds(60));

        TempEnv env;
        QCOMPARE(MCPRules::url(), env.support() + u"/Tavio/mcp-rules.json"_s);

        // A folder where the file should be cannot be read: the built-in rules hold.
        QVERIFY(QDir().mkpath(env.path(u"mcp-rules.json"_s)));
        QVERIFY(MCPRules::load(env.path(u"mcp-rules.json"_s)) == standard);
    }

    // Every change shows on the next read, two edits of one size in the same instant too.
    void rulesFileFollowsTheFile()
    {
        TempEnv env;
        const QString path = env.path(u"mcp-rules.json"_s);
        const MCPRulesFile file(path);
        QVERIFY(file.rules() == MCPRules::standard());
        QVERIFY(!file.current().problem);

        QVERIFY(env.writeFile(path, quoted("{'clients': {'codex': {}}}")));
        QCOMPARE(file.rules().clients.keys(), QStringList { u"codex"_s });
        QVERIFY(env.writeFile(path, quoted("{'clients': {'cadex': {}}}")));
        QCOMPARE(file.rules().clients.keys(), QStringList { u"cadex"_s });

        QVERIFY(env.writeFile(path, quoted("{'clients': {'codex': {'tools': {'x': 'oui'}}}}")));
        const MCPRulesFile::State damaged = file.current();
        QVERIFY(damaged.rules == MCPRules {});
        QCOMPARE(damaged.problem.value_or(QString()),
            u"le client « codex » donne à « x » une décision autre que allow, ask ou deny"_s);
        QVERIFY(MCPRules::problem(TestFiles::contents(path)) == damaged.problem);

        QVERIFY(QFile::remove(path));
        QVERIFY(file.rules() == MCPRules::standard());
        QVERIFY(!file.current().problem);
    }

    void savesSortedWithBothMapsPrivately()
    {
        TempEnv env;
        const QString dir = env.path(u"new/Tavio"_s);
        const QString path = dir + u"/mcp-rules.json"_s;
        QVERIFY(env.writeFile(env.path(u"in.json"_s), quoted("{'clients': {'codex': {}}}")));
        MCPRules::load(env.path(u"in.json"_s)).save(path);

        const QByteArray written = TestFiles::contents(path);
        QVERIFY(written.contains(quoted("'tools': {}")));
        QVERIFY(written.contains(quoted("'upstreams': {}")));
        QVERIFY(!written.contains("askSeconds"));
        QCOMPARE(TestFiles::mode(path), 0600);
        QCOMPARE(TestFiles::mode(dir), 0700);

        MCPRules rules;
        rules.askSeconds = 90;
        rules.clients.insert(u"codex"_s,
            client({ { u"orbeline"_s, MCPDecision::allow } },
                { { u"tavio_ma_journee"_s, MCPDecision::ask } }));
        rules.save(path);
        QCOMPARE(TestFiles::contents(path),
            quoted("{\n  'askSeconds': 90,\n  'clients': {\n    'codex': {\n      'tools': {\n"
                   "        'tavio_ma_journee': 'ask'\n      },\n      'upstreams': {\n"
                   "        'orbeline': 'allow'\n      }\n    }\n  }\n}\n"));
        QVERIFY(MCPRules::load(path) == rules);
    }

    void saveFailureLeavesTheFileAndThrows()
    {
        TempEnv env;
        // A file where the folder should be.
        QVERIFY(env.writeFile(env.path(u"blocked"_s), "x"));
        bool threw = false;
        try {
            MCPRules::standard().save(env.path(u"blocked/mcp-rules.json"_s));
        } catch (const Failure& failure) {
            threw = !failure.description().isEmpty();
        }
        QVERIFY(threw);
        QCOMPARE(TestFiles::contents(env.path(u"blocked"_s)), QByteArray("x"));
    }

    void precedence_data()
    {
        QTest::addColumn<QString>("clientName");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("upstream");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("expected");

        QTest::newRow("unknown client, read-only")
            << u"other"_s << u"vun_ouvrir_odrin"_s << u"vun"_s << true << u"deny"_s;
        QTest::newRow("tool rule beats upstream deny")
            << u"codex"_s << u"zulk_projets"_s << u"zulk"_s << true << u"allow"_s;
        QTest::newRow("upstream deny on a sibling tool")
            << u"codex"_s << u"zulk_creer_tache"_s << u"zulk"_s << false << u"deny"_s;
        QTest::newRow("upstream ask beats read-only")
            << u"codex"_s << u"vun_ouvrir_odrin"_s << u"vun"_s << true << u"ask"_s;
        QTest::newRow("no rule, read-only")
            << u"bare"_s << u"tavio_ma_journee"_s << u"tavio"_s << true << u"allow"_s;
        QTest::newRow("no rule, writing")
            << u"bare"_s << u"tavio_rappel"_s << u"tavio"_s << false << u"ask"_s;
        QTest::newRow("tool rule of another upstream does not count")
            << u"codex"_s << u"orbeline_projets"_s << u"orbeline"_s << false << u"ask"_s;
    }

    void precedence()
    {
        QFETCH(QString, clientName);
        QFETCH(QString, tool);
        QFETCH(QString, upstream);
        QFETCH(bool, readOnly);
        QFETCH(QString, expected);

        MCPRules rules;
        rules.clients.insert(u"codex"_s,
            client({ { u"zulk"_s, MCPDecision::deny }, { u"vun"_s, MCPDecision::ask } },
                { { u"zulk_projets"_s, MCPDecision::allow } }));
        rules.clients.insert(u"bare"_s, {});
        QCOMPARE(toString(rules.decision(clientName, tool, upstream, readOnly)), expected);
        // Without any client, everything is denied.
        QCOMPARE(toString(MCPRules {}.decision(clientName, tool, upstream, readOnly)), u"deny"_s);
    }

    void askTimeoutIsClamped_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("0") << qint64(0) << qint64(1);
        QTest::newRow("negative") << qint64(-30) << qint64(1);
        QTest::newRow("1") << qint64(1) << qint64(1);
        QTest::newRow("45") << qint64(45) << qint64(45);
        QTest::newRow("600") << qint64(600) << qint64(600);
        QTest::newRow("601") << qint64(601) << qint64(600);
        QTest::newRow("10000") << qint64(10000) << qint64(600);
    }

    void askTimeoutIsClamped()
    {
        QFETCH(qint64, seconds);
        QFETCH(qint64, expected);
        MCPRules rules;
        rules.askSeconds = seconds;
        QCOMPARE(qint64(rules.askTimeout().count()), expected);
    }

    void clientNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("codex") << u"codex"_s << true;
        QTest::newRow("one letter") << u"a"_s << true;
        QTest::newRow("digit first") << u"7zip"_s << true;
        QTest::newRow("zulk-agent-2") << u"zulk-agent-2"_s << true;
        QTest::newRow("32 characters") << QString(32, u'a') << true;
        QTest::newRow("33 characters") << QString(33, u'a') << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("leading hyphen") << u"-codex"_s << false;
        QTest::newRow("capital") << u"Codex"_s << false;
        QTest::newRow("underscore") << u"claude_code"_s << false;
        QTest::newRow("accent") << u"événement"_s << false;
        QTest::newRow("trailing line feed") << u"codex\n"_s << false;
        QTest::newRow("space") << u"co dex"_s << false;
        QTest::newRow("dot") << u"co.dex"_s << false;
    }

    void clientNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(MCPRules::isValidClient(name), valid);
    }

    void tokensAreFreshHex()
    {
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const QString token = MCPRules::newToken();
            QCOMPARE(token.size(), 64);
            for (QChar c : token)
                QVERIFY2((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'), qPrintable(token));
            seen.insert(token);
        }
        QCOMPARE(seen.size(), 50);
    }

    void tokenLookup()
    {
        const QString a = MCPRules::newToken();
        const QString b = MCPRules::newToken();
        MCPTokens tokens({ { a, u"codex"_s }, { b, u"claude-code"_s }, { a, u"zulk-agent"_s },
            { QString(), u"empty"_s } });
        QCOMPARE(tokens.count(), 2);
        QCOMPARE(tokens.client(a), std::optional<QString>(u"codex"_s)); // first pair met
        QCOMPARE(tokens.client(b), std::optional<QString>(u"claude-code"_s));
        QVERIFY(!tokens.client(QString()));
        QVERIFY(!tokens.client(a.left(63)));
        QVERIFY(!tokens.client(a + u'0'));
        QVERIFY(!tokens.client(a.toUpper()));

        // A replaced table forgets the old tokens at once.
        tokens.replace({ { b, u"codex"_s } });
        QVERIFY(!tokens.client(a));
        QCOMPARE(tokens.client(b), std::optional<QString>(u"codex"_s));
    }
};

TAVIO_TEST(MCPRulesTest)
#include "MCPRulesTest.moc"
