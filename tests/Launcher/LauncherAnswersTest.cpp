/*
 * Checks the answers given in the launcher's chat: facts read from the calendar, the hub, the
 * runner or the inbox, the quick answers offered in the search, and the commands on a saved or
 * copied conversation. Replies are set on the fake servers, rig.ask() puts the question, and
 * rig.waitAnswered() has to succeed before the last turn is read. The request counts matter as
 * much as the texts, as they show which source was asked and that the factual questions reach no
 * language model. The last test leaves the chat and opens a link from the search.
 */
#include "ChatRig.h"

#include "Hub/HubPaths.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;

namespace {

// The slash is added here because HubPaths gives paths without one, while the fake servers match
// on the full request path.
const QString homePath = u"/"_s + HubPaths::api(HubPaths::work(u"home"_s));
const QString ticketsPath = u"/"_s + HubPaths::api(HubPaths::tickets());
const QString runsPath = u"/api/v1/runs"_s;

// The note a saved conversation gives.
const QString savedNote = u"# Mon plan\n\n"
                          "**Moi :** # Mon plan\n"
                          "détails\n\n"
                          "Voici.\n\n"
                          "**Moi :** Merci\n\n"
                          "De rien.\n"_s;

} // namespace

class LauncherAnswersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void agenda_data()
    {
        QTest::addColumn<QString>("calendar"); // "full", "denied" or none
        QTest::addColumn<bool>("hub");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer"); // how it begins
        QTest::addColumn<int>("hubCalls");
        // How an answer begins when the source can't tell. It must differ from the answer for an
        // empty day, which is a known fact.
        const QString unknown = u"Je ne sais pas"_s;
        // The hub is connected but gets no request: a calendar that can be read is enough.
        QTest::newRow("calendar, today")
            << u"full"_s << true << u"mon planning"_s << u"1 rendez-vous aujourd’hui"_s << 0;
        // The one event is today, so tomorrow is empty. That is already an answer, and it must not
        // send the question on to the hub.
        QTest::newRow("calendar, tomorrow") << u"full"_s << true << u"Des réunions demain ?"_s
                                            << u"Rien à ton agenda demain."_s << 0;
        // A refused calendar falls back on the hub's digest, at the cost of one request.
        QTest::newRow("refused calendar, hub today")
            << u"denied"_s << true << u"mon planning"_s << u"1 rendez-vous aujourd’hui"_s << 1;
        // The hub is read once, but its digest covers today, so an absence of events for tomorrow
        // must not be told as a free day.
        QTest::newRow("hub only, tomorrow not in the digest")
            << QString() << true << u"Des réunions demain ?"_s << unknown << 1;
        QTest::newRow("neither") << u"denied"_s << false << u"mon planning"_s << unknown << 0;
    }
    void agenda()
    {
        QFETCH(QString, calendar);
        QFETCH(bool, hub);
        QFETCH(QString, question);
        QFETCH(QString, answer);
        ChatRig rig;
        // An empty name means no calendar at all, which is a different case from one that refuses
        // access. It has to be settled before make().
        rig.withCalendar = !calendar.isEmpty();
        rig.calendar.setAccess(calendar == u"full"_s ? CalendarSource::Access::fullAccess
                                                     : CalendarSource::Access::denied);
        // Midnight UTC of the rig's day, from which the event at 9:00 and the expected start of
        // the query are both counted.
        const QDateTime today(QDate(2025, 6, 2), QTime(0, 0), QTimeZone::utc());
        rig.calendar.setEvents({ CalendarSource::Event {
            u"Dentiste"_s, today.addSecs(9 * 3600), today.addSecs(10 * 3600) } });
        if (hub)
            rig.connectHub();
        // Set up even when the hub isn't connected, so a request made by mistake would show in the
        // count.
        rig.hub.always("GET", homePath, Reply::json(200, ChatFixtures::home));
        LauncherModel& model = rig.make();
        rig.ask(question);
        QVERIFY(rig.waitAnswered());
        const Turn& reply = model.chat().turns().last();
        QVERIFY2(reply.text.startsWith(answer), qPrintable(reply.text));
        // The source is named even when the answer is that it doesn't know.
        QCOMPARE(reply.source, std::optional(u"Agenda"_s));
        QTEST(rig.hub.requestCount(), "hubCalls");
        // Only the digest's events of the asked day are told.
        QVERIFY(!reply.text.contains(u"Comité"_s));
        if (calendar == u"full"_s) {
            // "mon planning" must ask the calendar from 2 June at 0:00, and "Des réunions demain
            // ?" from one day later, 3 June at 0:00.
            const int days = question.contains(u"demain"_s) ? 1 : 0;
            QCOMPARE(rig.calendar.asked.size(), 1);
            QCOMPARE(rig.calendar.asked.first().first.toUTC(), today.addDays(days));
        } else {
            // Without granted access the calendar must not be queried, even though the fake one
            // holds an event.
            QVERIFY(rig.calendar.asked.isEmpty());
        }
        QVERIFY(!model.chat().asking());
        QCOMPARE(rig.claude.requestCount() + rig.ollama.requestCount(), 0);
    }

    void onlyTheNamedSourceIsAsked()
    {
        ChatRig rig;
        rig.connectHub();
        // Whatever reaches the hub gets an error. The inbox question at the end must still make
        // both of its reads, so a failed first one does not cancel the second.
        rig.hub.setDefaultReply(Reply::fixed(500));
        rig.runner.always("GET", runsPath, Reply::json(200, ChatFixtures::runs));
        LauncherModel& model = rig.make();

        // The runner without its key file: no request, the runs unknown.
        rig.ask(u"Combien de runs aujourd'hui ?"_s);
        QVERIFY(rig.waitAnswered());
        QVERIFY(model.chat().turns().last().text.startsWith(u"Je ne sais pas"_s));
        QCOMPARE(rig.runner.requestCount(), 0);
        // With it, one request for the day's runs, counted from an empty reply.
        rig.writeKey();
        // The key file was written after the model was made, so it has to be looked for at each
        // question and not just once at the start.
        rig.ask(u"Combien de runs aujourd'hui ?"_s);
        QVERIFY(rig.waitAnswered());
        // An empty list from the runner is a known count of zero, unlike the missing key above.
        QVERIFY(!model.chat().turns().last().text.startsWith(u"Je ne sais pas"_s));
        QCOMPARE(rig.runner.requestCount(), 1);
        QCOMPARE(rig.runner.lastRequest().queryValue(u"limit"_s), u"100"_s);
        // Midnight of the rig's day, so runs of the day before are left out by the request itself.
        QCOMPARE(rig.runner.lastRequest().queryValue(u"since"_s), u"2025-06-02T00:00:00Z"_s);
        QCOMPARE(rig.hub.requestCount(), 0);

        // The servers, not followed here: unknown, whatever the inbox holds; nothing asked.
        rig.ask(u"le VPS ?"_s);
        QVERIFY(rig.waitAnswered());
        QVERIFY(model.chat().turns().last().text.startsWith(u"Je ne sais pas"_s));
        QCOMPARE(model.chat().turns().last().source, std::optional(u"surveillance des serveurs"_s));

        // The inbox's messages: the hub's two reads, one after the other.
        rig.ask(u"Des messages WhatsApp ?"_s);
        QVERIFY(rig.waitAnswered());
        // Counts add up through the test: the hub had none so far and gets two now, while the
        // runner stays at the one request made earlier.
        QCOMPARE(rig.hub.requestCount(), 2);
        QCOMPARE(rig.runner.requestCount(), 1);
        QCOMPARE(rig.claude.requestCount() + rig.ollama.requestCount(), 0);
    }

    void inboxFactsWithoutTheHub()
    {
        ChatRig rig;
        LauncherModel& model = rig.make();
        Assistant& assistant = *rig.launcher.rig.assistant;
        TavioNotification call = note(u"nyra-call-1"_s, Level::dot, u"Camille Roux"_s, u"Nyra"_s);
        // The tag tells what kind of event a message is about. It is what lets the answer find
        // this call among the other messages.
        call.tags = QStringList { u"ev:call.missed"_s };
        call.ref = VunRef::make(VunRef::Kind::call, u"41"_s);
        TavioNotification alert = note(u"ops-1"_s, Level::dot, u"VPS saturé"_s, u"ops"_s);
        alert.tags = QStringList { u"ev:vps.alert"_s };
        // Both messages are put in the inbox before the first question, so each answer has to
        // choose between them.
        assistant.receive(call);
        assistant.receive(alert);

        // Today's missed calls come from the inbox, hub or not.
        rig.ask(u"Des appels manqués ?"_s);
        QVERIFY(rig.waitAnswered());
        QCOMPARE(model.chat().turns().last().source,
            std::optional(u"Nyra · messages, tickets, appels"_s));
        QVERIFY2(model.chat().turns().last().text.contains(u"Camille Roux"_s),
            qPrintable(model.chat().turns().last().text));
        // The hub was not connected in this test, and the answer must not depend on it.
        QCOMPARE(rig.hub.requestCount(), 0);

        // The servers are not followed here: unknown, though the inbox holds an alert.
        rig.ask(u"le VPS ?"_s);
        QVERIFY(rig.waitAnswered());
        QVERIFY(model.chat().turns().last().text.startsWith(u"Je ne sais pas"_s));
        // Passing on the alert would look like an answer about the servers' present state, which
        // nothing here is following.
        QVERIFY(!model.chat().turns().last().text.contains(u"VPS saturé"_s));
    }

    void aNewConversationDropsTheGathering()
    {
        ChatRig rig;
        rig.connectHub();
        // The delay of 300 ms leaves time to start a new conversation while the hub's reply is
        // still on its way.
        rig.hub.enqueue("GET", homePath, Reply::json(200, ChatFixtures::home).delayed(300));
        LauncherModel& model = rig.make();
        rig.ask(u"mon planning"_s);
        QVERIFY(model.chat().asking());
        // The question and its still empty answer are both there as soon as the question is put.
        QCOMPARE(model.chat().turns().size(), 2);
        // Waits until the hub has the request, so the reply really is pending when the
        // conversation is dropped.
        QVERIFY(rig.hub.waitForRequests(1));
        model.chat().newConversation();
        QVERIFY(!model.chat().asking());
        // Twice the reply's delay: by then it has come in, and a handler that still wrote to the
        // chat would have added its text.
        QTest::qWait(600);
        QVERIFY(model.chat().turns().isEmpty());
        QVERIFY(!model.chat().asking());
    }

    void quickAnswers()
    {
        ChatRig rig;
        rig.connectHub();
        LauncherModel& model = rig.make();
        const QList<LauncherItem> reads = model.search().familyReads();
        QStringList titles;
        for (const LauncherItem& item : reads)
            titles.append(item.title);
        QCOMPARE(titles,
            QStringList({ u"Tâches du jour"_s, u"Mes messages en attente"_s, u"Tickets ouverts"_s,
                u"Bugs à traiter"_s, u"Devis à relancer"_s, u"Factures en retard"_s,
                u"Coût IA du mois"_s }));
        // Position 5 is "Factures en retard"; its subtitle holds the words it can be searched by.
        QVERIFY(reads.at(5).kind == LauncherItem::Kind::action);
        QCOMPARE(reads.at(5).subtitle, u"factures retard impayés garno chiffres"_s);

        // "Tâches du jour" without an export: the builder's answer fills the turn.
        reads.first().run();
        // A quick answer run from the search moves to the ask mode, with the row's title standing
        // as the question.
        QVERIFY(model.mode() == LauncherMode::ask);
        QVERIFY(rig.waitAnswered());
        QCOMPARE(model.chat().turns().size(), 2);
        QCOMPARE(model.chat().turns().first().text, u"Tâches du jour"_s);
        QVERIFY(!model.chat().turns().last().text.isEmpty());
        // The turn also records what was read to build the answer.
        QCOMPARE(model.chat().turns().last().actions, QStringList { u"↳ lu : tâches du jour"_s });

        // While an answer is pending, another is ignored.
        rig.hub.enqueue(
            "GET", ticketsPath, Reply::json(200, QByteArray(R"({"data": []})")).delayed(300));
        model.chat().quickAnswer(u"Tickets ouverts"_s, u"tickets_ouverts"_s);
        QVERIFY(model.chat().asking());
        model.chat().quickAnswer(u"Factures en retard"_s, u"factures_en_retard"_s);
        // Two turns from the first quick answer and two from "Tickets ouverts". Had the one about
        // invoices been accepted, there would be six.
        QCOMPARE(model.chat().turns().size(), 4);
        QVERIFY(model.chat().turns().last().text.isEmpty());
        // A reset before the result: the late result touches nothing.
        model.reset(LauncherMode::search);
        QVERIFY(rig.hub.waitForRequests(1));
        // Longer than the 300 ms delay, so the late result has had its chance to write into the
        // conversation that the reset cleared.
        QTest::qWait(600);
        QVERIFY(model.chat().turns().isEmpty());
        QVERIFY(!model.chat().asking());
    }

    void conversationCommands()
    {
        ChatRig rig;
        const QString folder = rig.env().path(u"notes"_s);
        rig.launcher.rig.defaults.set(u"notes.folder"_s, folder);
        LauncherModel& model = rig.make();
        model.chat().setProvider(Provider::claude);
        // With no turns there is nothing to save, and not even the notes folder may be created.
        model.chat().saveConversationAsNote();
        QVERIFY(!QDir(folder).exists());

        rig.claudeSays({ u"Voici."_s });
        // A question of two lines that starts with a heading mark. The note takes its title from
        // the first line without doubling the mark, giving "# Mon plan" and not "# # Mon plan",
        // and keeps both lines in the conversation.
        rig.ask(u"# Mon plan\ndétails"_s);
        QVERIFY(rig.waitAnswered());
        rig.claudeSays({ u"De rien."_s });
        rig.ask(u"Merci"_s);
        QVERIFY(rig.waitAnswered());
        model.chat().saveConversationAsNote();
        const QStringList notes = QDir(folder).entryList(QDir::Files);
        QCOMPARE(notes.size(), 1);
        QFile note(folder + u'/' + notes.first());
        QVERIFY(note.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(note.readAll()), savedNote);
        // A count of one also shows that the earlier attempt to save an empty conversation left
        // the panel open.
        QCOMPARE(rig.launcher.closed, 1);

        // Copy skips an empty answer: the one still streaming.
        rig.claude.enqueue("POST", u"/v1/messages"_s, Reply::hold());
        rig.ask(u"Encore ?"_s);
        // Two requests came from the questions above and this is the third. It is held without a
        // reply, so the last turn is still empty when the answer is copied.
        QVERIFY(rig.claude.waitForRequests(3));
        model.chat().copyAnswer();
        // The copy goes back to the last answer that has text, not to the one that is pending.
        QCOMPARE(rig.launcher.pasteboard.text(), std::optional(u"De rien."_s));

        // A button whose app is missing says so; the panel stays.
        model.chat().open(FamilyButton { u"Ouvrir Garno"_s, VunApp::garno });
        // The message is checked through the chat because no turn is added for it.
        QCOMPARE(model.chat().askError(),
            std::optional(u"Garno n'est pas installé sur cet ordinateur."_s));
        QCOMPARE(rig.launcher.closed, 1);
        // Installing the app between two presses of the same button shows that its presence is
        // looked up at each press.
        rig.workspace().install(u"fr.vun.garno"_s);
        model.chat().open(FamilyButton { u"Ouvrir Garno"_s, VunApp::garno });
        QCOMPARE(rig.launcher.closed, 2);

        // The held request is still open here, so a new conversation must end the pending answer
        // as well as empty the turns.
        model.chat().newConversation();
        QVERIFY(model.chat().turns().isEmpty());
        QVERIFY(!model.chat().answering());
    }

    void openFirstMatch()
    {
        ChatRig rig;
        QVERIFY(
            rig.env().writeFile(rig.env().data() + u"/Tavio/links.json"_s, ChatFixtures::twoLinks));
        // The links file is written before the model is made, so that its store finds it there.
        LauncherModel& model = rig.make();
        model.reset(LauncherMode::search);
        model.setQuery(u"zzzz"_s);
        // The return value tells whether a match was opened. Without one the call does nothing,
        // and the caller may go on to something else.
        QVERIFY(!model.search().openFirstMatch());
        model.setQuery(u"wiki"_s);
        QVERIFY(model.search().openFirstMatch());
        QCOMPARE(rig.workspace().opened().last().url, QUrl(u"https://wiki.vun.fr/"_s));
    }
};

TAVIO_TEST(LauncherAnswersTest)
#include "LauncherAnswersTest.moc"
