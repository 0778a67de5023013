/*
 * Builds a client card from four hub replies (company, persons, missions and documents) and checks
 * what each contributes. The company reply decides whether there is a card at all. The other three
 * may be absent or unreadable, which only empties their lists. Fixtures cover the full card, and
 * short inline JSON covers the refusals.
 */
#include "Hub/ClientCard.h"
#include "RecordsJson.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class ClientCardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesTheWholeCard()
    {
        // The first three replies are passed as parsed objects, but the documents as raw bytes,
        // which parse() decodes itself.
        const auto card = ClientCard::parse(
            QJsonDocument::fromJson(recordFixture(u"company.json"_s)).object(),
            QJsonDocument::fromJson(recordFixture(u"persons.json"_s)).object(),
            QJsonDocument::fromJson(recordFixture(u"missions.json"_s)).object(),
            recordFixture(u"documents.json"_s));
        QVERIFY(card);

        ClientCard expected;
        expected.id = 314; // given as a text of digits
        expected.name = u"Atelier Brun"_s;
        expected.industry = u"Menuiserie"_s;
        expected.website = u"brun.fr"_s;
        expected.email = u"contact@brun.fr"_s;
        expected.contacts = {
            { 1, u"Léa Brun"_s, u"Gérante"_s, u"lea@brun.fr"_s, std::nullopt },
            // A blank mobile falls back to the work phone; no name gives "Contact".
            { 2, u"Contact"_s, std::nullopt, std::nullopt, u"01 02 03 04 05"_s },
            { 4, u"Marc"_s, std::nullopt, std::nullopt, u"06 11 22 33 44"_s },
        };
        // Finished missions (4, "4", 5.0, 7, any case of completed, archived, cancelled) are out.
        expected.projects = {
            { 10, u"Site vitrine"_s, u"in_progress"_s },
            { 15, u"Refonte"_s, u"en_cours"_s },
            { 16, u"Sans statut"_s, QString() },
            { 21, u"Deux"_s, u"2"_s },
        };
        // The amounts contain a narrow no-break space between thousands and a no-break space
        // before "€", written as escapes because they look like plain spaces. A quote without a
        // number of its own shows its id, as q2 does.
        expected.quotes = {
            { u"q1"_s, u"DEV-2026-001"_s, u"Envoyé"_s, u"1\u202F200,00\u00A0€ HT"_s },
            // A null total reads as 0; an unknown status stays as the hub wrote it.
            { u"q2"_s, u"q2"_s, u"Signed"_s, u"0,00\u00A0€ HT"_s },
            { u"q6"_s, u"q6"_s, u"Refusé"_s, std::nullopt },
        };
        // The parts are compared before the whole card so that a failure names the part. Each size
        // check also protects the loop after it, since a failed QCOMPARE leaves the test before an
        // index could run past the end.
        QCOMPARE(card->id, expected.id);
        QCOMPARE(card->contacts.size(), expected.contacts.size());
        for (qsizetype i = 0; i < expected.contacts.size(); ++i)
            QVERIFY2(card->contacts[i] == expected.contacts[i], qPrintable(card->contacts[i].name));
        QCOMPARE(card->projects.size(), expected.projects.size());
        for (qsizetype i = 0; i < expected.projects.size(); ++i)
            QCOMPARE(card->projects[i].status, expected.projects[i].status);
        // The sizes of the quote lists are not compared beforehand, so the loop stops at the
        // shorter one. The comparison of whole cards below catches a difference in length.
        for (qsizetype i = 0; i < std::min(card->quotes.size(), expected.quotes.size()); ++i)
            QCOMPARE(card->quotes[i].total, expected.quotes[i].total);
        QVERIFY(*card == expected);
        // The card's phone is the first one found among its contacts: Léa has none, so the second
        // contact's is used.
        QCOMPARE(card->phone(), std::optional(u"01 02 03 04 05"_s));
    }

    void companyReplies_data()
    {
        QTest::addColumn<QByteArray>("company");
        QTest::addColumn<bool>("card");

        // Only the boolean false refuses the company. A "found" of 0 is not a boolean and is
        // ignored, so the company beside it still gives a card.
        QTest::newRow("found false") << js("{'found': false, 'company': {'id': 1, 'name': 'A'}}") << false;
        QTest::newRow("found true") << js("{'found': true, 'company': {'id': 1, 'name': 'A'}}") << true;
        QTest::newRow("found not a boolean") << js("{'found': 0, 'company': {'id': 1, 'name': 'A'}}") << true;
        QTest::newRow("no company") << js("{'found': true}") << false;
        QTest::newRow("company not an object") << js("{'company': [1]}") << false;
        QTest::newRow("no name") << js("{'company': {'id': 1}}") << false;
        QTest::newRow("blank name") << js("{'company': {'id': 1, 'name': ' '}}") << false;
        QTest::newRow("no id") << js("{'company': {'name': 'A'}}") << false;
        // An id may be a text, but of digits alone: it is not trimmed first.
        QTest::newRow("id with a space") << js("{'company': {'id': ' 1', 'name': 'A'}}") << false;
    }

    void companyReplies()
    {
        QFETCH(QByteArray, company);
        QFETCH(bool, card);
        // Without the three other replies, the result depends on the company alone.
        QCOMPARE(ClientCard::parse(QJsonDocument::fromJson(company).object(), std::nullopt,
                     std::nullopt, std::nullopt).has_value(),
            card);
    }

    void listsThatAreNotListsGiveNothing()
    {
        const QJsonObject company = jsObject("{'company': {'id': 1, 'name': 'A'}}");
        // One element that is not an object empties the whole list.
        const auto card = ClientCard::parse(company,
            jsObject("{'persons': [{'id': 1, 'first_name': 'A'}, 3]}"),
            jsObject("{'missions': {'id': 2, 'title': 'B'}}"), QByteArray("not json"));
        // A card with empty lists is still a card. Here the missions are an object instead of a
        // list and the documents are not JSON, yet the company's data stands.
        QVERIFY(card);
        QVERIFY(card->contacts.isEmpty());
        QVERIFY(card->projects.isEmpty());
        QVERIFY(card->quotes.isEmpty());
        QCOMPARE(card->phone(), std::nullopt);
        QCOMPARE(card->industry, std::nullopt);
    }

    void quoteStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");

        // Known statuses are matched with their exact case, and "declined" and "rejected" share
        // one label. Anything else comes back unchanged, so "Sent" stays "Sent" instead of
        // becoming "Envoyé".
        QTest::newRow("draft") << u"draft"_s << u"Brouillon"_s;
        QTest::newRow("sent") << u"sent"_s << u"Envoyé"_s;
        QTest::newRow("viewed") << u"viewed"_s << u"Vu"_s;
        QTest::newRow("signed") << u"signed"_s << u"Signé"_s;
        QTest::newRow("accepted") << u"accepted"_s << u"Accepté"_s;
        QTest::newRow("declined") << u"declined"_s << u"Refusé"_s;
        QTest::newRow("rejected") << u"rejected"_s << u"Refusé"_s;
        QTest::newRow("expired") << u"expired"_s << u"Expiré"_s;
        QTest::newRow("cancelled") << u"cancelled"_s << u"Annulé"_s;
        QTest::newRow("capital letter") << u"Sent"_s << u"Sent"_s;
        QTest::newRow("unknown") << u"paid"_s << u"paid"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void quoteStatus()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QCOMPARE(ClientCard::quoteStatus(status), label);
    }
};

TAVIO_TEST(ClientCardTest)
#include "ClientCardTest.moc"
