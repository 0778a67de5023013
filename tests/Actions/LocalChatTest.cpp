#include "Actions/AskError.h"
#include "Actions/AssistantPrompt.h"
#include "Actions/TavioAction.h"
#include "Base/Defaults.h"
#include "Platform/OllamaModel.h"
#include "Tavio/Chat/Ask.h"
#include "support/FakeLocalModel.h"
#include "support/HttpServer.h"
#include "support/OllamaStream.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;

namespace {

const QString onDevice = u" Tu tournes sur un modèle local (Ollama), directement sur cet "
                         u"ordinateur : tu n'es ni GPT ni ChatGPT."_s;

// The executor the launcher would give.
struct Executor {
    QList<QPair<QString, QMap<QString, QString>>> calls;

    RunAction run()
    {
        return [this](QString name, QMap<QString, QString> arguments) {
            return execute(this, std::move(name), std::move(arguments));
        };
    }
    static QCoro::Task<QString> execute(
        Executor* self, QString name, QMap<QString, QString> arguments)
    {
        self->calls.append({ name, arguments });
        co_return u"fait : "_s + name;
    }
};

// A scripted Ollama with one model, and the session's pieces around it.
struct Rig {
    TempEnv env;
    Defaults defaults { env.path(u"defaults.json"_s) };
    HttpServer server;
    OllamaModel model { defaults, server.baseUrl() };
    Executor executor;
    QStringList shown;

    Rig()
    {
        server.always(
            "GET", u"/api/tags"_s, Reply::json(200, OllamaStream::tags({ u"llama3.2:latest"_s })));
    }

    std::unique_ptr<LocalSession> session(const QList<Turn>& history = {})
    {
        TaskOutcome<std::unique_ptr<LocalSession>> outcome
            = Tasks::run(Ask::localSession(history, executor.run(), model));
        if (!outcome.value)
            qFatal("no local session");
        return std::move(*outcome.value);
    }

    void reply(const QList<QByteArray>& lines)
    {
        server.enqueue("POST", u"/api/chat"_s, Reply::lines(200, lines, 5));
    }

    TaskOutcome<QString> ask(LocalSession& session, const QString& question)
    {
        return Tasks::run(
            session.respond(question, [this](const QString& text) { shown.append(text); }));
    }

    QList<HttpServer::Request> chats() const
    {
        QList<HttpServer::Request> found;
        for (const HttpServer::Request& request : server.requests())
            if (request.path == u"/api/chat"_s)
                found.append(request);
        return found;
    }
    QJsonArray messages(int chat) const
    {
        return chats().at(chat).json().object().value(u"messages"_s).toArray();
    }
};

QJsonObject message(const QString& role, const QString& content)
{
    return { { u"role"_s, role }, { u"content"_s, content } };
}

QList<Turn> turns(int count)
{
    QList<Turn> list;
    for (int i = 1; i <= count; ++i)
        list.append(Turn(i % 2 ? Turn::Role::user : Turn::Role::assistant, u"t%1"_s.arg(i)));
    return list;
}

} // namespace

class LocalChatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void instructions_data()
    {
        QTest::addColumn<QList<Turn>>("history");
        QTest::addColumn<QString>("tail"); // what follows the on-device sentence
        QTest::newRow("empty history") << QList<Turn>() << QString();
        QTest::newRow("two turns") << QList<Turn> {
            Turn(Turn::Role::user, u"salut"_s), Turn(Turn::Role::assistant, u"Salut !"_s)
        } << u"\n\nConversation jusqu'ici :\nNilo : salut\nTavio : Salut !"_s;
        QTest::newRow("nine turns keep the last six")
            << turns(9)
            << u"\n\nConversation jusqu'ici :\nTavio : t4\nNilo : t5\nTavio : t6\nNilo : t7\nTavio "
               u": "
               u"t8\nNilo : t9"_s;
        QTest::newRow("a newline stays")
            << QList<Turn> { Turn(Turn::Role::user, u"deux\nlignes"_s) }
            << u"\n\nConversation jusqu'ici :\nNilo : deux\nlignes"_s;
    }

    void instructions()
    {
        QFETCH(QList<Turn>, history);
        QFETCH(QString, tail);
        const QString expected = assistantPrompt() + onDevice + tail;
        QCOMPARE(Ask::localInstructions(history), expected);

        // The session keeps them as its system message, fixed when it is made.
        Rig rig;
        std::unique_ptr<LocalSession> session = rig.session(history);
        QCOMPARE(session->modelName(), u"llama3.2:latest"_s);
        rig.reply(OllamaStream::text({ u"Oui."_s }));
        QVERIFY(rig.ask(*session, u"?"_s).value);
        QCOMPARE(rig.messages(0).first().toObject(), message(u"system"_s, expected));
    }

    void unavailable_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("nothing listening") << u"closed"_s;
        QTest::newRow("model not listed") << u"unlisted"_s;
        QTest::newRow("list too slow") << u"slow"_s;
    }

    void unavailable()
    {
        QFETCH(QString, situation);
        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        HttpServer server;
        QUrl base = server.baseUrl();
        if (situation == u"closed") {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            base = QUrl(u"http://127.0.0.1:%1"_s.arg(probe.serverPort()));
        } else if (situation == u"unlisted") {
            defaults.set(QString(OllamaModel::modelKey), u"mistral"_s);
            server.always("GET", u"/api/tags"_s,
                Reply::json(200, OllamaStream::tags({ u"llama3.2:latest"_s })));
        } else {
            server.always("GET", u"/api/tags"_s, Reply::hold());
        }
        OllamaModel model(defaults, base);
        model.setListTimeoutMs(300);
        Executor executor;
        const auto outcome = Tasks::run(Ask::localSession({}, executor.run(), model));
        QVERIFY(!outcome.value);
        const std::optional<AskError> error = outcome.failure<AskError>();
        QVERIFY(error && error->kind() == AskError::Kind::localUnavailable);
        for (const HttpServer::Request& request : server.requests())
            QCOMPARE(request.path, u"/api/tags"_s);
    }

    void noToolsWithoutAModel()
    {
        FakeLocalModel model;
        model.ready = std::nullopt;
        Executor executor;
        const auto outcome = Tasks::run(Ask::localSession({}, executor.run(), model));
        QVERIFY(outcome.threw<AskError>());
        QCOMPARE(model.readyChecks(), 1);
        QVERIFY(model.requests().isEmpty());
    }

    void tools()
    {
        Rig rig;
        std::unique_ptr<LocalSession> session = rig.session();
        QCOMPARE(session->tools().size(), 21);
        rig.reply(OllamaStream::text({ u"Oui."_s }));
        QVERIFY(rig.ask(*session, u"?"_s).value);

        const HttpServer::Request request = rig.chats().first();
        const QJsonArray tools = request.json().object().value(u"tools"_s).toArray();
        QCOMPARE(tools.size(), 21);
        for (qsizetype i = 0; i < tools.size(); ++i) {
            const QJsonObject function = tools.at(i).toObject().value(u"function"_s).toObject();
            QCOMPARE(function.value(u"name"_s).toString(), TavioAction::catalog().at(i).name);
            QCOMPARE(function.value(u"description"_s).toString(),
                TavioAction::catalog().at(i).description);
        }
        const QJsonObject project = tools.at(19).toObject().value(u"function"_s).toObject();
        QCOMPARE(project.value(u"name"_s).toString(), u"ouvrir_projet"_s);
        QCOMPARE(project.value(u"parameters"_s).toObject(),
            (QJsonObject { { u"type"_s, u"object"_s },
                { u"properties"_s,
                    QJsonObject { { u"nom"_s,
                                      QJsonObject { { u"type"_s, u"string"_s },
                                          { u"description"_s,
                                              u"Nom du projet, ex. « Refonte Ternavia »."_s } } },
                        { u"app"_s,
                            QJsonObject { { u"type"_s, u"string"_s },
                                { u"title"_s, u"ouvrir_projet_app"_s },
                                { u"description"_s, u"L'app où l'ouvrir."_s },
                                { u"enum"_s,
                                    QJsonArray {
                                        u"marjolet"_s, u"elvane"_s, u"quennel"_s } } } } } },
                { u"required"_s, QJsonArray { u"nom"_s, u"app"_s } } }));
        // The properties go in the action's order.
        const QByteArray raw = request.body;
        const qsizetype at = raw.indexOf("\"name\":\"ouvrir_projet\"");
        QVERIFY(at > 0);
        QVERIFY(raw.indexOf("\"nom\":", at) < raw.indexOf("\"app\":", at));
        // An action without parameters still has an object schema.
        QCOMPARE(tools.at(1).toObject().value(u"function"_s).toObject().value(u"parameters"_s),
            QJsonValue(QJsonObject { { u"type"_s, u"object"_s }, { u"properties"_s, QJsonObject() },
                { u"required"_s, QJsonArray() } }));
    }

    void toolCallThenFollowUp()
    {
        Rig rig;
        std::unique_ptr<LocalSession> session = rig.session();
        rig.reply(OllamaStream::calls({ OllamaStream::toolCall(u"rappel"_s,
            { { u"texte"_s, u"appeler Tilo"_s }, { u"quand"_s, 9 }, { u"autre"_s, u"x"_s } }) }));
        rig.reply(OllamaStream::text({ u"C'est noté"_s, u"."_s }));
        const TaskOutcome<QString> first = rig.ask(*session, u"Rappelle-moi d'appeler Tilo"_s);
        QCOMPARE(first.value.value_or(QString()), u"C'est noté."_s);
        // Only the action's own parameters that came as text.
        QCOMPARE(rig.executor.calls,
            (QList<QPair<QString, QMap<QString, QString>>> {
                { u"rappel"_s, { { u"texte"_s, u"appeler Tilo"_s } } } }));
        QCOMPARE(rig.shown, QStringList({ u"C'est noté"_s, u"C'est noté."_s }));

        const QJsonArray second = rig.messages(1);
        QCOMPARE(second.size(), 4);
        QCOMPARE(second.at(1).toObject(), message(u"user"_s, u"Rappelle-moi d'appeler Tilo"_s));
        QCOMPARE(second.at(2).toObject().value(u"tool_calls"_s).toArray().size(), 1);
        QCOMPARE(second.at(3).toObject(),
            (QJsonObject { { u"role"_s, u"tool"_s }, { u"content"_s, u"fait : rappel"_s },
                { u"tool_name"_s, u"rappel"_s } }));

        // The next question carries the whole transcript.
        rig.reply(OllamaStream::text({ u"À 9 h."_s }));
        QVERIFY(rig.ask(*session, u"À quelle heure ?"_s).value);
        const QJsonArray third = rig.messages(2);
        QCOMPARE(third.size(), 6);
        QCOMPARE(third.at(4).toObject(), message(u"assistant"_s, u"C'est noté."_s));
        QCOMPARE(third.at(5).toObject(), message(u"user"_s, u"À quelle heure ?"_s));
        QCOMPARE(session->transcript().size(), 7);
    }

    void fiveRequestsAtMost()
    {
        Rig rig;
        std::unique_ptr<LocalSession> session = rig.session();
        for (int i = 0; i < 4; ++i)
            rig.reply(OllamaStream::calls({ OllamaStream::toolCall(u"liste_liens"_s, {}) }));
        // The last request has no tools to offer; a call it makes anyway is not run.
        rig.reply(
            { OllamaStream::piece(u"Voilà."_s, { OllamaStream::toolCall(u"liste_liens"_s, {}) }),
                OllamaStream::done() });
        rig.reply(OllamaStream::text({ u"de trop"_s }));
        const TaskOutcome<QString> outcome = rig.ask(*session, u"Mes liens"_s);
        QCOMPARE(outcome.value.value_or(QString()), u"Voilà."_s);
        QCOMPARE(rig.chats().size(), 5);
        QCOMPARE(rig.executor.calls.size(), 4);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(rig.chats().at(i).json().object().contains(u"tools"_s), i < 4);
    }

    void failures()
    {
        Rig rig;
        std::unique_ptr<LocalSession> session = rig.session();
        // No text at all: an empty answer, and the question leaves no trace.
        rig.reply(OllamaStream::text({}));
        const auto empty = rig.ask(*session, u"?"_s);
        const std::optional<AskError> error = empty.failure<AskError>();
        QVERIFY(error && error->kind() == AskError::Kind::empty);
        QCOMPARE(session->transcript().size(), 1);

        rig.server.enqueue("POST", u"/api/chat"_s,
            Reply::json(
                500, QJsonObject { { u"error"_s, u"llama runner process has terminated"_s } }));
        const auto failed = rig.ask(*session, u"?"_s);
        const auto failure = failed.failure<LocalModelFailure>();
        QVERIFY(failure);
        QCOMPARE(failure->description(), u"Erreur Ollama : llama runner process has terminated"_s);
        QCOMPARE(session->transcript().size(), 1);
    }

    void unknownTool()
    {
        FakeLocalModel model;
        model.replies = { { {}, { { u"effacer_tout"_s, {} } } }, { { u"Non."_s }, {} } };
        Executor executor;
        auto made = Tasks::run(Ask::localSession({}, executor.run(), model));
        QVERIFY(made.value);
        LocalSession& session = **made.value;
        QCOMPARE(Tasks::result(session.respond(u"?"_s, {})).value_or(QString()), u"Non."_s);
        QVERIFY(executor.calls.isEmpty());
        QCOMPARE(model.requests().at(1).messages.last(),
            (LocalMessage { LocalMessage::Role::tool, u"Outil inconnu : effacer_tout"_s, {},
                u"effacer_tout"_s }));
    }

    void realOllama()
    {
        if (QStandardPaths::findExecutable(u"ollama"_s).isEmpty())
            QSKIP("ollama is not installed");
        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        OllamaModel model(defaults);
        if (!Tasks::result(model.readyModel()).value_or(std::nullopt))
            QSKIP("ollama does not answer on 127.0.0.1:11434, or has no model installed");
        Executor executor;
        auto made = Tasks::run(Ask::localSession({}, executor.run(), model), 30000);
        QVERIFY(made.value);
        QStringList shown;
        const TaskOutcome<QString> answer
            = Tasks::run((*made.value)
                             ->respond(u"Dis juste bonjour, en un mot."_s,
                                 [&](const QString& text) { shown.append(text); }),
                280000);
        QVERIFY2(answer.value, "the model answered");
        QVERIFY(!answer.value->isEmpty());
        QCOMPARE(shown.last(), *answer.value);
    }
};

TAVIO_TEST(LocalChatTest)
#include "LocalChatTest.moc"
