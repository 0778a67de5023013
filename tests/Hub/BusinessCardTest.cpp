/*
 * Checks a business card in its three forms: the vCard text it exports, the JSON it is stored as,
 * and the card completed from a hub person and company. Fields are reached either as members or
 * through the Field enum, and a set of hidden fields decides what is shown. The data-driven tests
 * carry whole cards as columns, so each row states the full expected card or text. Comparisons are
 * exact, down to line ends and spaces.
 */
#include "Hub/BusinessCard.h"
#include "RecordsJson.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Field = BusinessCard::Field;

// Lets a card travel in a QVariant, which addColumn and QFETCH rely on. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(BusinessCard)

namespace {

// A card with one field set.
BusinessCard with(QString BusinessCard::*field, const QString& value)
{
    // A member pointer reaches firstName and lastName too, which allBusinessCardFields() does not
    // list. The value is stored as given, untrimmed.
    BusinessCard card;
    card.*field = value;
    return card;
}

} // namespace

class BusinessCardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void vcard_data()
    {
        QTest::addColumn<BusinessCard>("card");
        QTest::addColumn<QString>("vcard");

        // N has five parts separated by ";" with the last name first, hence "Brun;Léa;;;", while
        // FN reads in natural order.
        BusinessCard named;
        named.firstName = u"Léa"_s;
        named.lastName = u"Brun"_s;
        QTest::newRow("names only")
            << named
            << u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Brun;Léa;;;\r\nFN:Léa Brun\r\nEND:VCARD\r\n"_s;

        // N and FN are written even when they are empty, because vCard 3.0 requires both. The
        // other lines appear only with a value.
        QTest::newRow("empty") << BusinessCard()
                               << u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:\r\nEND:VCARD\r\n"_s;

        // Names keep their leading space, unlike the other fields, which are trimmed. With no last
        // name, no space is added after the first one in FN.
        BusinessCard untrimmed;
        untrimmed.firstName = u" Léa"_s;
        untrimmed.hidden = { Field::title };
        QTest::newRow("names as stored")
            << untrimmed
            << u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:; Léa;;;\r\nFN: Léa\r\nEND:VCARD\r\n"_s;

        BusinessCard full;
        full.firstName = u"Léa"_s;
        full.lastName = u"Brun, fille"_s;
        full.title = u"Gérante"_s;
        full.company = u" Brun; Fils, et Cie "_s;
        full.phone = u"06 11 22 33 44"_s;
        full.email = u"lea@brun.fr"_s;
        full.website = u"brun.fr"_s;
        full.address = u"1 rue A\r\n75001 Paris\nFrance\rCedex"_s;
        QTest::newRow("every field, ORG before TITLE")
            << full
            << u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Brun\\, fille;Léa;;;\r\nFN:Léa Brun\\, fille\r\n"
               "ORG:Brun\\; Fils\\, et Cie\r\nTITLE:Gérante\r\nTEL;TYPE=WORK,VOICE:06 11 22 33 "
               "44\r\n"
               "EMAIL;TYPE=WORK:lea@brun.fr\r\nURL:https://brun.fr\r\n"
               "ADR;TYPE=WORK:;;1 rue A\\n75001 Paris\\nFrance\rCedex;;;;\r\nEND:VCARD\r\n"_s;

        // Starts from the full card so that each missing line has one cause: the title is blank
        // once trimmed, and phone and address are hidden though they still hold text.
        BusinessCard hidden = full;
        hidden.firstName.clear();
        hidden.lastName = u"Brun"_s;
        hidden.title = u"   "_s;
        hidden.website = u"http://brun.fr/contact"_s;
        hidden.hidden = { Field::phone, Field::address };
        QTest::newRow("hidden and blank fields left out, scheme kept")
            << hidden
            << u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Brun;;;;\r\nFN:Brun\r\n"
               "ORG:Brun\\; Fils\\, et Cie\r\nEMAIL;TYPE=WORK:lea@brun.fr\r\n"
               "URL:http://brun.fr/contact\r\nEND:VCARD\r\n"_s;

        BusinessCard escapes;
        // Escaping ";" first would add a backslash that the doubling step then doubles too, giving
        // four backslashes and a bare ";" instead of three and an escaped one.
        escapes.company = u"a\\;b"_s; // the backslash is doubled before the ";" gets its own
        // CRLF counts as one break and the LF after it as another, so two escaped breaks come out
        // and no CR is left.
        escapes.title = u"x\r\n\ny"_s;
        QTest::newRow("escaping order")
            << escapes
            << u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:\r\nORG:a\\\\\\;b\r\nTITLE:x\\n\\ny\r\n"
               "END:VCARD\r\n"_s;
    }

    void vcard()
    {
        QFETCH(BusinessCard, card);
        QFETCH(QString, vcard);
        QCOMPARE(card.vcard(), vcard);
    }

    void fieldsAndNames()
    {
        QStringList raw, labels;
        for (Field field : allBusinessCardFields()) {
            raw.append(toString(field));
            labels.append(label(field));
        }
        // The order matters beyond display: jsonForm expects hidden fields written in it, phone
        // before address, although its set names them the other way round.
        QCOMPARE(raw,
            QStringList(
                { u"title"_s, u"company"_s, u"phone"_s, u"email"_s, u"website"_s, u"address"_s }));
        QCOMPARE(labels,
            QStringList({ u"Fonction"_s, u"Entreprise"_s, u"Téléphone"_s, u"E-mail"_s, u"Site"_s,
                u"Adresse"_s }));
        // Raw names match only with their exact case.
        QVERIFY(!fromString<Field>(u"Title"_s));

        BusinessCard card;
        // The index operator gives access to the member itself, so writing through it equals
        // setting website directly.
        card[Field::website] = u"vun.fr"_s;
        BusinessCard expected;
        expected.website = u"vun.fr"_s;
        QVERIFY(card == expected);
        // For each field, a filled value is shown until the field joins the hidden set, and then
        // nothing is.
        for (Field field : allBusinessCardFields()) {
            BusinessCard one;
            one[field] = toString(field);
            QCOMPARE(one.shown(field), std::optional(toString(field)));
            one.hidden.insert(field);
            QCOMPARE(one.shown(field), std::nullopt);
        }
        // A single name comes out without a stray space before or after it.
        QCOMPARE(with(&BusinessCard::firstName, u"Léa"_s).fullName(), u"Léa"_s);
        QCOMPARE(with(&BusinessCard::lastName, u"Brun"_s).fullName(), u"Brun"_s);
        QCOMPARE(
            with(&BusinessCard::phone, u" \n06\t"_s).shown(Field::phone), std::optional(u"06"_s));
    }

    void filled_data()
    {
        QTest::addColumn<BusinessCard>("card");
        QTest::addColumn<QByteArray>("person");
        QTest::addColumn<QByteArray>("company"); // empty: none
        QTest::addColumn<BusinessCard>("expected");

        // Both choices are filled in here, so the row proves the priority: position wins over
        // title, and the mobile over the work phone.
        const QByteArray person = js(
            "{'first_name': ' Léa ', 'last_name': 'Brun', 'position': 'Gérante', 'title': 'Mme',"
            " 'email': 'lea@brun.fr', 'phone_mobile': '06 11', 'phone_work': '01 99'}");
        const QByteArray company = js("{'name': 'Atelier Brun', 'website': 'brun.fr'}");
        // The braces follow the order in which the members are declared, so a member added in the
        // middle would shift these values.
        BusinessCard all { u"Léa"_s, u"Brun"_s, u"Gérante"_s, u"Atelier Brun"_s, u"06 11"_s,
            u"lea@brun.fr"_s, u"brun.fr"_s, QString(), {} };
        QTest::newRow("empty card, everything") << BusinessCard() << person << company << all;

        BusinessCard kept = with(&BusinessCard::title, u"Associée"_s);
        kept.company = u" "_s;
        kept.address = u"Ici"_s;
        // Hiding a field does not stop it from being filled: the email is set from the person and
        // stays hidden.
        kept.hidden = { Field::email };
        BusinessCard keptFilled = all;
        keptFilled.title = u"Associée"_s;
        keptFilled.company = u" "_s; // spaces are not empty
        keptFilled.address = u"Ici"_s;
        keptFilled.hidden = { Field::email };
        QTest::newRow("set fields kept") << kept << person << company << keptFilled;

        // A position of one space counts as blank and gives way to the title. The work phone is
        // used because there is no mobile.
        BusinessCard fallbacks = with(&BusinessCard::firstName, u"Léa"_s);
        fallbacks.lastName = u"Brun"_s;
        fallbacks.title = u"Mme"_s;
        fallbacks.phone = u"01 99"_s;
        QTest::newRow("title and work phone when the first is blank")
            << with(&BusinessCard::firstName, u"Léa"_s)
            << js("{'last_name': 'Brun', 'position': ' ', 'title': 'Mme', 'phone_work': '01 99'}")
            << QByteArray() << fallbacks;

        // A number for the email and a null first name are treated as absent, so neither ends up
        // on the card.
        QTest::newRow("no company: company and site untouched")
            << with(&BusinessCard::website, u"x.fr"_s) << js("{'email': 12, 'first_name': null}")
            << QByteArray() << with(&BusinessCard::website, u"x.fr"_s);
    }

    void filled()
    {
        QFETCH(BusinessCard, card);
        QFETCH(QByteArray, person);
        QFETCH(QByteArray, company);
        QFETCH(BusinessCard, expected);
        const BusinessCard before = card;
        // An empty column has to become "no company" rather than an empty object, since those are
        // different arguments to filled().
        const std::optional<QJsonObject> hub = company.isEmpty()
            ? std::nullopt
            : std::optional(QJsonDocument::fromJson(company).object());
        const BusinessCard result = card.filled(QJsonDocument::fromJson(person).object(), hub);
        // The vCards are compared first because a failed QCOMPARE prints both texts, while the
        // check below reports only that the cards differ. That check is still needed for what a
        // vCard leaves out, such as hidden fields.
        QCOMPARE(result.vcard(), expected.vcard());
        QVERIFY(result == expected);
        // filled() returns a new card and must leave the one it is called on as it was.
        QVERIFY(card == before);
    }

    void jsonForm()
    {
        const BusinessCard card { u"Léa"_s, u"Brun"_s, u"Gérante"_s, u"Atelier"_s, u"06"_s,
            u"lea@brun.fr"_s, u"brun.fr"_s, u"Ici"_s, { Field::address, Field::phone } };
        const QByteArray written = JsonWriter::write(card.toJson());
        // Keys come in this fixed order, not sorted, and the hidden fields are a list of raw
        // names.
        QCOMPARE(written,
            u"{\"firstName\":\"Léa\",\"lastName\":\"Brun\",\"title\":\"Gérante\","
            "\"company\":\"Atelier\",\"phone\":\"06\",\"email\":\"lea@brun.fr\","
            "\"website\":\"brun.fr\",\"address\":\"Ici\",\"hidden\":[\"phone\",\"address\"]}"_s
                .toUtf8());
        const auto back = BusinessCard::fromJson(QJsonDocument::fromJson(written).object());
        QVERIFY(back);
        QVERIFY(*back == card);
    }

    void jsonDecodingFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Holds all eight texts but no "hidden", so each row built on it differs from a valid card
        // only by the tail it adds.
        const char* base = "'firstName': '', 'lastName': '', 'title': '', 'company': '',"
                           " 'phone': '', 'email': '', 'website': '', 'address': ''";
        auto with = [&](const char* more) {
            return js((QByteArray("{") + base + more + "}").constData());
        };
        // The list is required even when nothing is hidden.
        QTest::newRow("no hidden") << with("");
        // One unknown name fails the whole card, although "phone" beside it is valid.
        QTest::newRow("unknown hidden field") << with(", 'hidden': ['phone', 'fax']");
        QTest::newRow("hidden not a list") << with(", 'hidden': 'phone'");
        QTest::newRow("hidden entry not a text") << with(", 'hidden': [1]");
        QTest::newRow("no address")
            << js("{'firstName': '', 'lastName': '', 'title': '', 'company': '', 'phone': '',"
                  " 'email': '', 'website': '', 'hidden': []}");
        QTest::newRow("number for a text")
            << js("{'firstName': '', 'lastName': '', 'title': '', 'company': '', 'phone': 6,"
                  " 'email': '', 'website': '', 'address': '', 'hidden': []}");
        QTest::newRow("null for a text")
            << js("{'firstName': null, 'lastName': '', 'title': '', 'company': '', 'phone': '',"
                  " 'email': '', 'website': '', 'address': '', 'hidden': []}");
    }

    void jsonDecodingFailures()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!BusinessCard::fromJson(QJsonDocument::fromJson(json).object()));
    }
};

TAVIO_TEST(BusinessCardTest)
#include "BusinessCardTest.moc"
