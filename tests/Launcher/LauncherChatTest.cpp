/*
 * Drives the chat side of the launcher's model against scripted HTTP servers, one for the remote
 * provider and one for the local model, and checks what the user is left with. A test queues its
 * replies, asks, waits until the answer is over, then compares the turns, the error and the query.
 * Replies are used in the order they were queued, one per request. A question whose answer calls a
 * tool takes two: the first request gets the call, the second carries the result back. The tests
 * share only constants, since each one builds its own rig.
 */
#include "ChatRig.h"

#include "Actions/AskError.h"
#include "Hub/HubPaths.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;

namespace {

const QString messagesPath = u"/v1/messages"_s;
const QString chatPath = u"/api/chat"_s;
// Requested when a local session is built, so the number of requests to it tells how many sessions
// there have been.
const QString tagsPath = u"/api/tags"_s;
const QString homePath = u"/"_s + HubPaths::api(HubPaths::work(u"home"_s));

// Arguments of a timer call as JSON text, the form claudeCalls takes.
// localToolCallReachesTheExecutor passes the same argument as fields.
QString timerCall()
{
    return u"{\"action\": \"demarrer\"}"_s;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows of its namesake. Q_OBJECT in a .cpp file also needs the moc include at the
// end, or the class would have no meta-object to link with.
class LauncherChatTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // At most 20 turns go out, the question included, and they must begin with a user turn, so a
    // cut that lands on an answer drops that answer too. The capture travels with the first
    // question and leaves the request when that turn is cut. Requests count from 0: request n
    // carries question n + 1 after 2n earlier turns.
    void remoteWindowAndImage()
    {
        ChatRig rig;
        LauncherModel& model = rig.make();
        model.chat().setProvider(Provider::claude);
        model.reset(LauncherMode::ask);
        const QString capture = rig.env().path(u"capture.jpg"_s);
        // These bytes are no real picture. The test looks only at the type of the block sent, not
        // at its data.
        QVERIFY(rig.env().writeFile(capture, "jpeg"));
        model.chat().setAttachment(QUrl::fromLocalFile(capture));
        // Questions 1 to 16: 30 turns before the last one.
        for (int round = 1; round <= 16; ++round) {
            rig.claudeSays({ u"Réponse %1"_s.arg(round) });
            rig.ask(u"Question %1"_s.arg(round));
            QVERIFY(rig.waitAnswered());
        }
        // 16 questions and 16 answers: the window limits what is sent, not what the conversation
        // keeps.
        QCOMPARE(model.chat().turns().size(), 32);
        // Looks at the first block of the first message, since the picture is placed ahead of the
        // question's text.
        const auto sentImage = [&rig](int request) {
            return rig.claudeMessages(request)
                       .first()
                       .toObject()
                       .value(u"content"_s)
                       .toArray()
                       .first()
                       .toObject()
                       .value(u"type"_s)
                       .toString()
                == u"image"_s;
        };
        // 18 turns before: all 19 go, with the capture.
        QCOMPARE(rig.claudeMessages(9).size(), 19);
        QVERIFY(sentImage(9));
        // 20 before: the oldest, then the assistant turn after it, go; no capture.
        QCOMPARE(rig.claudeMessages(10).size(), 19);
        QVERIFY(!sentImage(10));
        QCOMPARE(rig.claudeMessages(10).first().toObject().value(u"role"_s).toString(), u"user"_s);
        // 30 before: the last 19, beginning with a user turn, the question last.
        const QJsonArray last = rig.claudeMessages(15);
        // With the question there are 31 turns, 0 to 30. The last 20 start at turn 11, an answer,
        // which goes as well. Turn 12 comes first, and that is question 12 / 2 + 1 = 7.
        QCOMPARE(last.size(), 19);
        QCOMPARE(last.first().toObject().value(u"role"_s).toString(), u"user"_s);
        QCOMPARE(last.first()
                     .toObject()
                     .value(u"content"_s)
                     .toArray()
                     .first()
                     .toObject()
                     .value(u"text"_s)
                     .toString(),
            u"Question 7"_s);
        QCOMPARE(last.last()
                     .toObject()
                     .value(u"content"_s)
                     .toArray()
                     .first()
                     .toObject()
                     .value(u"text"_s)
                     .toString(),
            u"Question 16"_s);
        // Sending does not use the attachment up: it is still set, although request 10 already
        // went without it.
        QCOMPARE(model.chat().attachment(), std::optional(QUrl::fromLocalFile(capture)));
    }

    // Two tools called in one reply run in the order of the calls. Their trace lines are kept in
    // actions, apart from the text.
    void toolCallsLeaveTheirTraceInOrder()
    {
        ChatRig rig;
        LauncherModel& model = rig.make();
        // Points the notes at a folder in the test's own environment, before the question makes
        // the note tool run.
        rig.launcher.rig.defaults.set(u"notes.folder"_s, rig.env().path(u"notes"_s));
        model.chat().setProvider(Provider::claude);
        model.reset(LauncherMode::ask);
        rig.claudeCalls({ { u"minuteur"_s, timerCall() },
            { u"note"_s, u"{\"titre\": \"Idée\", \"contenu\": \"x\"}"_s } });
        rig.claudeSays({ u"C'est "_s, u"fait."_s });
        rig.ask(u"Lance le minuteur et note une idée"_s);
        QVERIFY(rig.waitAnswered());
        const Turn& reply = model.chat().turns().last();
        QCOMPARE(reply.text, u"C'est fait."_s);
        QCOMPARE(reply.actions, QStringList({ u"↳ minuteur démarré"_s, u"↳ note : Idée"_s }));
        // A trace line alone would not prove that the tool acted, so the timer itself is checked.
        QVERIFY(rig.launcher.rig.assistant->timer().tracker().isRunning());
        // The results went back to the model.
        QVERIFY(rig.claude.requests().at(1).body.contains("Minuteur démarré."));
        QCOMPARE(model.chat().askError(), std::nullopt);
        QVERIFY(!model.chat().answering());
    }

    // Hands the key straight to the model, with no widget involved. Shift does not stop Return
    // from asking, and handle() returns true to say that the key is used up.
    void returnInAskModeAsks()
    {
        ChatRig rig;
        LauncherModel& model = rig.make();
        model.chat().setProvider(Provider::claude);
        model.reset(LauncherMode::ask);
        rig.claudeSays({ u"Oui."_s });
        model.setQuery(u"Ça marche ?"_s);
        const QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(model.handle(enter));
        QVERIFY(rig.waitAnswered());
        QCOMPARE(rig.texts(), QStringList({ u"Ça marche ?"_s, u"Oui."_s }));
    }

    // A reply without text is judged by what else happened: a tool that acted makes it an answer,
    // nothing at all makes it an error. Each case has its own scope, so the second starts with an
    // empty conversation.
    void answersWithoutText()
    {
        // Only a tool: its last trace line is the answer.
        {
            ChatRig rig;
            LauncherModel& model = rig.make();
            model.chat().setProvider(Provider::claude);
            rig.claudeCalls({ { u"minuteur"_s, timerCall() } });
            // Answers the second request, the one that carries the tool's result.
            rig.claudeSays({});
            rig.ask(u"Lance le minuteur"_s);
            QVERIFY(rig.waitAnswered());
            QCOMPARE(rig.texts(), QStringList({ u"Lance le minuteur"_s, u"↳ minuteur démarré"_s }));
            QCOMPARE(model.chat().askError(), std::nullopt);
        }
        // Nothing at all: both turns go, the question comes back.
        {
            ChatRig rig;
            LauncherModel& model = rig.make();
            model.chat().setProvider(Provider::claude);
            rig.claudeSays({});
            rig.ask(u"Rien ?"_s);
            QVERIFY(rig.waitAnswered());
            QVERIFY(model.chat().turns().isEmpty());
            QCOMPARE(model.chat().askError(), std::optional(u"Réponse vide."_s));
            QCOMPARE(model.query(), u"Rien ?"_s);
        }
    }

    // What a failure leaves behind depends on whether a tool acted before it. The first exchange
    // succeeds so that the later checks can show that earlier turns are untouched.
    void failures()
    {
        ChatRig rig;
        LauncherModel& model = rig.make();
        Assistant& assistant = *rig.launcher.rig.assistant;
        model.chat().setProvider(Provider::claude);
        rig.claudeSays({ u"Bonjour."_s });
        rig.ask(u"Salut"_s);
        QVERIFY(rig.waitAnswered());

        // An error: the pair goes, the question is back in the field, the error shows.
        rig.claude.enqueue("POST", messagesPath,
            Reply::json(500, QByteArray(R"({"error": {"message": "surchargé"}})")));
        rig.ask(u"Encore"_s);
        // Checked before waiting: the question counts as pending at once, and the assistant's
        // activity shows it until the answer is over.
        QVERIFY(model.chat().asking());
        QVERIFY(assistant.activity() == Mood::cloud);
        QVERIFY(rig.waitAnswered());
        QCOMPARE(rig.texts(), QStringList({ u"Salut"_s, u"Bonjour."_s }));
        QCOMPARE(model.query(), u"Encore"_s);
        // The text comes from error.message in the reply's body and is combined with the status.
        QCOMPARE(model.chat().askError(), AskError::http(500, u"surchargé"_s).description());
        QCOMPARE(assistant.activity(), std::nullopt);

        // A failure after a tool acted: both turns stay with the trace, the error shows, the
        // question is not put back (asking again would start the timer twice).
        rig.claudeCalls({ { u"minuteur"_s, timerCall() } });
        // The call is queued first, so the timer is already running when the second request fails.
        rig.claude.enqueue("POST", messagesPath, Reply::text(500, u"panne"_s));
        rig.ask(u"Lance le minuteur"_s);
        QVERIFY(rig.waitAnswered());
        // Two turns from the first exchange, none from the failed second one, two from this one.
        QCOMPARE(model.chat().turns().size(), 4);
        QCOMPARE(model.chat().turns().last().actions, QStringList { u"↳ minuteur démarré"_s });
        QCOMPARE(model.chat().turns().last().text, u"↳ minuteur démarré"_s);
        QVERIFY(model.chat().askError());
        QCOMPARE(model.query(), QString());
        QVERIFY(assistant.timer().tracker().isRunning());
    }

    // Stopping is not a failure, so askError stays empty in both cases. Whether any text had
    // arrived decides if the pair stays.
    void stopKeepsOnlyAPartialAnswer()
    {
        ChatRig rig;
        LauncherModel& model = rig.make();
        model.chat().setProvider(Provider::claude);
        // Stopped before any text: the pair goes, no error.
        rig.claude.enqueue("POST", messagesPath, Reply::hold());
        rig.ask(u"Première"_s);
        // The server holds its reply back, so the stop falls while the request is really pending.
        QVERIFY(rig.claude.waitForRequests(1));
        model.chat().stopAnswer();
        QVERIFY(rig.waitAnswered());
        QVERIFY(model.chat().turns().isEmpty());
        QCOMPARE(model.chat().askError(), std::nullopt);
        QCOMPARE(model.query(), u"Première"_s);

        // Stopped mid-answer: the partial answer stays, no error, the request is broken off.
        QList<QByteArray> lines = ClaudeStream::messageStart()
            + ClaudeStream::blockStart(0, { { u"type"_s, u"text"_s }, { u"text"_s, QString() } })
            + ClaudeStream::textDelta(0, u"Début"_s);
        // The stream is cut in two by hand: everything up to "Début" goes out at once, the rest
        // only after 30 seconds.
        QByteArray first;
        for (const QByteArray& line : lines)
            first += line + '\n';
        QByteArray rest;
        for (const QByteArray& line : ClaudeStream::textDelta(0, u" et suite"_s))
            rest += line + '\n';
        rig.claude.enqueue("POST", messagesPath,
            Reply::streamed(200, { { 0, first }, { 30000, rest } }, Reply::Framing::Chunked,
                "text/event-stream"));
        rig.ask(u"Deuxième"_s);
        // Without this wait the stop could come before any text and only repeat the first case.
        QVERIFY(QTest::qWaitFor([&] { return model.chat().turns().last().text == u"Début"_s; }));
        model.chat().stopAnswer();
        QVERIFY(rig.waitAnswered());
        QCOMPARE(rig.texts(), QStringList({ u"Deuxième"_s, u"Début"_s }));
        QCOMPARE(model.chat().askError(), std::nullopt);
        // The unfinished stream would keep its connection for 30 seconds, far longer than the 5
        // seconds qWaitFor allows by default. Reaching zero shows that the client closed it.
        QVERIFY(QTest::qWaitFor([&] { return rig.claude.openConnections() == 0; }));
    }

    // Text that belongs to an abandoned question must not appear in the conversation that replaces
    // it.
    void lateTextIsDropped()
    {
        ChatRig rig;
        LauncherModel& model = rig.make();
        model.chat().setProvider(Provider::claude);
        // The reply goes out line by line with pauses, which leaves room to clear the conversation
        // after "Un".
        const auto slowReply = [&rig] {
            rig.claude.enqueue("POST", messagesPath,
                Reply::lines(200, ClaudeStream::textReply({ u"Un"_s, u" deux"_s }), 300,
                    Reply::Framing::Chunked, "text/event-stream"));
        };
        slowReply();
        rig.ask(u"Compte"_s);
        QVERIFY(QTest::qWaitFor([&] { return model.chat().turns().last().text == u"Un"_s; }));
        model.chat().clearConversation();
        // Keeps the event loop running while more of the old reply can come in. An immediate check
        // would pass even if late text were still added.
        QTest::qWait(800);
        QVERIFY(model.chat().turns().isEmpty());
        QVERIFY(!model.chat().asking());

        // A spoken question abandons the unanswered one and is answered itself.
        rig.claude.enqueue("POST", messagesPath, Reply::hold());
        rig.claudeSays({ u"Voilà."_s });
        rig.ask(u"Oubliée"_s);
        // The slow reply took the first request, so this is the second. Waiting for it makes sure
        // that "Oubliée" takes the held reply and leaves "Voilà." to the spoken question.
        QVERIFY(rig.claude.waitForRequests(2));
        model.chat().askByVoice(u"Celle-ci"_s);
        QVERIFY(model.mode() == LauncherMode::ask);
        QVERIFY(rig.waitAnswered());
        QCOMPARE(rig.texts(), QStringList({ u"Celle-ci"_s, u"Voilà."_s }));
        QVERIFY(model.chat().lastFromVoice());
    }

    // Follows the local session: built for the first question, reused for the next, dropped after
    // an error or after an answer that did not need the model.
    void localSessionLife()
    {
        ChatRig rig;
        rig.ollamaReady();
        LauncherModel& model = rig.make();
        QVERIFY(model.chat().provider() == Provider::local);
        rig.ollamaSays({ u"Bon"_s, u"jour"_s });
        rig.ask(u"Salut"_s);
        QVERIFY(rig.waitAnswered());
        QCOMPARE(rig.texts(), QStringList({ u"Salut"_s, u"Bonjour"_s }));
        QVERIFY(model.chat().localSession());

        // Kept for the next question: the model is not looked up again.
        rig.ollamaSays({ u"Oui."_s });
        rig.ask(u"Tu es là ?"_s);
        QVERIFY(rig.waitAnswered());
        QCOMPARE(rig.requestsTo(rig.ollama, tagsPath), 1);
        const QJsonArray sent
            = rig.ollama.lastRequest().json().object().value(u"messages"_s).toArray();
        QCOMPARE(sent.last().toObject().value(u"content"_s).toString(), u"Tu es là ?"_s);

        // A failure drops it; the next question builds another.
        rig.ollama.enqueue("POST", chatPath, Reply::text(500, u"boom"_s));
        rig.ask(u"Et là ?"_s);
        QVERIFY(rig.waitAnswered());
        QVERIFY(!model.chat().localSession());
        QVERIFY(model.chat().askError());
        rig.ollamaSays({ u"Re."_s });
        rig.ask(u"Et là ?"_s);
        QVERIFY(rig.waitAnswered());
        // One lookup for the first session and one for its replacement. The failed question used
        // the session already there.
        QCOMPARE(rig.requestsTo(rig.ollama, tagsPath), 2);
        QVERIFY(model.chat().localSession());

        // A local answer drops it too.
        rig.ask(u"le VPS ?"_s);
        QVERIFY(rig.waitAnswered());
        QVERIFY(!model.chat().localSession());

        // A capture is refused on the local model, the question kept.
        QVERIFY(rig.env().writeFile(rig.env().path(u"c.jpg"_s), "jpeg"));
        model.chat().setAttachment(QUrl::fromLocalFile(rig.env().path(u"c.jpg"_s)));
        rig.ask(u"mon planning"_s);
        // Nothing is waited for here: the refusal is known as soon as ask() returns.
        QCOMPARE(model.chat().askError(), AskError::of(AskError::Kind::imageOnLocal).description());
        QCOMPARE(model.query(), u"mon planning"_s);
        QVERIFY(!model.chat().asking());
    }

    // The local stream gives the arguments as an object instead of text. Both forms must reach the
    // same executor and leave the same trace line.
    void localToolCallReachesTheExecutor()
    {
        ChatRig rig;
        rig.ollamaReady();
        LauncherModel& model = rig.make();
        rig.ollama.enqueue("POST", chatPath,
            Reply::lines(200,
                OllamaStream::calls(
                    { OllamaStream::toolCall(u"minuteur"_s, { { u"action"_s, u"demarrer"_s } }) }),
                0));
        rig.ollamaSays({ u"Minuteur lancé."_s });
        rig.ask(u"Lance le minuteur"_s);
        QVERIFY(rig.waitAnswered());
        QCOMPARE(model.chat().turns().last().actions, QStringList { u"↳ minuteur démarré"_s });
        // The model did send text, so the trace does not stand in for it as it does in
        // answersWithoutText.
        QCOMPARE(model.chat().turns().last().text, u"Minuteur lancé."_s);
    }

    // An absent setting acts like "voice": only spoken questions get spoken replies. "always"
    // covers typed ones too, and an unknown value keeps silent like "never".
    void spokenReplies_data()
    {
        QTest::addColumn<QString>("setting"); // empty: absent
        QTest::addColumn<bool>("fromVoice");
        QTest::addColumn<bool>("spoken");
        QTest::newRow("absent, typed") << QString() << false << false;
        QTest::newRow("absent, spoken") << QString() << true << true;
        QTest::newRow("voice, typed") << u"voice"_s << false << false;
        QTest::newRow("voice, spoken") << u"voice"_s << true << true;
        QTest::newRow("always, typed") << u"always"_s << false << true;
        QTest::newRow("never, spoken") << u"never"_s << true << false;
        QTest::newRow("another value, spoken") << u"parfois"_s << true << false;
    }
    void spokenReplies()
    {
        QFETCH(QString, setting);
        QFETCH(bool, fromVoice);
        QFETCH(bool, spoken);
        ChatRig rig;
        if (!setting.isEmpty())
            rig.launcher.rig.defaults.set(u"voice.reply"_s, setting);
        LauncherModel& model = rig.make();
        model.chat().setProvider(Provider::claude);
        rig.claudeSays({ u"Première phrase. "_s, u"Seconde"_s });
        if (fromVoice) {
            model.chat().askByVoice(u"Parle-moi"_s);
        } else {
            rig.ask(u"Parle-moi"_s);
        }
        QVERIFY(rig.waitAnswered());
        // Speech goes sentence by sentence. The first is spoken without its trailing space;
        // "Seconde" has no full stop, so the end of the reply is what completes it.
        const QStringList expected = QStringList { u"Première phrase."_s, u"Seconde"_s };
        QCOMPARE(rig.spoken(), spoken ? expected : QStringList());
    }

    // The voice button does not ask the chat itself: what was heard is passed to the onVoice
    // callback.
    void voiceGoesToOnVoice()
    {
        ChatRig rig;
        LauncherModel& model = rig.make();
        QStringList heard;
        model.onVoice = [&heard](const QString& text) { heard.append(text); };
        model.chat().toggleVoice();
        // toggleVoice() only schedules the start, so the due work has to be run by hand before
        // listening begins.
        rig.launcher.rig.clock.advance(0);
        rig.voice->scheduler().runDue();
        QVERIFY(rig.voice->listening());
        // The button again ends the capture; its transcript goes to onVoice.
        model.chat().toggleVoice();
        QVERIFY(!rig.voice->listening());
        // The transcript arrives after listening has ended and must still be delivered, exactly
        // once.
        rig.recognizer.report(u"ouvre le wiki"_s, RecognitionResult::End::done);
        QCOMPARE(heard, QStringList { u"ouvre le wiki"_s });
    }
};

TAVIO_TEST(LauncherChatTest)
#include "LauncherChatTest.moc"
