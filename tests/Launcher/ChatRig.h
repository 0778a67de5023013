/*
 * Puts a launcher model on scripted servers and test doubles, so that chat, actions and voice run
 * without a network or sound device. A test sets what make() reads, calls make(), queues replies,
 * then drives the model through ask(), perform() or holdQuestion() and waits. Helpers that go
 * through model() need make() to have run, since it creates the model. Queued replies are used up
 * one per request, while those set with always() keep answering. On destruction the rig first ends
 * a question still running.
 */
#pragma once

#include "LauncherRig.h"

#include "Platform/OllamaModel.h"
#include "Runner/RunnerClient.h"
#include "Tavio/Notch/DayModel.h"
#include "Tavio/Voice/Voice.h"
#include "support/ClaudeStream.h"
#include "support/FakeAudioCapture.h"
#include "support/FakeAudioOut.h"
#include "support/FakeCalendarSource.h"
#include "support/FakeRecognizer.h"
#include "support/FakeSpeechEngineHost.h"
#include "support/FakeSystemVoice.h"
#include "support/FakeWindows.h"
#include "support/HttpServer.h"
#include "support/OllamaStream.h"
#include "support/TaskOutcome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

// JSON replies of the hub and the agent runner; kept apart from moc'ed files.
namespace ChatFixtures {

// One plain link and one whose address takes an argument, to cover both kinds.
inline const QByteArray twoLinks = R"([{"name": "Wiki", "url": "https://wiki.vun.fr/"},
    {"name": "Recherche", "url": "https://www.qwant.com/?q={argument}"}])";

inline const QByteArray editorEntry = "[Desktop Entry]\nType=Application\nName=Éditeur de texte\n"
                                      "Exec=editeur %F\n";

// An empty client or url leaves its key out altogether instead of giving an empty value. The
// values are pasted in unescaped, so they must not hold quotes or backslashes.
inline QByteArray project(const QByteArray& client, const QByteArray& url)
{
    QByteArray body = R"({"data": {"id": "7", "attributes": {"id": 7, "title": "Site")";
    if (!client.isEmpty())
        body += R"(, "client": ")" + client + '"';
    if (!url.isEmpty())
        body += R"(, "url": ")" + url + '"';
    // Closes, in turn, the attributes, the data and the whole object opened above.
    return body + "}}}";
}

// The second event has no end, so readers of this reply must cope with a missing one.
inline const QByteArray home = R"({"tickets": {"total": 1, "items": [
    {"id": 3, "ticket_number": "T-3", "subject": "Imprimante"}]},
    "events": {"items": [{"title": "Point équipe", "start": "2025-06-02 14:00:00",
        "end": "2025-06-02 15:00:00"},
    {"title": "Comité", "start": "2025-06-05 09:00:00"}]}})";

// Its project id, p1, is the one in the projects reply below, so the two can be matched.
inline const QByteArray costs = R"({"month": "2025-06", "total": {"est_eur": 12.5},
    "projects": [{"project_id": "p1", "name": "Tavio", "est_eur": 12.5, "hours": 3}]})";

inline const QByteArray projects
    = R"({"projects": [{"id": "p1", "name": "Tavio", "status": "active"}]})";

inline const QByteArray runs = R"({"runs": []})";

} // namespace ChatFixtures

// A launcher model with everything its actions and chat reach: the hub, the agent runner, the
// remote model and Ollama on scripted servers, windows and a calendar that the test sets, and
// the runner's key file in the temporary home.
struct ChatRig {
    LauncherRig launcher;
    HttpServer hub;
    HttpServer runner;
    HttpServer claude;
    HttpServer ollama;
    FakeWindows windows;
    FakeCalendarSource calendar;
    std::unique_ptr<OllamaModel> local;
    std::unique_ptr<RunnerClient> runnerClient;
    std::unique_ptr<DayModel> day;
    // Only decides whether the launcher's services get the calendar; the day model has it either
    // way. Changing it after make() has no effect.
    bool withCalendar = false;
    // The voice over its platform doubles, speaking with the system voice.
    FakeAudioCapture capture;
    FakeRecognizer recognizer;
    FakeSystemVoice system;
    FakeAudioOut out;
    FakeSpeechEngineHost engine;
    std::unique_ptr<Voice> voice;

    ChatRig()
    {
        // Built here rather than in make() so that writeKey() can ask it for the key's path
        // beforehand. The file itself does not exist until writeKey() is called.
        runnerClient = std::make_unique<RunnerClient>(
            runner.baseUrl(), env().path(QStringLiteral("zulk/api_key")));
        secrets().put(QStringLiteral("tavio"), QStringLiteral("anthropic"), "sk-test");
    }
    // This body runs before any member is destroyed, so the chat still has its servers, doubles
    // and voice while the question ends.
    ~ChatRig() { settle(); }

    TempEnv& env() { return launcher.rig.env; }
    MemorySecretStore& secrets() { return launcher.rig.secrets; }
    FakeWorkspace& workspace() { return launcher.rig.workspace; }
    LauncherModel& model() { return *launcher.model; }

    void connectHub() { launcher.rig.hubAt.point(hub.baseUrl(), QStringLiteral("jeton")); }
    void writeKey() { QVERIFY(env().writeFile(runnerClient->keyPath(), "cle-runner")); }

