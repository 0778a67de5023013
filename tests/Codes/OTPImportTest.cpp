/*
 * Checks how one-time-password accounts are read from otpauth links, from otpauth-migration export
 * links and from bare base32 secrets, and how ProtoReader walks protocol-buffers bytes. The
 * helpers in the anonymous namespace build the input from the inside out: varint encodes numbers,
 * the two field overloads wrap values into messages, and exportLink turns a finished payload into
 * a link. Table-driven tests pair a function that fills rows with one that fetches and checks
 * them. Apart from the constants helloSecret and helloBytes the tests share no state, so they do
 * not depend on their order.
 */
#include "Codes/OTPImport.h"
#include "Codes/ProtoReader.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// Makes the two enumerations known to Qt's meta-type system, which carries them through the table
// columns and QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(OTPAccount::Algorithm)
Q_DECLARE_METATYPE(OTPAccount::Kind)

namespace {

// "Hello!" followed by DE AD BE EF.
const QString helloSecret = u"JBFHX9CSUMMI2IFV"_s;
// Sixteen base32 characters of 5 bits make 80 bits, exactly these 10 bytes with none left over.
// This constructor stops at the first zero byte, so a value containing one would need an explicit
// length.
const QByteArray helloBytes = QByteArray("Hello!\xde\xad\xbe\xef");

// A protocol-buffers writer for building exports in tests.
QByteArray varint(quint64 value)
{
    // Seven bits go out at a time, lowest group first, and the high bit of a byte says that more
    // follow. 300 becomes AC 02: the group 2C with the high bit set, then 2.
    QByteArray out;
    // The test comes last so that 0 still gives one byte, 00, rather than nothing.
    do {
        const auto group = char(value & 0x7f);
        value >>= 7;
        // The value is already shifted here, so it is nonzero exactly when another group follows.
        out.append(value ? char(group | 0x80) : group);
    } while (value);
    return out;
}

QByteArray field(quint64 number, quint64 value)
{
    // The key is the field number shifted left by 3 with wire type 0, a varint, in the low bits:
    // field(1, 5) gives 08 05.
    return varint(number << 3) + varint(value);
}

QByteArray field(quint64 number, const QByteArray& bytes)
{
    // Wire type 2 puts the byte count before the bytes: field(2, "one") gives 12 03 6F 6E 65. A
    // nested message is built the same way, by passing the result of other field calls as the
    // bytes.
    return varint(number << 3 | 2) + varint(quint64(bytes.size())) + bytes;
}

QString exportLink(const QByteArray& payload)
{
    // Base64 may contain +, / and =, which are percent-encoded here so that they reach the parser
    // as data and not as query syntax.
    return u"otpauth-migration://offline?data="_s
        + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(payload.toBase64())));
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot without the ending, which then runs once per row, so the two must be renamed together.
class OTPImportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plainLink()
    {
        const auto account
            = OTPImport::accountFromURI(u"otpauth://totp/Acme:alice?secret="_s + helloSecret);
        // A failed QVERIFY leaves the function, so the dereferences below are reached only when
        // there is an account.
        QVERIFY(account);
        QCOMPARE(account->issuer, u"Acme"_s);
        QCOMPARE(account->label, u"alice"_s);
        QCOMPARE(account->secret, helloBytes);
        QVERIFY(account->kind == OTPAccount::Kind::totp);
        QVERIFY(account->algorithm == OTPAccount::Algorithm::sha1);
        // The link names no algorithm, digits, period or counter, so these are the defaults: sha1,
        // 6, 30 and 0.
        QCOMPARE(account->digits, 6);
        QCOMPARE(account->period, 30);
        QCOMPARE(account->counter, 0ULL);
        QVERIFY(!account->id.isNull());
        // The same link twice gives two accounts.
        QVERIFY(OTPImport::accountFromURI(u"otpauth://totp/Acme:alice?secret="_s + helloSecret)->id
            != account->id);
    }

    void links_data()
    {
        // Rows must stream their values in this column order and with these exact types. That is
        // why the numbers carry LL or ULL: a plain 6 is an int and does not match a qint64 column.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("issuer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<OTPAccount::Kind>("kind");
        QTest::addColumn<OTPAccount::Algorithm>("algorithm");
        QTest::addColumn<qint64>("digits");
        QTest::addColumn<qint64>("period");
        QTest::addColumn<quint64>("counter");

        const auto totp = OTPAccount::Kind::totp;
        const auto hotp = OTPAccount::Kind::hotp;
        const auto sha1 = OTPAccount::Algorithm::sha1;
        const QString s = u"secret="_s + helloSecret;
        QTest::newRow("issuer parameter wins")
            << u"otpauth://totp/Acme:alice?%1&issuer=Acme%20Corp"_s.arg(s) << u"Acme Corp"_s
            << u"alice"_s << totp << sha1 << 6LL << 30LL << 0ULL;
        // An empty issuer parameter counts as absent, and the prefix of the name is used.
        QTest::newRow("empty issuer parameter")
            << u"otpauth://totp/Acme:alice?%1&issuer="_s.arg(s) << u"Acme"_s << u"alice"_s << totp
            << sha1 << 6LL << 30LL << 0ULL;
        // Scheme, host and parameter names are matched without regard to case.
        QTest::newRow("capitals") << u"OTPAUTH://TOTP/Acme:alice?Secret=%1&ISSUER=Big"_s.arg(
            helloSecret) << u"Big"_s
                                  << u"alice"_s << totp << sha1 << 6LL << 30LL << 0ULL;
        // Only the label is trimmed: " alice" with a trailing tab becomes "alice", while "Acme "
        // keeps its space. The call to arg replaces just the lowest-numbered marker, %1, so %20
        // and %09 come through untouched.
        QTest::newRow("spaces around the colon")
            << u"otpauth://totp/Acme%20:%20alice%09?%1"_s.arg(s) << u"Acme "_s << u"alice"_s << totp
            << sha1 << 6LL << 30LL << 0ULL;
        QTest::newRow("no colon keeps the name whole")
            << u"otpauth://totp/%20alice%20?%1"_s.arg(s) << QString() << u" alice "_s << totp
            << sha1 << 6LL << 30LL << 0ULL;
        QTest::newRow("byte-order marks kept")
            << u"otpauth://totp/%EF%BB%BFAcme:%EF%BB%BFbob?%1"_s.arg(s) << u"\uFEFFAcme"_s
            << u"\uFEFFbob"_s << totp << sha1 << 6LL << 30LL << 0ULL;
        QTest::newRow("only the first colon cuts")
            << u"otpauth://totp/A:b:c?%1"_s.arg(s) << u"A"_s << u"b:c"_s << totp << sha1 << 6LL
            << 30LL << 0ULL;
        // The two spellings name the same parameter, and the last one is used.
        QTest::newRow("later parameter counts")
            << u"otpauth://totp/x?%1&digits=7&DIGITS=8"_s.arg(s) << QString() << u"x"_s << totp
            << sha1 << 8LL << 30LL << 0ULL;
        // The query is not read as form data, where a plus would mean a space.
        QTest::newRow("plus stays a plus") << u"otpauth://totp/x?%1&issuer=A+B"_s.arg(s) << u"A+B"_s
                                           << u"x"_s << totp << sha1 << 6LL << 30LL << 0ULL;
        QTest::newRow("digits unreadable")
            << u"otpauth://totp/x?%1&digits=abc"_s.arg(s) << QString() << u"x"_s << totp << sha1
            << 6LL << 30LL << 0ULL;
        // Numbers that parse are stored without a range check, so code that uses an account can
        // meet 10 digits or a period of 0, and in the next row a negative period.
        QTest::newRow("digits stored as read")
            << u"otpauth://totp/x?%1&digits=10&period=0"_s.arg(s) << QString() << u"x"_s << totp
            << sha1 << 10LL << 0LL << 0ULL;
        QTest::newRow("signed numbers")
            << u"otpauth://totp/x?%1&digits=+7&period=-5"_s.arg(s) << QString() << u"x"_s << totp
            << sha1 << 7LL << -5LL << 0ULL;
        // The decoded value is " 7", which does not count as a number, so the default of 6 stays.
        QTest::newRow("digits with a space")
            << u"otpauth://totp/x?%1&digits=%207"_s.arg(s) << QString() << u"x"_s << totp << sha1
            << 6LL << 30LL << 0ULL;
        QTest::newRow("sha256 in capitals")
            << u"otpauth://totp/x?%1&algorithm=SHA256"_s.arg(s) << QString() << u"x"_s << totp
            << OTPAccount::Algorithm::sha256 << 6LL << 30LL << 0ULL;
        QTest::newRow("md5 falls back")
            << u"otpauth://totp/x?%1&algorithm=md5"_s.arg(s) << QString() << u"x"_s << totp << sha1
            << 6LL << 30LL << 0ULL;
        QTest::newRow("hotp counter") << u"otpauth://hotp/x?%1&counter=42"_s.arg(s) << QString()
                                      << u"x"_s << hotp << sha1 << 6LL << 30LL << 42ULL;
        QTest::newRow("largest counter")
            << u"otpauth://hotp/x?%1&counter=18446744073709551615"_s.arg(s) << QString() << u"x"_s
            << hotp << sha1 << 6LL << 30LL << 18446744073709551615ULL;
        // This is 2^64, one more than a quint64 holds; the account is still accepted, with counter
        // 0.
        QTest::newRow("counter past 64 bits")
            << u"otpauth://hotp/x?%1&counter=18446744073709551616"_s.arg(s) << QString() << u"x"_s
            << hotp << sha1 << 6LL << 30LL << 0ULL;
        // The expected value is 0, not the 18446744073709551613 that -3 would become when
        // converted to unsigned.
        QTest::newRow("negative counter") << u"otpauth://hotp/x?%1&counter=-3"_s.arg(s) << QString()
                                          << u"x"_s << hotp << sha1 << 6LL << 30LL << 0ULL;
        QTest::newRow("counter kept for totp")
            << u"otpauth://totp/x?%1&counter=9"_s.arg(s) << QString() << u"x"_s << totp << sha1
            << 6LL << 30LL << 9ULL;
        QTest::newRow("surrounding white space")
            << u"  \n otpauth://totp/x?%1 \t\n"_s.arg(s) << QString() << u"x"_s << totp << sha1
            << 6LL << 30LL << 0ULL;
    }

    void links()
    {
        QFETCH(QString, link);
        QFETCH(QString, issuer);
        QFETCH(QString, label);
        QFETCH(OTPAccount::Kind, kind);
        QFETCH(OTPAccount::Algorithm, algorithm);
        QFETCH(qint64, digits);
        QFETCH(qint64, period);
        QFETCH(quint64, counter);

        const auto account = OTPImport::accountFromURI(link);
        QVERIFY(account);
        QCOMPARE(account->issuer, issuer);
        QCOMPARE(account->label, label);
        QCOMPARE(account->secret, helloBytes);
        QVERIFY(account->kind == kind);
        QVERIFY(account->algorithm == algorithm);
        QCOMPARE(account->digits, digits);
        QCOMPARE(account->period, period);
        QCOMPARE(account->counter, counter);
        // The general entry point must accept the same link and give exactly one account.
        QCOMPARE(OTPImport::accounts(link).size(), 1);
    }

    void refusedLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("no secret") << u"otpauth://totp/x?issuer=Acme"_s;
        QTest::newRow("no query") << u"otpauth://totp/x"_s;
        QTest::newRow("empty secret") << u"otpauth://totp/x?secret="_s;
        // The base32 alphabet is A to Z and 2 to 7, so 0, 1, 8 and 9 are outside it. One bad
        // character refuses the whole link; the part before it is not used.
        QTest::newRow("secret with 1") << u"otpauth://totp/x?secret=JBRUF4RFHVWA9RB8"_s;
        QTest::newRow("secret with 8") << u"otpauth://totp/x?secret=JBGHM7CQUGMR3WK6"_s;
        QTest::newRow("secret with a carriage return") << u"otpauth://totp/x?secret=JBSWY%0D3DP"_s;
        // One character carries 5 bits, too few for a byte, so the secret would be empty.
        QTest::newRow("secret of 5 bits") << u"otpauth://totp/x?secret=J"_s;
        // %C5%BF is U+017F, whose upper case is a plain S, and %C4%B1 in the next row is U+0131,
        // whose upper case is I. Upper-casing the secret before checking it would let both in.
        QTest::newRow("secret with a long s") << u"otpauth://totp/x?secret=JBSWY3DP%C5%BF"_s;
        QTest::newRow("secret with a dotless i") << u"otpauth://totp/x?secret=JBSWY3DP%C4%B1"_s;
        QTest::newRow("padding inside the secret") << u"otpauth://totp/x?secret=JBSW=Y3DP"_s;
        QTest::newRow("raw space") << u"otpauth://totp/Acme alice?secret=JBSWY3DP"_s;
        QTest::newRow("other host") << u"otpauth://motp/x?secret=JBSWY3DP"_s;
        // Without the two slashes, totp is part of the path and the link has no host.
        QTest::newRow("no host") << u"otpauth:totp/x?secret=JBSWY3DP"_s;
        QTest::newRow("other scheme") << u"https://totp/x?secret=JBSWY3DP"_s;
        QTest::newRow("plain text") << u"bonjour"_s;
        QTest::newRow("empty") << QString();
    }

    void refusedLinks()
    {
        QFETCH(QString, link);
        QVERIFY(!OTPImport::accountFromURI(link));
        QVERIFY(OTPImport::accounts(link).isEmpty());
    }

    void base32_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes"); // empty: no result
        QTest::newRow("plain") << helloSecret << helloBytes;
        QTest::newRow("lower case") << helloSecret.toLower() << helloBytes;
        // Spaces, hyphens, tabs and line feeds are skipped wherever they stand; a carriage return
        // is not, as a later row shows.
        QTest::newRow("groups") << u"jbsw y3dp-ehpk 3pxp"_s << helloBytes;
        QTest::newRow("tabs and lines") << u"JBSW\tY3DP\nEHPK3PXP"_s << helloBytes;
        // Five characters make 25 bits: three bytes and one spare bit, which is dropped.
        QTest::newRow("padding") << u"MZXW6==="_s << QByteArray("foo");
        // Seven characters make 35 bits: four bytes, with 3 bits dropped.
        QTest::newRow("pending bits dropped") << u"MZXW6YQ"_s << QByteArray("foob");
        QTest::newRow("one character") << u"M"_s << QByteArray();
        QTest::newRow("separators only") << u" -=\t"_s << QByteArray();
        QTest::newRow("digit 0") << u"MZXW0"_s << QByteArray();
        QTest::newRow("carriage return") << u"MZXW\r6"_s << QByteArray();
        QTest::newRow("accented") << u"MZXWÉ"_s << QByteArray();
        // Letters that upper-case into the alphabet are not of it.
        QTest::newRow("long s") << u"MZXWſ"_s << QByteArray();
        QTest::newRow("dotless i") << u"MZXWı"_s << QByteArray();
        // The upper case of this letter is SS, two characters that are both in the alphabet.
        QTest::newRow("sharp s") << u"MZXW6ß"_s << QByteArray();
        // After the first = only more padding or separators may follow; the next row shows the
        // accepted form.
        QTest::newRow("padding inside") << u"MZXW=6YQ"_s << QByteArray();
        QTest::newRow("padding, then separators") << u"MZXW6=== \n"_s << QByteArray("foo");
    }

    void base32()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const auto decoded = OTPImport::base32(text);
        // An empty column stands for no result at all, so decoding to zero bytes must also be
        // reported as a failure. In the other branch value_or turns a missing result into an
        // ordinary mismatch.
        if (bytes.isEmpty())
            QVERIFY(!decoded);
        else
            QCOMPARE(decoded.value_or(QByteArray()), bytes);
    }

    void exportFixture()
    {
        QFile file(QFINDTESTDATA("fixtures/migration-two-accounts.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString link = QString::fromUtf8(file.readAll());
        const QList<OTPAccount> accounts = OTPImport::accounts(link);
        // The size is checked first because the indexing below needs both entries.
        QCOMPARE(accounts.size(), 2);

        QCOMPARE(accounts[0].issuer, u"Acme"_s);
        QCOMPARE(accounts[0].label, u"alice@example.com"_s);
        QCOMPARE(accounts[0].secret, helloBytes);
        QVERIFY(accounts[0].kind == OTPAccount::Kind::totp);
        QVERIFY(accounts[0].algorithm == OTPAccount::Algorithm::sha1);
        QCOMPARE(accounts[0].digits, 6);
        QCOMPARE(accounts[0].period, 30);

        // No issuer field: the name gives it; sha256, 8 digits, counter past 2^63.
        QCOMPARE(accounts[1].issuer, u"Zénith"_s);
        QCOMPARE(accounts[1].label, u"bob"_s);
        QCOMPARE(accounts[1].secret.size(), 20);
        QCOMPARE(accounts[1].secret.right(4), QByteArray("\x3e\x3f\xfb\xff"));
        QVERIFY(accounts[1].kind == OTPAccount::Kind::hotp);
        QVERIFY(accounts[1].algorithm == OTPAccount::Algorithm::sha256);
        QCOMPARE(accounts[1].digits, 8);
        // This is 2^63 + 5, which would turn negative if it passed through a signed 64-bit
        // integer.
        QCOMPARE(accounts[1].counter, 9223372036854775813ULL);
        QVERIFY(accounts[0].id != accounts[1].id);

        // The URL-safe alphabet without padding, and plus signs turned into spaces.
        const QString data
            = QUrl::fromPercentEncoding(link.section(u"data="_s, 1).trimmed().toLatin1());
        // Makes sure the fixture really contains the characters replaced below; without them the
        // two variants would equal the original data and prove nothing.
        QVERIFY(data.contains(u'+') && data.contains(u'/') && data.endsWith(u'='));
        QString urlSafe = data;
        urlSafe.replace(u'+', u'-').replace(u'/', u'_').remove(u'=');
        QCOMPARE(OTPImport::accounts(u"otpauth-migration://offline?data="_s + urlSafe).size(), 2);
        QString spaced = data;
        // Here the parser decodes a space where a plus stood and has to take it as a plus again.
        spaced.replace(u'+', u"%20"_s).replace(u'/', u"%2F"_s).replace(u'=', u"%3D"_s);
        QCOMPARE(OTPImport::accounts(u"otpauth-migration://offline?data="_s + spaced).size(), 2);
    }

    void exportEntries()
    {
        // In an entry, field 1 is the secret, 2 the name, 3 the issuer, 4 the algorithm, 5 the
        // digits, 6 the kind and 7 the counter. In the payload around them, field 1 is repeated,
        // once per entry.
        const QByteArray first = field(1, QByteArray("k1")) + field(2, QByteArray("one"));
        // An entry without a secret is left out, and reading goes on with the next one.
        const QByteArray empty = field(2, QByteArray("no secret")) + field(3, QByteArray("X"));
        const QByteArray third = field(1, QByteArray("k3")) + field(2, QByteArray("Old:three"))
            + field(3, QByteArray("New")) + field(4, 2) + field(5, 2) + field(6, 1) + field(7, 5)
            + field(9, QByteArray("unknown")) + field(4, QByteArray("wrong kind of value"));
        const QList<OTPAccount> accounts = OTPImport::accountsFromMigration(
            exportLink(field(1, first) + field(1, empty) + field(1, third) + field(2, 1)));
        // Two of the three entries remain, and the payload's own field 2 is ignored.
        QCOMPARE(accounts.size(), 2);
        QCOMPARE(accounts[0].label, u"one"_s);
        QCOMPARE(accounts[0].issuer, QString());
        // The issuer field beats the prefix "Old", which is still cut from the label.
        QCOMPARE(accounts[1].issuer, u"New"_s);
        QCOMPARE(accounts[1].label, u"three"_s);
        // The second field 4 holds bytes instead of a varint and must not disturb the 2 read
        // earlier, which means sha256.
        QVERIFY(accounts[1].algorithm == OTPAccount::Algorithm::sha256);
        // The digits field is an enumeration, not a count: 2 stands for 8 digits.
        QCOMPARE(accounts[1].digits, 8);
        QVERIFY(accounts[1].kind == OTPAccount::Kind::hotp);
        QCOMPARE(accounts[1].counter, 5ULL);
        QCOMPARE(accounts[1].period, 30);

        // Other values of the enumerations give the defaults; invalid UTF-8 is replaced.
        const QByteArray odd = field(1, QByteArray("k")) + field(2, QByteArray("a\xff"))
            + field(4, 7) + field(5, 3) + field(6, 2);
        const auto oddAccount = OTPImport::accountsFromMigration(exportLink(field(1, odd)));
        QCOMPARE(oddAccount.size(), 1);
        QCOMPARE(oddAccount[0].label, u"a\uFFFD"_s);
        // A leading U+FEFF is part of the name, not a byte-order mark to drop.
        const auto marked = OTPImport::accountsFromMigration(exportLink(field(1,
            field(1, QByteArray("k"))
                + field(2,
                    QByteArray("\xEF\xBB\xBF"
                               "Acme:\xEF\xBB\xBF"
                               "bob"))
                + field(3, QByteArray("\xEF\xBB\xBF")))));
        // The name above is written as several literals because a hex escape takes in as many hex
        // digits as follow: the A of "Acme" and the b of "bob" would otherwise join the \xBF
        // before them.
        QCOMPARE(marked.size(), 1);
        // An issuer made of nothing but U+FEFF is not empty, so it still wins over the prefix of
        // the name.
        QCOMPARE(marked[0].issuer, u"\uFEFF"_s);
        QCOMPARE(marked[0].label, u"\uFEFFbob"_s);
        QVERIFY(oddAccount[0].algorithm == OTPAccount::Algorithm::sha1);
        QCOMPARE(oddAccount[0].digits, 6);
        QVERIFY(oddAccount[0].kind == OTPAccount::Kind::totp);
    }

    // Damage ends the reading but keeps the accounts found so far. Where a second good entry
    // follows the damage, a count of 1 shows that the reader did not pick up again after it.
    void damagedExports()
    {
        const QByteArray good = field(1, field(1, QByteArray("k1")) + field(2, QByteArray("one")));
        // An entry whose length runs past the end: the accounts before it stay.
        QByteArray cut = good + field(1, field(1, QByteArray("k2")));
        // The last entry announces 4 bytes, and this leaves 2 of them.
        cut.chop(2);
        QCOMPARE(OTPImport::accountsFromMigration(exportLink(cut)).size(), 1);
        // An 11-byte varint ends the reading there.
        QCOMPARE(OTPImport::accountsFromMigration(
                     exportLink(good + varint(2 << 3) + QByteArray(10, '\x80') + '\x01' + good))
                     .size(),
            1);
        // A group ends it too.
        QCOMPARE(
            OTPImport::accountsFromMigration(exportLink(good + varint(5 << 3 | 3) + good)).size(),
            1);

        QVERIFY(
            OTPImport::accountsFromMigration(u"otpauth-migration://offline?data=%%%"_s).isEmpty());
        // The * belongs to neither the standard nor the URL-safe base64 alphabet.
        QVERIFY(OTPImport::accounts(u"otpauth-migration://offline?data=not*base64"_s).isEmpty());
        QVERIFY(OTPImport::accounts(u"otpauth-migration://offline?Data=CgA"_s).isEmpty());
        QVERIFY(OTPImport::accounts(u"otpauth-migration://offline"_s).isEmpty());
        // A valid payload under the plain otpauth scheme is not read as an export.
        QVERIFY(
            OTPImport::accounts(u"otpauth://offline?data="_s + QString::fromLatin1(good.toBase64()))
                .isEmpty());
        // The first "data" item counts.
        QCOMPARE(
            OTPImport::accountsFromMigration(u"otpauth-migration://offline?data=%1&data=%2"_s.arg(
                                                 QString::fromLatin1(good.toBase64()),
                                                 QString::fromLatin1((good + good).toBase64())))
                .size(),
            1);
    }

    void protoReader()
    {
        // Fixed-width fields are skipped; a varint's tenth byte gives only its lowest bit.
        ProtoReader reader(varint(1 << 3 | 1) + QByteArray(8, 'x') + varint(2 << 3 | 5)
            + QByteArray(4, 'y') + varint(3 << 3) + QByteArray(9, '\xff') + '\x01' + varint(4 << 3)
            + QByteArray(9, '\xff') + '\x7e' + field(5, QByteArray()));
        auto next = reader.next();
        QVERIFY(next);
        // The first call passes over fields 1 and 2, of 8 and 4 fixed bytes, and returns field 3.
        QCOMPARE(next->number, 3ULL);
        // Nine FF bytes fill bits 0 to 62, and the tenth byte, 01, sets bit 63.
        QCOMPARE(std::get<quint64>(next->value), std::numeric_limits<quint64>::max());
        next = reader.next();
        QVERIFY(next);
        QCOMPARE(next->number, 4ULL);
        // The tenth byte is 7E, whose lowest bit is 0, so bit 63 stays clear. Its higher bits are
        // dropped without making the varint an error.
        QCOMPARE(std::get<quint64>(next->value), std::numeric_limits<quint64>::max() >> 1);
        next = reader.next();
        QVERIFY(next);
        QCOMPARE(next->number, 5ULL);
        // A length of zero is a field with an empty value, distinct from the end of the input that
        // the next call reports.
        QCOMPARE(std::get<QByteArray>(next->value), QByteArray());
        QVERIFY(!reader.next());

        // A skip past the end, a varint cut short, a length beyond the bytes, unused wire types.
        QVERIFY(!ProtoReader(varint(1 << 3 | 1) + QByteArray(3, 'x')).next());
        QVERIFY(!ProtoReader(varint(1 << 3) + '\x80').next());
        // The length says 5, and 4 bytes are there.
        QVERIFY(!ProtoReader(varint(1 << 3 | 2) + varint(5) + "abcd").next());
        // The length is 2^64 - 1. Converted to a signed size it would be -1 and pass a check for
        // being too long.
        QVERIFY(!ProtoReader(varint(1 << 3 | 2) + QByteArray(9, '\xff') + '\x01').next());
        QVERIFY(!ProtoReader(varint(1 << 3 | 4)).next());
        // The extra byte leaves data after the key, so the refusal comes from wire type 6 and not
        // from the input ending.
        QVERIFY(!ProtoReader(varint(1 << 3 | 6) + '\x00').next());
        QVERIFY(!ProtoReader(QByteArray()).next());
    }
};

// The moc include below has to follow the class, since Q_OBJECT is used in a source file and the
// generated code needs the full definition.
TAVIO_TEST(OTPImportTest)
#include "OTPImportTest.moc"
