/*
 * Checks how one-time codes are computed, how an account counts time steps or advances its
 * counter, and how it is written to and read from JSON. Codes are held against fixed tables and
 * against oathtool, run as a separate program with the same inputs. The small builders at the top
 * make accounts and UTC dates; a function ending in _data fills the rows for the test of the same
 * name. The tests share nothing but the constant seeds, so they can run in any order. For JSON, a
 * record that cannot be read in full must give no account at all.
 */
#include "Codes/OTPAccount.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(OTPAccount::Algorithm)

namespace {

// The same ten digits repeated up to the output length of each hash: 20 bytes for SHA-1, 32 for
// SHA-256 and 64 for SHA-512.
const QByteArray rfcSeed20 = "12345678901234567890";
const QByteArray rfcSeed32 = "12345678901234567890123456789012";
const QByteArray rfcSeed64 = "1234567890123456789012345678901234567890123456789012345678901234";

// Takes milliseconds, while most tables give seconds, hence the factor of 1000 in the callers.
QDateTime at(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// Digits and period go in as given, so the tests can build accounts with values out of range, such
// as a period of 0.
OTPAccount totp(QByteArray secret, OTPAccount::Algorithm algorithm, qint64 digits, qint64 period)
{
    return OTPAccount { QUuid::createUuid(), u"Acme"_s, u"alice"_s, std::move(secret),
        OTPAccount::Kind::totp, algorithm, digits, period, 0 };
}

OTPAccount hotp(quint64 counter)
{
    // The period of 30 is only a filler here, since a counter-based code does not depend on time.
    return OTPAccount { QUuid::createUuid(), u"Acme"_s, u"alice"_s, rfcSeed20,
        OTPAccount::Kind::hotp, OTPAccount::Algorithm::sha1, 6, 30, counter };
}

} // namespace

class OTPAccountTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hotpVectors_data()
    {
        QTest::addColumn<quint64>("counter");
        QTest::addColumn<QString>("code");
        // The position in the array is the counter: the code for counter 1 is 287082.
        const char* codes[] = { "755224", "287082", "359152", "969429", "338314", "254676",
            "287922", "162583", "399871", "520489" };
        for (quint64 counter = 0; counter < 10; ++counter)
            QTest::addRow("counter %llu", counter)
                << counter << QString::fromLatin1(codes[counter]);
    }

    void hotpVectors()
    {
        QFETCH(quint64, counter);
        QFETCH(QString, code);
        QCOMPARE(OTP::code(rfcSeed20, counter, 6, OTPAccount::Algorithm::sha1), code);
        // The account ignores the date for counter-based codes.
        QCOMPARE(hotp(counter).code(at(0)), code);
        QCOMPARE(hotp(counter).code(at(2000000000000)), code);
    }

