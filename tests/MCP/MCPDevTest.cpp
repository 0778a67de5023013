#include "Tavio/MCP/MCPDev.h"
#include "MCP/MCPLog.h"
#include "MCP/MCPRules.h"
#include "MCP/TavioActionMCP.h"

#include "MCPWire.h"
#include "support/HttpServer.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;
using MCPWire::post;

namespace {

QByteArray request(const QString& method, const QJsonObject& params = {})
{
    return QJsonDocument(QJsonObject { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, 1 },
                             { u"method"_s, method }, { u"params"_s, params } })
        .toJson(QJsonDocument::Compact);
}

QByteArray call(const QString& tool, const QJsonObject& arguments = {})
{
    return request(u"tools/call"_s, { { u"name"_s, tool }, { u"arguments"_s, arguments } });
}

QJsonObject reply(const QByteArray& response)
{
    return QJsonDocument::fromJson(MCPWire::bodyOf(response)).object();
}

QString text(const QByteArray& response)
{
    return reply(response)
        .value(u"result")
        .toObject()
        .value(u"content")
        .toArray()
        .first()
        .toObject()
        .value(u"text")
        .toString();
}

QStringList toolNames(const QByteArray& response)
{
    QStringList names;
    for (const QJsonValue& tool :
        reply(response).value(u"result").toObject().value(u"tools").toArray())
        names.append(tool.toObject().value(u"name").toString());
    return names;
}

QString writingTavioAction()
{
    for (const TavioAction& action : TavioActionMCP::mcpCatalog()) {
        if (!TavioActionMCP::readOnlyNames().contains(action.name))
            return action.name;
    }
    return {};
}

// One run of `tavio --mcp-dev`, killed when it goes away.
struct Dev {
    QProcess process;
    QByteArray err;
    quint16 port = 0;

    Dev(const QStringList& arguments, const QProcessEnvironment& environment)
    {
        QObject::connect(&process, &QProcess::readyReadStandardError,
            [this] { err += process.readAllStandardError(); });
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TAVIO_EXECUTABLE), QStringList { u"--mcp-dev"_s } + arguments);
    }
    ~Dev()
    {
        process.kill();
        process.waitForFinished();
    }
    bool waitFor(const QByteArray& text, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return err.contains(text); }, ms);
    }
    bool listening()
    {
        if (!waitFor("listening on 127.0.0.1:"))
            return false;
        static const QRegularExpression line(u"listening on 127\\.0\\.0\\.1:(\\d+)/mcp\n"_s);
        if (!QTest::qWaitFor([&] { return line.match(QString::fromUtf8(err)).hasMatch(); }, 2000))
            return false;
        port = quint16(line.match(QString::fromUtf8(err)).captured(1).toUInt());
        return port != 0;
    }
    QByteArray send(const QByteArray& body, const QByteArray& token = "tok-claude")
    {
        return MCPWire::exchange(port, post(body, token));
    }
};

} // namespace

class MCPDevTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempEnv> m_env;
    QString m_dir;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : environment.keys()) {
            if (name.startsWith(u"TAVIO_MCP_DEV"_s))
                environment.remove(name);
        }
        environment.insert(u"HOME"_s, m_env->home());
        environment.insert(u"TAVIO_SUPPORT_DIR"_s, m_env->support());
        return environment;
    }

    void writeTokens(const QByteArray& json)
    {
        QVERIFY(m_env->writeFile(m_dir + u"/tokens.json"_s, json));
    }

    void writeRules(const MCPRules& rules)
    {
        QVERIFY(m_env->writeFile(m_dir + u"/mcp-rules.json"_s, rules.encode()));
    }

    QList<MCPLogEntry> log() const { return MCPLogStore(m_dir + u"/mcp-log.jsonl"_s).load(100); }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TempEnv>();
        m_dir = m_env->path(u"dev"_s);
        QVERIFY(QDir().mkpath(m_dir));
        writeTokens(MCPWire::quotes("{'claude-code':'tok-claude','mon-agent':'tok-mon'}"));
    }

    void cleanup() { m_env.reset(); }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("a single argument") << QStringList { u"8080"_s };
        QTest::newRow("not a number") << QStringList { u"http"_s, u"d"_s };
        QTest::newRow("above 65535") << QStringList { u"65536"_s, u"d"_s };
        QTest::newRow("negative") << QStringList { u"-1"_s, u"d"_s };
        QTest::newRow("sign alone") << QStringList { u"+"_s, u"d"_s };
        QTest::newRow("trailing letters") << QStringList { u"80x"_s, u"d"_s };
    }

    void usage()
    {
        QFETCH(QStringList, arguments);
        Dev dev(arguments, environment());
        QVERIFY(dev.process.waitForFinished(5000));
        dev.err += dev.process.readAllStandardError();
        QCOMPARE(dev.process.exitCode(), 64);
        QCOMPARE(dev.err, QByteArray("usage: Tavio --mcp-dev <port> <dir>\n"));
    }

    void parsePort_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port"); // -1: none
        QTest::newRow("zero") << u"0"_s << 0;
        QTest::newRow("plus sign") << u"+8080"_s << 8080;
        QTest::newRow("highest") << u"65535"_s << 65535;
        QTest::newRow("leading zeros") << u"007"_s << 7;
        QTest::newRow("too high") << u"65536"_s << -1;
        QTest::newRow("far too high") << u"99999999999"_s << -1;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("blank") << u" 80"_s << -1;
        QTest::newRow("Arabic-Indic digits") << u"\u0668\u0660"_s << -1;
    }

    void parsePort()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        const auto parsed = MCPDev::parsePort(text);
        QCOMPARE(parsed ? int(*parsed) : -1, port);
    }

    void argumentsText()
    {
        QCOMPARE(MCPDev::argumentsText({}), u"[]"_s);
        QCOMPARE(MCPDev::argumentsText({ { u"b"_s, u"2"_s }, { u"a"_s, u"1"_s } }),
            u"[(key: \"a\", value: \"1\"), (key: \"b\", value: \"2\")]"_s);
        QCOMPARE(
            MCPDev::quoted(u"l'\"a\\b\"\t\n\r"_s + QChar(0) + QChar(0x1B) + QChar(0x7F) + u"é😀"_s),
            u"\"l\\'\\\"a\\\\b\\\"\\t\\n\\r\\0\\u{1b}\\u{7f}é😀\""_s);
        // Code-point order: U+FF5E sorts before U+1F600 although its UTF-16 unit is higher.
        QCOMPARE(MCPDev::argumentsText({ { u"😀"_s, u"x"_s }, { u"\uFF5E"_s, u"y"_s } }),
            u"[(key: \"\uFF5E\", value: \"y\"), (key: \"😀\", value: \"x\")]"_s);
    }

    void servesItsFolder()
    {
        Dev dev({ u"+0"_s, m_dir }, environment());
        QVERIFY2(dev.listening(), dev.err.constData());

        QCOMPARE(MCPWire::bodyOf(dev.send(request(u"ping"_s))),
            MCPWire::quotes("{'jsonrpc':'2.0','id':1,'result':{}}"));
        QVERIFY(dev.send(request(u"ping"_s), "tok-autre").startsWith("HTTP/1.1 401 "));

        // Without variables: only the assistant's actions and the family apps.
        const QStringList names = toolNames(dev.send(request(u"tools/list"_s)));
        QVERIFY(names.contains(u"tavio_ma_journee"_s));
        QVERIFY(names.contains(u"vun_ouvrir_odrin"_s));
        for (const QString& name : names)
            QVERIFY2(name.startsWith(u"tavio_"_s) || name.startsWith(u"vun_"_s), qPrintable(name));

        QCOMPARE(text(dev.send(call(u"tavio_ma_journee"_s, { { u"b"_s, 2 }, { u"a"_s, u"1"_s } }))),
            u"mode test, rien n'a été fait : ma_journee [(key: \"a\", value: \"1\"), (key: \"b\", "
            u"value: \"2\")]"_s);
        QVERIFY(text(dev.send(call(u"vun_ouvrir_odrin"_s, { { u"ref"_s, u"vun:note/abc"_s } })))
                    .contains(u"ouvert"_s));
        QVERIFY(dev.waitFor("open (not really): odrin://open?ref=vun:note/abc\n"));

        // Named in tokens.json, unknown to the rules: authenticated, then refused everything.
        QCOMPARE(toolNames(dev.send(request(u"tools/list"_s), "tok-mon")), QStringList());
        QVERIFY(text(dev.send(call(u"tavio_ma_journee"_s), "tok-mon"))
                    .contains(u"les règles de Tavio l'interdisent"_s));

        // One line per call in the folder's log; the application's log is left alone.
        const QList<MCPLogEntry> entries = log();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].client, u"claude-code"_s);
        QCOMPARE(entries[0].decision, u"allow"_s);
        QCOMPARE(entries[2].client, u"mon-agent"_s);
        QCOMPARE(entries[2].decision, u"deny"_s);
        QVERIFY(!QFile::exists(m_env->support() + u"/Tavio/mcp-log.jsonl"_s));
    }

    void tokensFile_data()
    {
        QTest::addColumn<QByteArray>("tokens"); // empty: no file
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("tok-claude");
        QTest::newRow("an array") << MCPWire::quotes("['tok-claude']");
    }

    void tokensFile()
    {
        QFETCH(QByteArray, tokens);
        QFile::remove(m_dir + u"/tokens.json"_s);
        if (!tokens.isEmpty())
            writeTokens(tokens);
        Dev dev({ u"0"_s, m_dir }, environment());
        QVERIFY(dev.listening());
        QVERIFY(dev.send(request(u"ping"_s)).startsWith("HTTP/1.1 401 Unauthorized"));
    }

    // One bad entry costs that client only, and stderr names it.
    void badTokenEntrySkipped()
    {
        writeTokens(MCPWire::quotes("{'autre':3,'claude-code':'tok-claude','vide':''}"));
        Dev dev({ u"0"_s, m_dir }, environment());
        QVERIFY(dev.listening());
        QVERIFY(dev.send(request(u"ping"_s)).startsWith("HTTP/1.1 200 OK"));
        QVERIFY(dev.send(request(u"ping"_s), "").startsWith("HTTP/1.1 401 "));
        QVERIFY2(dev.err.contains("tokens.json : \xC2\xAB autre \xC2\xBB est ignor\xC3\xA9, son "
                                  "jeton n'est pas un texte.\n"),
            dev.err.constData());
        QVERIFY(dev.err.contains("tokens.json : \xC2\xAB vide \xC2\xBB est ignor\xC3\xA9, son "
                                 "jeton est vide.\n"));
        QVERIFY(!dev.err.contains("claude-code"));
    }

    // Saved rules count from the next call; a damaged file refuses everything, says why, and
    // is never written over.
    void rulesFollowTheirFile()
    {
        Dev dev({ u"0"_s, m_dir }, environment());
        QVERIFY(dev.listening());
        const QByteArray daily = call(u"tavio_ma_journee"_s);
        QVERIFY(text(dev.send(daily)).startsWith(u"mode test"_s));

        MCPRules rules = MCPRules::standard();
        rules.clients[u"claude-code"_s].upstreams.insert(u"tavio"_s, MCPDecision::deny);
        writeRules(rules);
        QVERIFY(text(dev.send(daily)).contains(u"les règles de Tavio l'interdisent"_s));
        QVERIFY(!log().last().error);

        const QByteArray damaged = MCPWire::quotes("{'clients': {'claude-code': 'tout'}}");
        QVERIFY(m_env->writeFile(m_dir + u"/mcp-rules.json"_s, damaged));
        QVERIFY(text(dev.send(daily)).contains(u"les règles de Tavio l'interdisent"_s));
        const QString why = u"mcp-rules.json est illisible : Tavio refuse tout (le client "
                            u"« claude-code » n'est pas un objet)."_s;
        QCOMPARE(log().last().error.value_or(QString()), why);
        QVERIFY(
            dev.waitFor((u"refusé : claude-code tavio_ma_journee — "_s + why + u'\n').toUtf8()));
        QCOMPARE(m_env->readFile(m_dir + u"/mcp-rules.json"_s), damaged);

        writeRules(MCPRules::standard());
        QVERIFY(text(dev.send(daily)).startsWith(u"mode test"_s));
        QCOMPARE(log().size(), 4);
    }

    void takenPort()
    {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        Dev dev({ QString::number(holder.serverPort()), m_dir }, environment());
        QVERIFY2(dev.waitFor("stopped: "), dev.err.constData());
        QVERIFY(dev.err.endsWith('\n'));
        QVERIFY(!dev.err.contains("listening"));
        QTest::qWait(300);
        QCOMPARE(dev.process.state(), QProcess::Running);
    }

    void asks_data()
    {
        QTest::addColumn<QString>("answer"); // null: unset
        QTest::addColumn<QString>("decision");
        QTest::newRow("yes") << u"yes"_s << u"ask:yes"_s;
        QTest::newRow("no") << u"no"_s << u"ask:no"_s;
        QTest::newRow("YES is not yes") << u"YES"_s << u"ask:timeout"_s;
        QTest::newRow("unset") << QString() << u"ask:timeout"_s;
    }

    void asks()
    {
        QFETCH(QString, answer);
        QFETCH(QString, decision);
        MCPRules rules = MCPRules::standard();
        rules.askSeconds = 1;
        writeRules(rules);
        QProcessEnvironment env = environment();
        if (!answer.isNull())
            env.insert(u"TAVIO_MCP_DEV_ASK"_s, answer);
        Dev dev({ u"0"_s, m_dir }, env);
        QVERIFY(dev.listening());

        const QString tool = u"tavio_"_s + writingTavioAction();
        const QString result = text(dev.send(call(tool, { { u"x"_s, u"1"_s } })));
        QVERIFY(dev.waitFor("ask: claude-code " + tool.toUtf8() + " \xE2\x80\x94 x : 1\n"));
        QCOMPARE(log().value(0).decision, decision);
        QCOMPARE(result.startsWith(u"Refusé : "_s), decision != u"ask:yes");
    }

    void orbeline()
    {
        HttpServer hub;
        hub.handle("POST", u"/rpc"_s, [](const HttpServer::Request& request) {
            const QJsonObject body = request.json().object();
            if (body.value(u"method").toString() == u"tools/list")
                return HttpServer::Reply::json(200,
                    MCPWire::quotes("{'jsonrpc':'2.0','id':1,'result':{'tools':[{'name':'taches',"
                                    "'annotations':{'readOnlyHint':true}}]}}"));
            return HttpServer::Reply::json(200,
                MCPWire::quotes("{'jsonrpc':'2.0','id':1,'result':{'content':[{'type':'text',"
                                "'text':'trois taches'}]}}"));
        });
        QProcessEnvironment env = environment();
        env.insert(u"TAVIO_MCP_DEV_ORBELINE"_s, hub.url(u"/rpc"_s).toString());
        env.insert(u"TAVIO_MCP_DEV_ORBELINE_TOKEN"_s, u"jeton-hub"_s);
        Dev dev({ u"0"_s, m_dir }, env);
        QVERIFY(dev.listening());

        const QStringList names = toolNames(dev.send(request(u"tools/list"_s)));
        QCOMPARE(names.filter(u"orbeline_"_s), QStringList { u"orbeline_taches"_s });
        QCOMPARE(names.indexOf(u"orbeline_taches"_s) > names.indexOf(u"tavio_ma_journee"_s), true);
        QCOMPARE(names.indexOf(u"orbeline_taches"_s) < names.indexOf(u"vun_ouvrir_odrin"_s), true);
        QCOMPARE(text(dev.send(call(u"orbeline_taches"_s))), u"trois taches"_s);
        QCOMPARE(hub.lastRequest().header("X-Joomla-Token"), QByteArray("jeton-hub"));
        QCOMPARE(hub.lastRequest().json().object().value(u"params").toObject().value(u"name"),
            QJsonValue(u"taches"_s));
    }

    void orbelineNotAnAddress()
    {
        QProcessEnvironment env = environment();
        env.insert(u"TAVIO_MCP_DEV_ORBELINE"_s, QString());
        env.insert(u"TAVIO_MCP_DEV_ZULK"_s, u"pas une adresse"_s);
        Dev dev({ u"0"_s, m_dir }, env);
        QVERIFY(dev.listening());
        const QStringList names = toolNames(dev.send(request(u"tools/list"_s)));
        QVERIFY(names.filter(u"orbeline_"_s).isEmpty());
        QVERIFY(names.filter(u"zulk_"_s).isEmpty());
    }

    void zulk_data()
    {
        QTest::addColumn<QString>("variable"); // null: unset
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("key from the variable")
            << u"cle-variable"_s << QByteArray("Bearer cle-variable");
        QTest::newRow("no variable: the runner's key file")
            << QString() << QByteArray("Bearer cle-fichier");
    }

    void zulk()
    {
        QFETCH(QString, variable);
        QFETCH(QByteArray, authorization);
        QVERIFY(m_env->writeFile(m_env->home() + u"/.config/zulk/api_key"_s, "cle-fichier\n"));
        HttpServer runner;
        runner.always("GET", u"/api/v1/projects"_s,
            HttpServer::Reply::json(200, MCPWire::quotes("{'projects':[]}")));
        QProcessEnvironment env = environment();
        env.insert(u"TAVIO_MCP_DEV_ZULK"_s, runner.baseUrl().toString() + u'/');
        if (!variable.isNull())
            env.insert(u"TAVIO_MCP_DEV_ZULK_KEY"_s, variable);
        Dev dev({ u"0"_s, m_dir }, env);
        QVERIFY(dev.listening());

        QVERIFY(toolNames(dev.send(request(u"tools/list"_s))).contains(u"zulk_projets"_s));
        const QString result = text(dev.send(call(u"zulk_projets"_s)));
        QVERIFY2(runner.requestCount() == 1, qPrintable(result));
        QCOMPARE(runner.lastRequest().header("Authorization"), authorization);
    }
};

TAVIO_TEST(MCPDevTest)
#include "MCPDevTest.moc"
