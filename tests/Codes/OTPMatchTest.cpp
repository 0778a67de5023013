#include "Codes/OTPMatch.h"
#include "Codes/OTPKeychain.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

OTPEntry entry(const QString& issuer, const QString& label = QString())
{
    return OTPEntry { QUuid::createUuid(), issuer, label };
}

QStringList names(const QList<OTPEntry>& entries)
{
    QStringList result;
    for (const OTPEntry& e : entries)
        result.append(e.displayName());
    return result;
}

std::optional<QString> none()
{
    return std::nullopt;
}

} // namespace

class OTPMatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ranksByIssuerThenLabel()
    {
        const QList<OTPEntry> entries { entry(u"Zenith"_s), entry(u"Acme Cloud"_s),
            entry(QString(), u"acme-admin"_s), entry(u"Acme"_s), entry(u"The Acme"_s) };
        // accounts and com are stop labels: the one token is acme.
        QCOMPARE(names(OTPMatch::rank(entries, u"accounts.acme.com"_s)),
            QStringList({ u"Acme"_s, u"Acme Cloud"_s, u"The Acme"_s, u"acme-admin"_s }));
    }

    void foldsAndAddsTokens()
    {
        const QList<OTPEntry> entries { entry(u"Paris Café"_s), entry(u"cafe"_s),
            entry(u"Boulangerie"_s, u"café@paris.fr"_s) };
        // cafe: 40 / 100 / 20; paris: 60 / 0 / 20. Equal totals keep the given order.
        QCOMPARE(names(OTPMatch::rank(entries, u"Café PARIS"_s)),
            QStringList({ u"Paris Café"_s, u"cafe"_s, u"Boulangerie · café@paris.fr"_s }));
        // A repeated token counts each time.
        QCOMPARE(
            names(OTPMatch::rank(QList<OTPEntry> { entry(u"x"_s, u"acme"_s), entry(u"acmex"_s) },
                u"acme acme acme acme"_s)),
            QStringList({ u"acmex"_s, u"x · acme"_s }));
        // Words without a full stop count whatever their length.
        QCOMPARE(
            names(OTPMatch::rank(QList<OTPEntry> { entry(u"Go"_s), entry(u"Zed"_s) }, u"go"_s)),
            QStringList({ u"Go"_s }));
    }

    void equalScoresKeepTheGivenOrder()
    {
        const QList<OTPEntry> entries { entry(u"Acme B"_s), entry(u"Acme A"_s),
            entry(u"Acme C"_s) };
        QCOMPARE(names(OTPMatch::rank(entries, u"acme"_s)),
            QStringList({ u"Acme B"_s, u"Acme A"_s, u"Acme C"_s }));

        // Names equal but for case keep their order in the alphabetical list too.
        const QList<OTPEntry> sameName { entry(u"acme"_s), entry(u"Zed"_s), entry(u"ACME"_s),
            entry(u"Acme"_s) };
        const auto others = OTPMatch::ordered(sameName, QString()).others;
        QCOMPARE(names(others), QStringList({ u"acme"_s, u"ACME"_s, u"Acme"_s, u"Zed"_s }));
        QVERIFY(others[0].id == sameName[0].id && others[1].id == sameName[2].id);
    }

    void ordered()
    {
        const OTPEntry beta = entry(u"Beta"_s), alpha = entry(u"alpha"_s),
                       acme = entry(u"Acme"_s, u"z"_s), emptyName = entry(QString());
        const QList<OTPEntry> entries { beta, alpha, acme, emptyName };
        const QStringList alphabetical { QString(), u"Acme · z"_s, u"alpha"_s, u"Beta"_s };

        auto split = OTPMatch::ordered(entries, u"acme.com"_s);
        QCOMPARE(names(split.matching), QStringList({ u"Acme · z"_s }));
        QCOMPARE(names(split.others), QStringList({ QString(), u"alpha"_s, u"Beta"_s }));

        split = OTPMatch::ordered(entries, QString());
        QVERIFY(split.matching.isEmpty());
        QCOMPARE(names(split.others), alphabetical);

        // No surviving token: nothing matches.
        split = OTPMatch::ordered(entries, u"ab.cd"_s);
        QVERIFY(split.matching.isEmpty());
        QCOMPARE(names(split.others), alphabetical);
        QVERIFY(OTPMatch::rank(entries, u"www.com"_s).isEmpty());

        // Spaces only: no words, so everything ranks, alphabetically.
        split = OTPMatch::ordered(entries, u"   "_s);
        QCOMPARE(names(split.matching), alphabetical);
        QVERIFY(split.others.isEmpty());
    }

    void worksOnAccounts()
    {
        const OTPAccount github { QUuid::createUuid(), u"GitHub"_s, u"work"_s, "k",
            OTPAccount::Kind::totp, OTPAccount::Algorithm::sha1, 6, 30, 0 };
        const OTPAccount other { QUuid::createUuid(), u"Other"_s, QString(), "k",
            OTPAccount::Kind::totp, OTPAccount::Algorithm::sha1, 6, 30, 0 };
        const auto split = OTPMatch::ordered(QList<OTPAccount> { other, github }, u"github.com"_s);
        QCOMPARE(split.matching.size(), 1);
        QVERIFY(split.matching[0] == github);
        QCOMPARE(split.others.size(), 1);
        QVERIFY(split.others[0] == other);
    }

    void siteHint_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("document"); // empty: none
        QTest::addColumn<QString>("hint");

        QTest::newRow("chrome suffix and stop words")
            << u"Connexion - Acme - Google Chrome"_s << QString() << u"Acme"_s;
        QTest::newRow("en dash safari") << u"Mon compte – Safari"_s << QString() << u"Mon"_s;
        QTest::newRow("firefox on linux")
            << u"Acme Portal — Mozilla Firefox"_s << QString() << u"Acme Portal"_s;
        QTest::newRow("chromium") << u"Vérification du code - Zénith - Chromium"_s << QString()
                                  << u"Zénith"_s;
        QTest::newRow("no browser") << u"Tableau de bord Acme"_s << QString() << u"Acme"_s;
        QTest::newRow("name without separator stays")
            << u"Acme Firefox"_s << QString() << u"Acme Firefox"_s;
        QTest::newRow("https document wins")
            << u"Connexion - Zenith - Firefox"_s << u"https://Accounts.Acme.com/login?x=1"_s
            << u"Accounts.Acme.com"_s;
        QTest::newRow("http with port and user")
            << QString() << u"http://me@Intra.example:8443/"_s << u"Intra.example"_s;
        QTest::newRow("file document uses the title")
            << u"Acme - Firefox"_s << u"file:///home/nilo/acme.html"_s << u"Acme"_s;
        QTest::newRow("schemes are exact")
            << u"Acme - Firefox"_s << u"HTTPS://acme.com/"_s << u"Acme"_s;
        QTest::newRow("nothing") << QString() << QString() << QString();
    }

    void siteHint()
    {
        QFETCH(QString, title);
        QFETCH(QString, document);
        QFETCH(QString, hint);
        const std::optional<QString> theTitle = title.isNull() ? none() : title;
        const std::optional<QString> theDocument = document.isEmpty() ? none() : document;
        QCOMPARE(OTPMatch::siteHint(theTitle, theDocument), hint);
    }

    void host()
    {
        QCOMPARE(OTPMatch::host(u"https://github.com/login/device"_s), u"github.com"_s);
        QCOMPARE(OTPMatch::host(u"github"_s), u"github"_s);
        QCOMPARE(OTPMatch::host(u"mailto:nilo@vun.fr"_s), u"mailto:nilo@vun.fr"_s);
    }
};

TAVIO_TEST(OTPMatchTest)
#include "OTPMatchTest.moc"