    void totpVectors_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<OTPAccount::Algorithm>("algorithm");
        QTest::addColumn<QString>("code");
        // One row gives three tests, one for each hash. The last time, 20000000000 s, does not fit
        // in 32 bits, so a narrowed time would give another step and another code.
        const struct {
            qint64 seconds;
            const char *sha1, *sha256, *sha512;
        } rows[] = {
            { 59, "94287082", "46119246", "90693936" },
            { 1111111109, "07081804", "68084774", "25091201" },
            { 1111111111, "14050471", "67062674", "99943326" },
            { 1234567890, "89005924", "91819424", "93441116" },
            { 2000000000, "69279037", "90698825", "38618901" },
            { 20000000000, "65353130", "77737706", "47863826" },
        };
        for (const auto& row : rows) {
            QTest::addRow("%lld sha1", row.seconds)
                << row.seconds << OTPAccount::Algorithm::sha1 << QString::fromLatin1(row.sha1);
            QTest::addRow("%lld sha256", row.seconds)
                << row.seconds << OTPAccount::Algorithm::sha256 << QString::fromLatin1(row.sha256);
            QTest::addRow("%lld sha512", row.seconds)
                << row.seconds << OTPAccount::Algorithm::sha512 << QString::fromLatin1(row.sha512);
        }
    }

    void totpVectors()
    {
        QFETCH(qint64, seconds);
        QFETCH(OTPAccount::Algorithm, algorithm);
        QFETCH(QString, code);
        // The expected codes hold only for the seed whose length matches the hash, so the key
        // changes with the algorithm.
        const QByteArray seed = algorithm == OTPAccount::Algorithm::sha1 ? rfcSeed20
            : algorithm == OTPAccount::Algorithm::sha256                 ? rfcSeed32
                                                                         : rfcSeed64;
        // 59 s lies in step 59 / 30 = 1, which runs from 30000 to 59999 ms. The second check, at
        // 59999 ms, is therefore still in the same step.
        QCOMPARE(totp(seed, algorithm, 8, 30).code(at(seconds * 1000)), code);
        // The fraction of a second does not move the step.
        QCOMPARE(totp(seed, algorithm, 8, 30).code(at(seconds * 1000 + 999)), code);
    }

    void agreesWithOathtool_data()
    {
        QTest::addColumn<QByteArray>("secret");
        QTest::addColumn<OTPAccount::Algorithm>("algorithm");
        QTest::addColumn<qint64>("digits");
        QTest::addColumn<qint64>("period");
        QTest::addColumn<qint64>("seconds");

        const QByteArray shortKey = QByteArray::fromHex("0102030405");
        // HMAC hashes a key first when it exceeds the block. 100 bytes do so for the 64-byte block
        // of SHA-1 and SHA-256, while the 128-byte block of SHA-512 takes them as they are.
        const QByteArray longKey = QByteArray(100, '\x5a'); // longer than a hash block
        QTest::newRow("sha1 6 30")
            << shortKey << OTPAccount::Algorithm::sha1 << 6LL << 30LL << 1700000000LL;
        QTest::newRow("sha1 7 60")
            << rfcSeed20 << OTPAccount::Algorithm::sha1 << 7LL << 60LL << 1700000059LL;
        QTest::newRow("sha256 6 45")
            << shortKey << OTPAccount::Algorithm::sha256 << 6LL << 45LL << 1234567890LL;
        QTest::newRow("sha256 8 30 long key")
            << longKey << OTPAccount::Algorithm::sha256 << 8LL << 30LL << 1893456000LL;
        QTest::newRow("sha512 6 30")
            << rfcSeed64 << OTPAccount::Algorithm::sha512 << 6LL << 30LL << 1000000000LL;
        QTest::newRow("sha512 8 90 long key")
            << longKey << OTPAccount::Algorithm::sha512 << 8LL << 90LL << 4102444800LL;
        // The last second of a step: 86399 / 10 = 8639, and the next step starts at 86400.
        QTest::newRow("sha1 8 10")
            << longKey << OTPAccount::Algorithm::sha1 << 8LL << 10LL << 86399LL;
    }

    void agreesWithOathtool()
    {
        QFETCH(QByteArray, secret);
        QFETCH(OTPAccount::Algorithm, algorithm);
        QFETCH(qint64, digits);
        QFETCH(qint64, period);
        QFETCH(qint64, seconds);

        QProcess oathtool;
        // oathtool reads the key as hexadecimal by default, and "@" marks a time in seconds since
        // 1970. The names from toString() are passed on as they are, so they must be those that
        // oathtool knows.
        oathtool.start(u"oathtool"_s,
            { u"--totp="_s + toString(algorithm), u"--digits=%1"_s.arg(digits),
                u"--time-step-size=%1s"_s.arg(period), u"--now=@%1"_s.arg(seconds),
                QString::fromLatin1(secret.toHex()) });
        // Returns false for a program that never started as well, so a missing oathtool ends here
        // with a clear message.
        QVERIFY2(oathtool.waitForFinished(10000), "oathtool did not run");
        QCOMPARE(oathtool.exitCode(), 0);
        const QString expected = QString::fromLatin1(oathtool.readAllStandardOutput().trimmed());
        // Checked first, so an empty or cut output is reported as such and not as a wrong code.
        QCOMPARE(expected.size(), int(digits));
        QCOMPARE(totp(secret, algorithm, digits, period).code(at(seconds * 1000)), expected);
    }

    // The limits of the computation: digits outside 6 to 8, a code that starts with zeros, the
    // largest counter and an empty key.
    void codeEdges()
    {
        // Digits are clamped at generation and kept as stored.
        const OTPAccount four = totp(rfcSeed20, OTPAccount::Algorithm::sha1, 4, 30);
        // 59 s is step 1 and four digits count as six, which gives the code of counter 1. Ten
        // digits count as eight: 94287082, which ends in the same six.
        QCOMPARE(four.code(at(59000)), u"287082"_s);
        QCOMPARE(four.digits, 4);
        QCOMPARE(
            totp(rfcSeed20, OTPAccount::Algorithm::sha1, 10, 30).code(at(59000)), u"94287082"_s);
        // Leading zeros are kept.
        QCOMPARE(OTP::code(rfcSeed20, 36, 6, OTPAccount::Algorithm::sha1), u"003784"_s);
        // All eight bytes of the counter count, most significant first.
        QCOMPARE(OTP::code(rfcSeed20, std::numeric_limits<quint64>::max(), 6,
                     OTPAccount::Algorithm::sha1),
            u"094451"_s);
        // An empty key still gives a code.
        QCOMPARE(OTP::code({}, 0, 6, OTPAccount::Algorithm::sha1), u"328482"_s);
    }

    void timeSteps_data()
    {
        QTest::addColumn<qint64>("period");
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<quint64>("counter");
        QTest::addColumn<int>("secondsLeft");

        // 60000 ms is the start of step 2, so a full 30 s remain: the count runs from the period
        // down to 1 and does not show 0.
        QTest::newRow("30 s, at a multiple") << 30LL << 60000LL << 2ULL << 30;
        // 89999 ms count as 89 whole seconds; 89 mod 30 = 29, which leaves 1.
        QTest::newRow("30 s, last second") << 30LL << 89999LL << 2ULL << 1;
        QTest::newRow("30 s, mid step") << 30LL << 75500LL << 2ULL << 15;
        QTest::newRow("period 1") << 1LL << 12345678LL << 12345ULL << 1;
        // A period below 1 counts as 1: 12345678 ms are 12345 whole seconds and so 12345 steps.
        // Dividing by the stored 0 would be undefined.
        QTest::newRow("period 0") << 0LL << 12345678LL << 12345ULL << 1;
        QTest::newRow("negative period") << -30LL << 12345678LL << 12345ULL << 1;
        // Times before 1970 count as time zero, so the step is 0 and the full period remains,
        // instead of a negative step wrapping round to a huge counter.
        QTest::newRow("before 1970") << 30LL << -86400000LL << 0ULL << 30;
        QTest::newRow("just before 1970") << 30LL << -500LL << 0ULL << 30;
    }

    void timeSteps()
    {
        QFETCH(qint64, period);
        QFETCH(qint64, msecs);
        QFETCH(quint64, counter);
        QFETCH(int, secondsLeft);
        const OTPAccount account = totp(rfcSeed20, OTPAccount::Algorithm::sha1, 6, period);
        // The expected code is computed directly from the counter, so this row checks the step
        // alone and not the hashing.
        QCOMPARE(
            account.code(at(msecs)), OTP::code(rfcSeed20, counter, 6, OTPAccount::Algorithm::sha1));
        QCOMPARE(account.secondsLeft(at(msecs)), secondsLeft);
    }

    void used()
    {
        const OTPAccount counterBased = hotp(5);
        // A counter-based code does not expire, and 0 stands for that.
        QCOMPARE(counterBased.secondsLeft(at(12345)), 0);
        // used() gives the code for the present counter together with the account to store next.
        // The account itself is const and stays at 5: the caller has to save the next one, or the
        // same code comes again.
        const auto use = counterBased.used(at(0));
        QVERIFY(use);
        QCOMPARE(use->code, u"254676"_s);
        QCOMPARE(use->next.counter, 6ULL);
        QCOMPARE(counterBased.counter, 5ULL);
        OTPAccount advanced = counterBased;
        advanced.counter = 6;
        // Compares whole accounts, so nothing but the counter may differ.
        QVERIFY(use->next == advanced);

        const OTPAccount timeBased = totp(rfcSeed20, OTPAccount::Algorithm::sha1, 8, 30);
        const auto timeUse = timeBased.used(at(59000));
        QVERIFY(timeUse);
        QCOMPARE(timeUse->code, u"94287082"_s);
        // A time-based account has nothing to advance, so the next account equals the present one.
        QVERIFY(timeUse->next == timeBased);

        // A counter at its largest value cannot be advanced: no code rather than a reused one.
        QVERIFY(!hotp(std::numeric_limits<quint64>::max()).used(at(0)));
    }

    void grouped_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("6") << u"123456"_s << u"123 456"_s;
        // The first group takes half of the digits, rounded down: 7 / 2 = 3, then the remaining 4.
        QTest::newRow("7") << u"1234567"_s << u"123 4567"_s;
        QTest::newRow("8") << u"12345678"_s << u"1234 5678"_s;
        QTest::newRow("leading zeros") << u"004217"_s << u"004 217"_s;
        // Codes shorter than six digits are left in one piece.
        QTest::newRow("5 unchanged") << u"12345"_s << u"12345"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void grouped()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QCOMPARE(OTP::grouped(code), shown);
    }

    void displayNames()
    {
        QCOMPARE(displayName(u"GitHub"_s, u"work"_s), u"GitHub · work"_s);
        QCOMPARE(displayName(QString(), u"work"_s), u"work"_s);
        // The separator appears only between two parts that are not empty.
        QCOMPARE(displayName(u"GitHub"_s, QString()), u"GitHub"_s);
        QCOMPARE(displayName(QString(), QString()), QString());
        QCOMPARE(hotp(0).displayName(), u"Acme · alice"_s);
    }

    void rawValues()
    {
        QCOMPARE(toString(OTPAccount::Kind::hotp), u"hotp"_s);
        QCOMPARE(toString(OTPAccount::Algorithm::sha512), u"sha512"_s);
        QVERIFY(fromString<OTPAccount::Kind>(u"totp"_s) == OTPAccount::Kind::totp);
        // The stored names match exactly: another case is refused and not corrected.
        QVERIFY(!fromString<OTPAccount::Kind>(u"TOTP"_s));
        QVERIFY(fromString<OTPAccount::Algorithm>(u"sha256"_s) == OTPAccount::Algorithm::sha256);
        QVERIFY(!fromString<OTPAccount::Algorithm>(u"SHA256"_s));
    }

    void jsonForm()
    {
        const OTPAccount account { QUuid(u"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"_s),
            u"Gît/Hub \"x\""_s, u"work"_s, QByteArray::fromHex("00ff10"), OTPAccount::Kind::hotp,
            OTPAccount::Algorithm::sha256, 8, 30, 18446744073709551615ULL };
        const QByteArray json = account.toJson();
        // Compares the exact bytes: the order of the keys, the UUID in capitals although it was
        // given in small letters, é-like letters as plain UTF-8, the slash without a backslash,
        // and the counter written out in full as an integer.
        QCOMPARE(json,
            QByteArray(
                "{\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"issuer\":\"G\xc3\xaet/Hub "
                "\\\"x\\\"\",\"label\":\"work\",\"secret\":\"AP8Q\",\"kind\":\"hotp\","
                "\"algorithm\":\"sha256\",\"digits\":8,\"period\":30,"
                "\"counter\":18446744073709551615}"));
        const auto back = OTPAccount::fromJson(json);
        QVERIFY(back);
        QVERIFY(*back == account);
    }

    void namesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        // A reader that drops a byte-order mark at the start of a text would lose this first
        // character.
        QTest::newRow("byte-order mark first") << u"\uFEFFalice"_s;
        QTest::newRow("byte-order mark alone") << u"\uFEFF"_s;
        // Half of a surrogate pair has no valid UTF-8 form, so a plain conversion would replace it
        // and the name would not come back the same.
        QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + u"x"_s;
        // Starts with a zero character, at which a zero-terminated string would end.
        QTest::newRow("controls, quotes, slash") << QString(QChar(0)) + u"\"\\\n\t/\u2028"_s;
        QTest::newRow("past U+FFFF") << u"😀 Zénith"_s;
    }

    void namesRoundTrip()
    {
        // The record is shared with the AutoFill program: what one writes, the other reads
        // back exactly, and writes again the same.
        QFETCH(QString, name);
        OTPAccount account = hotp(7);
        account.issuer = name;
        // Doubled, so that the special character also stands in the middle of a text and not just
        // at its start.
        account.label = name + name;
        const QByteArray json = account.toJson();
        const auto back = OTPAccount::fromJson(json);
        QVERIFY(back);
        QCOMPARE(back->issuer, account.issuer);
        QCOMPARE(back->label, account.label);
        QCOMPARE(back->toJson(), json);
    }

    void counterStaysExact_data()
    {
        QTest::addColumn<quint64>("counter");
        QTest::newRow("zero") << 0ULL;
        // The first whole number a double cannot hold: passed through one, it would come back as
        // 9007199254740992.
        QTest::newRow("2^53 + 1") << 9007199254740993ULL;
        // Too large for a signed 64-bit integer, so it must be read as unsigned.
        QTest::newRow("2^63 + 1") << 9223372036854775809ULL;
        QTest::newRow("largest") << 18446744073709551615ULL;
    }

    void counterStaysExact()
    {
        QFETCH(quint64, counter);
        const auto back = OTPAccount::fromJson(hotp(counter).toJson());
        QVERIFY(back);
        QCOMPARE(back->counter, counter);
    }

    // The reader must not depend on the layout that toJson() gives: here the keys come in reverse,
    // with spaces, line breaks, an escaped é and a UUID in small letters.
    void readsAnyKeyOrder()
    {
        const QByteArray json
            = " { \"counter\" : 7, \"period\": 60, \"digits\": 7,\n"
              "\"algorithm\": \"sha512\", \"kind\": \"totp\", \"secret\": \"MTIz\",\n"
              "\"label\": \"b\\u00e9\", \"issuer\": \"x\",\n"
              "\"id\": \"e621e1f8-c36c-495a-93fc-0c247a3e6e5f\" } ";
        const auto account = OTPAccount::fromJson(json);
        QVERIFY(account);
        QCOMPARE(account->id, QUuid(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s));
        QCOMPARE(account->label, u"bé"_s);
        QCOMPARE(account->secret, QByteArray("123"));
        QCOMPARE(account->counter, 7ULL);
        QCOMPARE(account->digits, 7);
        QCOMPARE(account->period, 60);
        QVERIFY(account->algorithm == OTPAccount::Algorithm::sha512);
    }

    void unreadableRecords_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value"); // raw JSON; empty = key left out

        QTest::newRow("no counter") << u"counter"_s << QByteArray();
        QTest::newRow("no id") << u"id"_s << QByteArray();
        QTest::newRow("no issuer") << u"issuer"_s << QByteArray();
        QTest::newRow("no secret") << u"secret"_s << QByteArray();
        QTest::newRow("id not a UUID") << u"id"_s << QByteArray("\"E621E1F8\"");
        QTest::newRow("issuer a number") << u"issuer"_s << QByteArray("3");
        QTest::newRow("label null") << u"label"_s << QByteArray("null");
        QTest::newRow("kind in capitals") << u"kind"_s << QByteArray("\"TOTP\"");
        QTest::newRow("unknown algorithm") << u"algorithm"_s << QByteArray("\"md5\"");
        // The decoding must be strict. A lenient one skips the "!" and would return a different
        // secret without any error.
        QTest::newRow("secret not base64") << u"secret"_s << QByteArray("\"M!Iz\"");
        // Two bytes need a closing "=" to fill the group of four characters; without it the record
        // is refused.
        QTest::newRow("secret without padding") << u"secret"_s << QByteArray("\"AP8\"");
        QTest::newRow("secret url-safe") << u"secret"_s << QByteArray("\"_-8Q\"");
        QTest::newRow("digits text") << u"digits"_s << QByteArray("\"6\"");
        QTest::newRow("period fraction") << u"period"_s << QByteArray("30.5");
        QTest::newRow("counter negative") << u"counter"_s << QByteArray("-1");
        // 2^64, one more than the largest counter, which must be refused and not wrapped to 0 or
        // cut to the largest.
        QTest::newRow("counter past 64 bits") << u"counter"_s << QByteArray("18446744073709551616");
        QTest::newRow("counter fraction") << u"counter"_s << QByteArray("1.5");
        // Equals 1000, but only plain digits are accepted for the counter.
        QTest::newRow("counter exponent") << u"counter"_s << QByteArray("1e3");
        QTest::newRow("counter text") << u"counter"_s << QByteArray("\"5\"");
        // The value closes the first label and opens a second, giving "label":"a","label":"b".
        // Neither may win silently.
        QTest::newRow("repeated key") << u"label"_s << QByteArray("\"a\",\"label\":\"b\"");
    }

    void unreadableRecords()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        // A valid record in pieces. Each row replaces or leaves out one field, so the other eight
        // cannot be the reason for a refusal.
        const QList<QPair<QString, QByteArray>> fields {
            { u"id"_s, "\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\"" }, { u"issuer"_s, "\"x\"" },
            { u"label"_s, "\"y\"" }, { u"secret"_s, "\"AP8Q\"" }, { u"kind"_s, "\"totp\"" },
            { u"algorithm"_s, "\"sha1\"" }, { u"digits"_s, "6" }, { u"period"_s, "30" },
            { u"counter"_s, "0" }
        };
        QByteArrayList members;
        for (const auto& [name, raw] : fields) {
            if (name != key)
                members.append('"' + name.toUtf8() + "\":" + raw);
            else if (!value.isEmpty())
                members.append('"' + name.toUtf8() + "\":" + value);
        }
        QVERIFY(OTPAccount::fromJson("{" + members.join(',') + "}") == std::nullopt);
        // The same record with the original value reads.
        QByteArrayList whole;
        // The counterpart to the refusal above: if the base record did not read, every row would
        // pass without testing its own field.
        for (const auto& [name, raw] : fields)
            whole.append('"' + name.toUtf8() + "\":" + raw);
        QVERIFY(OTPAccount::fromJson("{" + whole.join(',') + "}"));
    }

    void unreadableDocuments()
    {
        const QByteArray valid = hotp(3).toJson();
        QVERIFY(OTPAccount::fromJson(valid));
        // Only the closing brace is missing, so all the fields are there and still the record must
        // not be read.
        QVERIFY(!OTPAccount::fromJson(valid.chopped(1)));
        // A valid record inside an array is not a record: the outermost value has to be the
        // object.
        QVERIFY(!OTPAccount::fromJson("[" + valid + "]"));
        QVERIFY(!OTPAccount::fromJson(QByteArray()));
        QVERIFY(!OTPAccount::fromJson("not json"));
    }

    void ignoresFurtherKeysAndNesting()
    {
        // A key written by a later version, holding strings and brackets, does not hide the
        // counter.
        QByteArray json = hotp(42).toJson();
        // Goes in right after the opening brace, so a nested "counter", a brace inside a string
        // and the word as a plain value all come before the real key. A search through the text,
        // or a count of braces that ignores strings, would stop at the wrong place.
        json.insert(1, "\"note\":{\"counter\":[1,\"}\\\"\"],\"x\":\"counter\"},");
        const auto account = OTPAccount::fromJson(json);
        QVERIFY(account);
        QCOMPARE(account->counter, 42ULL);
    }
};

TAVIO_TEST(OTPAccountTest)
#include "OTPAccountTest.moc"
