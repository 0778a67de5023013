#include "Platform/OllamaModel.h"
#include "Base/Defaults.h"
#include "support/HttpServer.h"
#include "support/OllamaStream.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;

namespace {

struct Rig {
    TempEnv env;
    Defaults defaults { env.path(u"defaults.json"_s) };
    HttpServer server;
    OllamaModel model { defaults, server.baseUrl() };
    QStringList shown;

    TaskOutcome<LocalReply> chat(
        const QList<LocalMessage>& messages, const QList<LocalTool>& tools = {})
    {
        return Tasks::run(model.chat(u"llama3.2:latest"_s, messages, tools,
            [this](const QString& text) { shown.append(text); }));
    }
};

QString failureText(const TaskOutcome<LocalReply>& outcome)
{
    const auto failure = outcome.failure<LocalModelFailure>();
    return failure ? failure->description() : u"<no failure>"_s;
}

} // namespace

class OllamaModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readyModel_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("wanted"); // the user default; null when absent
        QTest::addColumn<QString>("expected"); // null when unavailable
        const QStringList two { u"qwen3:8b"_s, u"llama3.2:latest"_s };
        QTest::newRow("first listed") << two << QString() << u"qwen3:8b"_s;
        QTest::newRow("blank default") << two << u" "_s << u"qwen3:8b"_s;
        QTest::newRow("named") << two << u"llama3.2:latest"_s << u"llama3.2:latest"_s;
        QTest::newRow("named without its tag") << two << u"llama3.2"_s << u"llama3.2:latest"_s;
        QTest::newRow("another tag is another model") << two << u"qwen3"_s << QString();
        QTest::newRow("not listed") << two << u"mistral"_s << QString();
        QTest::newRow("nothing listed") << QStringList() << QString() << QString();
    }

    void readyModel()
    {
        QFETCH(QStringList, listed);
        QFETCH(QString, wanted);
        QFETCH(QString, expected);
        Rig rig;
        if (!wanted.isNull())
            rig.defaults.set(QString(OllamaModel::modelKey), wanted);
        rig.server.always("GET", u"/api/tags"_s, Reply::json(200, OllamaStream::tags(listed)));
        const std::optional<QString> ready = Tasks::result(rig.model.readyModel()).value();
        QCOMPARE(ready.value_or(QString()), expected);
        QCOMPARE(rig.server.requestCount(), 1);
    }

    void unavailable()
    {
        {
            // Nothing listens.
            TempEnv env;
            Defaults defaults(env.path(u"defaults.json"_s));
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            OllamaModel model(defaults, QUrl(u"http://127.0.0.1:%1"_s.arg(probe.serverPort())));
            probe.close();
            QVERIFY(!Tasks::result(model.readyModel()).value());
        }
        {
            // A server that never answers counts as none once the list's time is up.
            Rig rig;
            rig.model.setListTimeoutMs(200);
            rig.server.always("GET", u"/api/tags"_s, Reply::hold());
            QElapsedTimer timer;
            timer.start();
            QVERIFY(!Tasks::result(rig.model.readyModel()).value());
            QVERIFY2(timer.elapsed() < 3000, "the shortened time-out holds");
        }
        {
            Rig rig;
            rig.server.always("GET", u"/api/tags"_s, Reply::text(500, u"boom"_s));
            QVERIFY(!Tasks::result(rig.model.readyModel()).value());
        }
        {
            // Only a loopback server is ever asked.
            TempEnv env;
            Defaults defaults(env.path(u"defaults.json"_s));
            OllamaModel model(defaults, QUrl(u"https://ollama.example.com"_s));
            QVERIFY(!Tasks::result(model.readyModel()).value());
            QVERIFY(Tasks::run(model.chat(u"m"_s, {}, {}, {})).threw<LocalModelFailure>());
        }
        QCOMPARE(OllamaModel::defaultBase(), QUrl(u"http://127.0.0.1:11434"_s));
    }

    void streamedChat()
    {
        Rig rig;
        // Lines cut across chunks.
        QByteArray stream;
        for (const QByteArray& line : OllamaStream::text({ u"Bon"_s, u"jour"_s, u" !"_s }))
            stream += line + '\n';
        rig.server.enqueue("POST", u"/api/chat"_s,
            Reply::streamed(200,
                { { 0, stream.left(50) }, { 10, stream.mid(50, 90) }, { 10, stream.mid(140) } }));
        const QList<LocalMessage> messages { { LocalMessage::Role::system, u"Consignes"_s },
            { LocalMessage::Role::user, u"Salut"_s },
            { LocalMessage::Role::assistant, QString(),
                { { u"liste_liens"_s, QJsonObject { { u"a"_s, 1 } } } } },
            { LocalMessage::Role::tool, u"Orbeline"_s, {}, u"liste_liens"_s } };
        const LocalTool tool { u"liste_liens"_s, u"Les liens."_s,
            Json::fromQt(QJsonObject { { u"type"_s, u"object"_s } }) };
        const TaskOutcome<LocalReply> outcome = rig.chat(messages, { tool });
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->text, u"Bonjour !"_s);
        QVERIFY(outcome.value->toolCalls.isEmpty());
        QCOMPARE(rig.shown, QStringList({ u"Bon"_s, u"Bonjour"_s, u"Bonjour !"_s }));

        const HttpServer::Request request = rig.server.lastRequest();
        QCOMPARE(request.path, u"/api/chat"_s);
        const QJsonObject body = request.json().object();
        QCOMPARE(body.value(u"model"_s).toString(), u"llama3.2:latest"_s);
        QCOMPARE(body.value(u"stream"_s), QJsonValue(true));
        const QJsonArray sent = body.value(u"messages"_s).toArray();
        QCOMPARE(sent.at(0).toObject(),
            (QJsonObject { { u"role"_s, u"system"_s }, { u"content"_s, u"Consignes"_s } }));
        QCOMPARE(sent.at(2).toObject().value(u"tool_calls"_s).toArray(),
            (QJsonArray { OllamaStream::toolCall(u"liste_liens"_s, { { u"a"_s, 1 } }) }));
        QCOMPARE(sent.at(3).toObject(),
            (QJsonObject { { u"role"_s, u"tool"_s }, { u"content"_s, u"Orbeline"_s },
                { u"tool_name"_s, u"liste_liens"_s } }));
        QCOMPARE(body.value(u"tools"_s).toArray(),
            (QJsonArray { QJsonObject { { u"type"_s, u"function"_s },
                { u"function"_s,
                    QJsonObject { { u"name"_s, u"liste_liens"_s },
                        { u"description"_s, u"Les liens."_s },
                        { u"parameters"_s, QJsonObject { { u"type"_s, u"object"_s } } } } } } }));

        // No tools offered: no "tools" at all.
        rig.server.enqueue(
            "POST", u"/api/chat"_s, Reply::lines(200, OllamaStream::text({ u"x"_s }), 0));
        QVERIFY(rig.chat(messages).value);
        QVERIFY(!rig.server.lastRequest().json().object().contains(u"tools"_s));
    }

    void toolCalls()
    {
        Rig rig;
        const QJsonArray calls { OllamaStream::toolCall(
                                     u"rappel"_s, { { u"texte"_s, u"appeler"_s } }),
            // Some models give the arguments as a JSON text.
            QJsonObject { { u"function"_s,
                QJsonObject { { u"name"_s, u"note"_s },
                    { u"arguments"_s, u"{\"titre\":\"Idées\"}"_s } } } } };
        rig.server.enqueue(
            "POST", u"/api/chat"_s, Reply::lines(200, OllamaStream::calls(calls), 0));
        const TaskOutcome<LocalReply> outcome = rig.chat({ { LocalMessage::Role::user, u"?"_s } });
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->toolCalls,
            (QList<LocalToolCall> { { u"rappel"_s, { { u"texte"_s, u"appeler"_s } } },
                { u"note"_s, { { u"titre"_s, u"Idées"_s } } } }));
        QVERIFY(rig.shown.isEmpty());
    }

    void failures()
    {
        {
            Rig rig;
            rig.server.enqueue("POST", u"/api/chat"_s,
                Reply::json(404,
                    QJsonObject {
                        { u"error"_s, u"model \"x\" not found, try pulling it first"_s } }));
            QCOMPARE(failureText(rig.chat({})),
                u"Erreur Ollama : model \"x\" not found, try pulling it first"_s);
        }
        {
            Rig rig;
            rig.server.enqueue(
                "POST", u"/api/chat"_s, Reply::text(500, QString(u'x').repeated(400)));
            QCOMPARE(
                failureText(rig.chat({})), u"Erreur Ollama : "_s + QString(u'x').repeated(300));
        }
        {
            Rig rig;
            rig.server.enqueue("POST", u"/api/chat"_s, Reply::fixed(503));
            QCOMPARE(failureText(rig.chat({})), u"Erreur Ollama : statut 503."_s);
        }
        {
            // An error line in the stream; the text shown before it stays with the caller.
            Rig rig;
            rig.server.enqueue("POST", u"/api/chat"_s,
                Reply::lines(200,
                    { OllamaStream::piece(u"Début"_s),
                        OllamaStream::line({ { u"error"_s, u"out of memory"_s } }) },
                    0));
            QCOMPARE(failureText(rig.chat({})), u"Erreur Ollama : out of memory"_s);
            QCOMPARE(rig.shown, QStringList({ u"Début"_s }));
        }
        {
            Rig rig;
            rig.server.enqueue("POST", u"/api/chat"_s,
                Reply::lines(200, { OllamaStream::piece(u"Début"_s) }, 0).endingAbruptly());
            QCOMPARE(failureText(rig.chat({})),
                u"Connexion à Ollama coupée avant la fin de la réponse."_s);
        }
    }
};

TAVIO_TEST(OllamaModelTest)
#include "OllamaModelTest.moc"
