/*
 * Checks the French follow-up mail written for a quote or an invoice, the name of its PDF, and the
 * link that opens it in a mail composer. mail() gives subject and body, and composeURL() puts them
 * in the query along with a recipient and, if given, a file. The link tests therefore compare the
 * decoded query with mail(), then parse the encoded text again. What matters most is that no
 * character is lost or changes meaning on the way.
 */
#include "Family/Relance.h"
#include "support/TestMain.h"

#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Turns text into hexadecimal code points, so that a failed comparison shows which space differs:
// U+00A0 and U+202F look like a plain one. "é " gives "E9 20".
QString codePoints(const QString& text)
{
    QStringList out;
    for (const char32_t c : text.toUcs4())
        out.append(QString::number(uint(c), 16).toUpper());
    return out.join(u' ');
}

using Items = QList<QPair<QString, QString>>;

// Returns the pairs in link order with percent escapes decoded. QUrlQuery leaves "+" as it is, so
// a plus sign that was not encoded would not turn into a space here.
Items items(const QUrl& url)
{
    return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

} // namespace

class RelanceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesTheAttachment()
    {
        Relance quote { true, u"D-2024/07"_s, QString(), QString() };
        // A slash would split the name into folders, so it becomes a hyphen.
        QCOMPARE(quote.pdfName(), u"Devis D-2024-07.pdf"_s);
        // The _s literal knows its length, so the NUL stays inside the string. NUL, line feed,
        // U+007F and U+0085 are dropped, the slash becomes a hyphen and "é" stays, which leaves
        // "D-1é".
        quote.number = u"D\u0000/1\n\u007F\u0085é"_s;
        QCOMPARE(quote.pdfName(), u"Devis D-1é.pdf"_s);
        // An invoice has no PDF name, even with a valid number.
        const Relance invoice { false, u"F-1"_s, QString(), QString() };
        QCOMPARE(invoice.pdfName(), std::nullopt);
    }

    void writesTheMail_data()
    {
        QTest::addColumn<bool>("quote");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        // French amounts take a narrow no-break space between thousands and a no-break space
        // before the euro sign. The mail must carry both unchanged.
        const QString euros = u"1\u202F234,50\u00A0€ HT"_s;
        QTest::newRow("quote")
            << true << euros << u"Nova"_s << u"Notre devis D-7"_s
            << u"Bonjour,\n\nJe reviens vers vous au sujet de notre devis n\u00B0 D-7 pour Nova, d\u2019un montant de 1\u202F234,50\u00A0€ HT. Avez-vous eu le temps de le regarder ?\n\nBien cordialement,"_s;
        // Without an amount, the whole clause goes, along with its comma, and the sentence ends
        // right after the client.
        QTest::newRow("quote without amount")
            << true << QString() << u"Nova"_s << u"Notre devis D-7"_s
            << u"Bonjour,\n\nJe reviens vers vous au sujet de notre devis n\u00B0 D-7 pour Nova. Avez-vous eu le temps de le regarder ?\n\nBien cordialement,"_s;
        // A missing client is replaced by "vous", so that "pour" is not left hanging.
        QTest::newRow("quote without client")
            << true << euros << QString() << u"Notre devis D-7"_s
            << u"Bonjour,\n\nJe reviens vers vous au sujet de notre devis n\u00B0 D-7 pour vous, d\u2019un montant de 1\u202F234,50\u00A0€ HT. Avez-vous eu le temps de le regarder ?\n\nBien cordialement,"_s;
        // In the invoice sentence the amount sits between two commas. Without it, as in the next
        // row, both must go, giving "pour vous n’est pas".
        QTest::newRow("invoice")
            << false << u"80,50\u00A0€ TTC"_s << u"Lune"_s << u"Facture D-7 : rappel"_s
            << u"Bonjour,\n\nSauf erreur de notre part, la facture n\u00B0 D-7 pour Lune, d\u2019un montant de 80,50\u00A0€ TTC, n\u2019est pas encore réglée. Pouvez-vous regarder ?\n\nBien cordialement,"_s;
        QTest::newRow("invoice without amount or client")
            << false << QString() << QString() << u"Facture D-7 : rappel"_s
            << u"Bonjour,\n\nSauf erreur de notre part, la facture n\u00B0 D-7 pour vous n\u2019est pas encore réglée. Pouvez-vous regarder ?\n\nBien cordialement,"_s;
    }

    void writesTheMail()
    {
        QFETCH(bool, quote);
        QFETCH(QString, amount);
        QFETCH(QString, client);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        const Relance::Mail mail = Relance { quote, u"D-7"_s, amount, client }.mail();
        QCOMPARE(codePoints(mail.subject), codePoints(subject));
        QCOMPARE(codePoints(mail.body), codePoints(body));
    }

    // The rows hold characters that mean something in a URL. Each text must come out of the link
    // exactly as it went in.
    void composesTheLink_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("to");
        QTest::newRow("plain") << u"D-7"_s << u"Nova"_s << u"a@nova.fr"_s;
        // Left bare, "&" would start a new pair and "#" would end the query, cutting the value
        // short.
        QTest::newRow("delimiters")
            << u"D+7&x=1#2"_s << u"Léa & Zoé = 100% + 5"_s << u"a+tag@nova.fr"_s;
        // These percent signs are plain text: "%2B" must arrive as three characters, not as a plus
        // sign. Each "%" therefore has to be encoded itself.
        QTest::newRow("escapes") << u"%2B%20%"_s << u"%zz 50 %"_s << u"a%40b@c.fr"_s;
        QTest::newRow("spaces and accents")
            << u"D 7"_s << u"  Crème brûlée\u00A0SARL "_s << u"é@ü.fr"_s;
    }

    void composesTheLink()
    {
        QFETCH(QString, number);
        QFETCH(QString, client);
        QFETCH(QString, to);
        Relance relance { true, number, u"10,00\u00A0€ HT"_s, client };
        relance.to = to;
        const Relance::Mail mail = relance.mail();
        // The address passed in must lose to the one set in relance.to.
        const QUrl url = relance.composeURL(u"ignored@x.fr"_s);
        QCOMPARE(url.scheme(), u"nyra"_s);
        QCOMPARE(url.host(), u"compose"_s);
        // The order of the pairs is checked too, since the lists are compared entry by entry.
        QCOMPARE(items(url),
            (Items { { u"to"_s, to }, { u"subject"_s, mail.subject }, { u"body"_s, mail.body },
                { u"from_app"_s, u"tavio"_s } }));
        // Many query readers take "+" for a space, so neither a bare plus nor a bare space may
        // remain. The strict parse further down refuses malformed escapes where the tolerant mode
        // would mend them.
        const QString encoded = url.toString(QUrl::FullyEncoded);
        QVERIFY2(!encoded.contains(u'+'), qPrintable(encoded));
        QVERIFY(!encoded.contains(u' '));
        // The link survives a round trip through its text form.
        QCOMPARE(items(QUrl(encoded, QUrl::StrictMode)), items(url));
    }

    // The subject "Facture F+1 : rappel" must begin as "Facture%20F%2B1%20".
    void encodesPlusSigns()
    {
        const Relance relance { false, u"F+1"_s, QString(), QString() };
        const QString encoded = relance.composeURL().toString(QUrl::FullyEncoded);
        QVERIFY2(encoded.contains(u"subject=Facture%20F%2B1%20"_s), qPrintable(encoded));
    }

    void choosesTheRecipientAndAttachment()
    {
        Relance relance { true, u"D-7"_s, QString(), QString() };
        // The address passed in counts as long as relance.to is unset. With neither, "to" is still
        // written with an empty value, so the link keeps its four pairs.
        QCOMPARE(items(relance.composeURL(u"b@x.fr"_s)).first(), (QPair { u"to"_s, u"b@x.fr"_s }));
        QCOMPARE(items(relance.composeURL()).first(), (QPair { u"to"_s, QString() }));
        QCOMPARE(items(relance.composeURL()).size(), 4);
        QVERIFY(relance.composeURL()
                    .toString(QUrl::FullyEncoded)
                    .startsWith(u"nyra://compose?to=&subject="_s));
        // Set after the checks above, because from here on the record's own address wins over the
        // argument.
        relance.to = u"own@x.fr"_s;
        QCOMPARE(
            items(relance.composeURL(u"b@x.fr"_s)).first(), (QPair { u"to"_s, u"own@x.fr"_s }));

        // Space, "#" and "%" in a file name are escaped once in the file URL and again as a query
        // value. Decoding the query undoes one layer, and parsing the result as a URL undoes the
        // other.
        const QUrl file = QUrl::fromLocalFile(u"/tmp/Devis D-7 #1 100%.pdf"_s);
        const Items attached = items(relance.composeURL(std::nullopt, file));
        QCOMPARE(attached.size(), 5);
        QCOMPARE(attached.last().first, u"attach"_s);
        QCOMPARE(QUrl(attached.last().second, QUrl::StrictMode).toLocalFile(),
            u"/tmp/Devis D-7 #1 100%.pdf"_s);
        // Only a local file is ever attached.
        QCOMPARE(
            items(relance.composeURL(std::nullopt, QUrl(u"https://x.example/a.pdf"_s))).size(), 4);
    }
};

TAVIO_TEST(RelanceTest)
#include "RelanceTest.moc"
