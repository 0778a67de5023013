/*
 * Takes hub replies as JSON bytes, reads them into typed lists of messages, tickets and bugs, and
 * checks the French answers and buttons built from those lists. A reader gives an empty optional
 * for a body it can't read, so the tests check it before they dereference it. The reader test and
 * the answer test of a list share one fixture, so editing a fixture moves the expectations of
 * both. The last test skips the lists and starts from bare counts.
 */
#include "Family/WaitingAnswers.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// FAMILY_FIXTURES has to be a string literal, because it is joined to the "/" at compile time.
QByteArray fixture(const char* name)
{
    return TestFiles::contents(QStringLiteral(FAMILY_FIXTURES "/") + QLatin1String(name));
}

// Turns each single quote into a double one so that JSON can be written here without escapes. A
// text that holds an apostrophe therefore can't go through it.
QByteArray json(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

// Writes each button as "title → target" so that a whole row of buttons compares as plain texts.
// The target is the URL when there is one, otherwise the name of the app, as in "Ouvrir Nyra →
// nyra".
QStringList titles(const QList<FamilyButton>& buttons)
{
    QStringList out;
    for (const FamilyButton& button : buttons)
        out.append(button.title + u" → "_s
            + (button.url() ? button.url()->toString() : toString(button.app)));
    return out;
}

// Numbers the bugs from 1 and makes each third one critical: a count of 12 gives critical bugs 3,
// 6, 9 and 12. The first row is not critical, so an answer that kept the reply's order would start
// with Bug 1.
QByteArray bugsReply(int count)
{
    QByteArray rows;
    for (int i = 1; i <= count; ++i) {
        if (!rows.isEmpty())
            rows += ',';
        rows += "{\"id\":\"b" + QByteArray::number(i) + "\",\"attributes\":{\"title\":\"Bug "
            + QByteArray::number(i) + "\",\"gravity\":\"" + (i % 3 == 0 ? "critical" : "low")
            + "\"}}";
    }
    return "{\"data\":[" + rows + "]}";
}

} // namespace

class WaitingAnswersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsWaitingConversations()
    {
        const auto messages = waitingMessages(fixture("conversations.json"));
        QVERIFY(messages);
        // The preview is 79 letters, then an "e" with a combining accent: 81 UTF-16 units but 80
        // visible characters. A cut after 80 units would part the accent from its letter and fail
        // here.
        const QString cut = QString(79, u'a') + u"e\u0301"_s;
        const QList<WaitingMessage> expected {
            { u"c1"_s, u"Chloé Martin"_s, cut },
            { u"c3"_s, u"Contact"_s, QString() },
            { u"c 11"_s, u"Espace"_s, u"Bonjour"_s },
            { u"42"_s, u"Zoé"_s, QString() },
            { u"c13"_s, u"Non lus"_s, QString() },
        };
        QCOMPARE(*messages, expected);
    }

    void unreadableListsGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not json") << QByteArray("<html>");
        // Valid JSON is not enough: the list has to be an array under "data", so a bare array and
        // an object under "data" both fail.
        QTest::newRow("bare array") << json("[{'id':'c1'}]");
        QTest::newRow("data object") << json("{'data':{'id':'c1'}}");
    }

    void unreadableListsGiveNothing()
    {
        QFETCH(QByteArray, body);
        QVERIFY(!waitingMessages(body));
        QVERIFY(!openTickets(body));
        QVERIFY(!bugsToHandle(body));
        // An empty list is a readable reply. It gives an optional that holds an empty list, which
        // callers can tell from the empty optional of a bad body.
        QCOMPARE(waitingMessages(json("{'data':[]}")), QList<WaitingMessage>());
    }

    void answersWaitingMessages()
    {
        const FamilyAnswer none = messagesAnswer({});
        QCOMPARE(none.text, u"Aucun message n'attend ta réponse."_s);
        QCOMPARE(titles(none.buttons), QStringList { u"Ouvrir Nyra → nyra"_s });

        const FamilyAnswer answer = messagesAnswer(*waitingMessages(fixture("conversations.json")));
        // A message whose last text is empty is listed by its contact alone, without the « »
        // marks.
        QCOMPARE(answer.text,
            u"5 messages attendent ta réponse :\n- Chloé Martin : « "_s + QString(79, u'a')
                + u"e\u0301 »\n- Contact\n- Espace : « Bonjour »\n- Zoé\n- Non lus"_s);
        // The third message's id cannot form a reference: it loses its button, none moves up.
        QCOMPARE(titles(answer.buttons),
            (QStringList { u"Répondre à Chloé Martin → nyra://open?ref=vun:conversation/c1"_s,
                u"Répondre à Contact → nyra://open?ref=vun:conversation/c3"_s,
                u"Ouvrir Nyra → nyra"_s }));

        // Ten messages pass both limits. The heading still counts all ten, the text lists eight,
        // each after a line break (hence 8 breaks), and the buttons stop at three replies plus the
        // one that opens the app.
        QList<WaitingMessage> many;
        for (int i = 1; i <= 10; ++i)
            many.append({ u"m"_s + QString::number(i), u"P"_s + QString::number(i), QString() });
        const FamilyAnswer capped = messagesAnswer(many);
        QVERIFY(capped.text.startsWith(u"10 messages attendent ta réponse :\n- P1\n"_s));
        QCOMPARE(capped.text.count(u'\n'), 8);
        QVERIFY(capped.text.endsWith(u"- P8"_s));
        QCOMPARE(capped.buttons.size(), 4);
        QCOMPARE(capped.buttons.last().title, u"Ouvrir Nyra"_s);
        QCOMPARE(messagesAnswer({ many.first() }).text, u"1 message attend ta réponse :\n- P1"_s);
    }

    void readsOpenTicketsMostUrgentFirst()
    {
        const auto tickets = openTickets(fixture("tickets.json"));
        QVERIFY(tickets);
        QList<qint64> ids;
        for (const OrbelineTicket& ticket : *tickets)
            ids.append(ticket.id);
        // Urgency decides the order, not the id. "URGENT" in capitals still comes before "high",
        // and the ticket keeps the priority as the hub wrote it.
        QCOMPARE(ids, (QList<qint64> { 2, 4, 3, 8, 1 }));
        QVERIFY(tickets->at(0)
            == (OrbelineTicket { 2, std::nullopt, u"Serveur à l’arrêt"_s, u"URGENT"_s, u"Léa"_s }));
        QVERIFY(tickets->at(1)
            == (OrbelineTicket { 4, u"T-4"_s, u"Mot de passe"_s, u"high"_s, u"Lune"_s }));
        QCOMPARE(tickets->at(2).subject, u"Sans objet"_s);

        // A bad id drops its own ticket and leaves the others. The 20-digit number doesn't fit in
        // a qint64 and 7.5 is not an integer, so three of the five remain.
        const auto signedIds = openTickets(json("{'data':[{'id':'+7'},{'id':'-3'},{'id':' 5'},"
                                                "{'id':'99999999999999999999'},{'id':7.5}]}"));
        QList<qint64> read;
        for (const OrbelineTicket& ticket : *signedIds)
            read.append(ticket.id);
        // Texts are trimmed before they are read as integers.
        QCOMPARE(read, (QList<qint64> { 7, -3, 5 }));
    }

    void answersOpenTickets()
    {
        const FamilyAnswer answer = ticketsAnswer(*openTickets(fixture("tickets.json")));
        // Parts that are absent leave no separator behind: ticket 2 has no number and starts with
        // its subject, while T-1 has no priority and ends with its name.
        QCOMPARE(answer.text,
            u"5 tickets ouverts :\n- Serveur à l’arrêt · Léa · priorité URGENT\n"
            u"- #T-4 · Mot de passe · Lune · priorité high\n- Sans objet\n- En attente\n"
            u"- #T-1 · Imprimante · Nova"_s);
        // The reference uses the numeric id even when the title shows the hub's number: "Ticket
        // T-4" opens ticket/4. Without a number, the title falls back to "#" and the id.
        QCOMPARE(titles(answer.buttons),
            (QStringList { u"Ticket #2 → nyra://open?ref=vun:ticket/2"_s,
                u"Ticket T-4 → nyra://open?ref=vun:ticket/4"_s,
                u"Ticket #3 → nyra://open?ref=vun:ticket/3"_s, u"Ouvrir Nyra → nyra"_s }));

        const FamilyAnswer none = ticketsAnswer({});
        QCOMPARE(none.text, u"Aucun ticket ouvert."_s);
        QCOMPARE(none.buttons.size(), 1);

        QList<OrbelineTicket> many;
        // The fields left out of the braces take their defaults, so these tickets have a subject
        // and no priority. Eleven is over the limit of eight, which adds the note in brackets to
        // the heading.
        for (int i = 1; i <= 11; ++i)
            many.append({ i, std::nullopt, u"S"_s + QString::number(i) });
        const FamilyAnswer capped = ticketsAnswer(many);
        QVERIFY(capped.text.startsWith(u"11 tickets ouverts (les 8 plus urgents) :\n"_s));
        QCOMPARE(capped.text.count(u'\n'), 8);
        QCOMPARE(capped.buttons.size(), 4);
    }

    void readsBugsGravestFirst()
    {
        const auto bugs = bugsToHandle(fixture("bugs.json"));
        QVERIFY(bugs);
        // Gravities are matched with their case. "Critical" is not known as "critical", so b5
        // comes after the "high" bug, and its answer line shows the word untranslated.
        const QList<OpenBug> expected {
            { u"b2"_s, u"Perte de données"_s, u"critical"_s, QString() },
            { u"b8"_s, u"Lenteur"_s, u"high"_s, u"API"_s },
            { u"b5"_s, u"Majuscule"_s, u"Critical"_s, QString() },
            { u"b6"_s, u"(sans titre)"_s, u"medium"_s, QString() },
            { u"b1"_s, u"Crash au démarrage"_s, u"low"_s, u"Site"_s },
        };
        QCOMPARE(*bugs, expected);
    }

    void answersBugs()
    {
        const FamilyAnswer answer = bugsAnswer(*bugsToHandle(fixture("bugs.json")));
        QCOMPARE(answer.text,
            u"5 bugs à traiter :\n- Perte de données · gravité critique\n"
            u"- Lenteur · API · gravité haute\n- Majuscule · gravité Critical\n"
            u"- (sans titre) · gravité moyenne\n- Crash au démarrage · Site · gravité faible"_s);
        QCOMPARE(titles(answer.buttons), QStringList { u"Ouvrir Quennel → quennel"_s });
        QCOMPARE(bugsAnswer({}).text, u"Aucun bug à traiter."_s);

        // Bug 3 is the first critical one of the twelve, so it leads the answer even though two
        // rows come before it in the reply.
        const FamilyAnswer twelve = bugsAnswer(*bugsToHandle(bugsReply(12)));
        QVERIFY(twelve.text.startsWith(
            u"12 bugs à traiter (les 8 plus graves) :\n- Bug 3 · gravité critique\n"_s));
        QCOMPARE(twelve.text.count(u'\n'), 8);
        // Eight bugs fit exactly, so the heading must not speak of a selection.
        QVERIFY(bugsAnswer(*bugsToHandle(bugsReply(8))).text.startsWith(u"8 bugs à traiter :\n"_s));
    }

    void summarisesWhatWaits_data()
    {
        QTest::addColumn<std::optional<qint64>>("messages");
        QTest::addColumn<std::optional<qint64>>("tickets");
        QTest::addColumn<std::optional<qint64>>("bugs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");
        const std::optional<qint64> none;
        // An absent count takes no part in the text or the buttons, and "1 bug" is in the
        // singular.
        QTest::newRow("messages and a bug")
            << std::optional<qint64>(2) << none << std::optional<qint64>(1)
            << u"En attente : 2 messages · 1 bug à traiter"_s
            << QStringList { u"2 messages → nyra"_s, u"1 bug à traiter → quennel"_s };
        QTest::newRow("all three")
            << std::optional<qint64>(1) << std::optional<qint64>(3) << std::optional<qint64>(4)
            << u"En attente : 1 message · 3 tickets · 4 bugs à traiter"_s
            << QStringList { u"1 message → nyra"_s, u"3 tickets → nyra"_s,
                   u"4 bugs à traiter → quennel"_s };
        // In these rows an empty text means that no summary at all is expected: zero counts the
        // same as absent.
        QTest::newRow("zeros and absent") << std::optional<qint64>(0) << std::optional<qint64>(0)
                                          << none << QString() << QStringList();
        // A negative count is treated like zero, so "-2 messages" can't appear.
        QTest::newRow("negative") << std::optional<qint64>(-2) << none << none << QString()
                                  << QStringList();
    }

    void summarisesWhatWaits()
    {
        QFETCH(std::optional<qint64>, messages);
        QFETCH(std::optional<qint64>, tickets);
        QFETCH(std::optional<qint64>, bugs);
        QFETCH(QString, text);
        QFETCH(QStringList, buttons);
        const auto summary = waitingSummary(messages, tickets, bugs);
        // Returning here keeps the lines below from dereferencing an empty optional.
        if (text.isEmpty()) {
            QVERIFY(!summary);
            return;
        }
        QVERIFY(summary);
        QCOMPARE(summary->text, text);
        QCOMPARE(titles(summary->buttons), buttons);
    }
};

TAVIO_TEST(WaitingAnswersTest)
#include "WaitingAnswersTest.moc"