    LauncherModel& make()
    {
        AssistantRig& rig = launcher.rig;
        // Comes first: it makes the assistant that the voice is given below.
        rig.make();
        voice = std::make_unique<Voice>(VoiceServices {
            capture, recognizer, system, out, engine, rig.defaults, rig.clock, std::nullopt });
        voice->setAssistant(rig.assistant.get());
        local = std::make_unique<OllamaModel>(rig.defaults, ollama.baseUrl());
        day = std::make_unique<DayModel>(rig.hub, calendar, rig.defaults, rig.clock);
        launcher.voice = voice.get();
        LauncherServices services = launcher.services(day.get());
        services.secrets = &rig.secrets;
        services.localModel = local.get();
        services.windows = &windows;
        services.calendar = withCalendar ? &calendar : nullptr;
        services.runner = runnerClient.get();
        services.claudeBase = claude.baseUrl();
        launcher.model = std::make_unique<LauncherModel>(services);
        // Closing is only counted, so a test can check that the launcher asked for it.
        launcher.model->close = [this] { ++launcher.closed; };
        return *launcher.model;
    }

    // Runs an action to its end.
    QString perform(const QString& name, const QMap<QString, QString>& arguments = {})
    {
        const TaskOutcome<QString> outcome
            = Tasks::run(model().executor().perform(name, arguments));
        // Stands for an action that ended without a value, which keeps it distinct from one that
        // returned an empty text.
        return outcome.value.value_or(QStringLiteral("(rien)"));
    }

    // A question to the remote model whose reply never comes, so that the chat stays asking.
    void holdQuestion()
    {
        // In place before the question is asked, so that its request cannot meet a server with no
        // reply ready.
        claude.always("POST", QStringLiteral("/v1/messages"), HttpServer::Reply::hold());
        model().chat().setProvider(Provider::claude);
        model().reset(LauncherMode::ask);
        model().setQuery(QStringLiteral("Aide-moi"));
        model().chat().ask(false);
        // Waits until the request has arrived; from then on the chat is held by the server, not
        // merely about to send.
        QVERIFY(claude.waitForRequests(1));
        QVERIFY(model().chat().asking());
    }

    // Lets the question still running end, so that nothing outlives the rig.
    void settle()
    {
        // A test may end before make(); there is then nothing to stop.
        if (!launcher.model)
            return;
        if (launcher.model->chat().answering())
            launcher.model->chat().stopAnswer();
        // Stopping may take a few turns of the event loop. After 5 seconds this only warns, and
        // the destruction goes on.
        if (!QTest::qWaitFor([this] { return !launcher.model->chat().answering(); }, 5000))
            qWarning("A question of the launcher did not end.");
    }

    // The remote model's replies: text pieces, or tool calls then text.
    void claudeSays(const QStringList& pieces)
    {
        // One call scripts one reply, sent as an event stream. An answer that uses tools needs
        // claudeCalls() first, then claudeSays() for the request that brings the results back.
        claude.enqueue("POST", QStringLiteral("/v1/messages"),
            HttpServer::Reply::lines(200, ClaudeStream::textReply(pieces), 0,
                HttpServer::Reply::Framing::Chunked, "text/event-stream"));
    }
    void claudeCalls(const QList<QPair<QString, QString>>& calls)
    {
        QList<QByteArray> lines = ClaudeStream::messageStart();
        int index = 0;
        for (const auto& [name, input] : calls) {
            // The index numbers the block and its id: two calls give toolu_0 and toolu_1, so
            // identical calls can still be told apart.
            lines += ClaudeStream::toolBlock(
                index, QStringLiteral("toolu_%1").arg(index), name, { input });
            ++index;
        }
        // This stop reason tells the client to run the tools and ask again, rather than take the
        // reply as finished.
        lines += ClaudeStream::stop(QStringLiteral("tool_use"));
        lines += ClaudeStream::messageStop();
        claude.enqueue("POST", QStringLiteral("/v1/messages"),
            HttpServer::Reply::lines(
                200, lines, 0, HttpServer::Reply::Framing::Chunked, "text/event-stream"));
    }
    // Ollama with its model, answering each chat request with the next scripted reply.
    void ollamaReady()
    {
        // The model list may be asked for more than once, so it is a standing reply, unlike the
        // queued chat replies.
        ollama.always("GET", QStringLiteral("/api/tags"),
            HttpServer::Reply::json(
                200, OllamaStream::tags({ QStringLiteral("llama3.2:latest") })));
    }
    void ollamaSays(const QStringList& pieces)
    {
        ollama.enqueue("POST", QStringLiteral("/api/chat"),
            HttpServer::Reply::lines(200, OllamaStream::text(pieces), 0));
    }
    int requestsTo(const HttpServer& server, const QString& path) const
    {
        int count = 0;
        // The whole path has to match; the method is not looked at.
        for (const HttpServer::Request& request : server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
    QStringList spoken() const { return system.saidTexts(); }
    QStringList texts() const
    {
        QStringList all;
        for (const Turn& turn : launcher.model->chat().turns())
            all.append(turn.text);
        return all;
    }
    // Asks a question as Return does.
    void ask(const QString& text)
    {
        // ask() takes no text of its own: it sends what the query holds, so the query is set
        // first.
        model().setQuery(text);
        model().chat().ask(false);
    }
    bool waitAnswered()
    {
        // Also true at once when no question is running, for instance after one that was refused,
        // so a test still has to check the turns or the error.
        return QTest::qWaitFor([this] { return !model().chat().asking(); }, 5000);
    }

    // request counts from 0 and must already have arrived: after a tool call, 0 is the question
    // and 1 the follow-up with the results.
    QJsonArray claudeMessages(int request) const
    {
        return claude.requests()
            .at(request)
            .json()
            .object()
            .value(QStringLiteral("messages"))
            .toArray();
    }
};
