#include "Base/BuildSettings.h"
#include "Base/Defaults.h"
#include "Sources/Ntfy.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QString pushHost = QString::fromLatin1(BuildSettings::pushHost);
const QString servicesHost = QString::fromLatin1(BuildSettings::ntfyRetiredServicesHost);
const QString mailHost = QString::fromLatin1(BuildSettings::ntfyRetiredMailHost);

QVariantMap cursor(const QVariant& time, const QString& id = {})
{
    QVariantMap map;
    if (time.isValid())
        map.insert(u"time"_s, time);
    if (!id.isEmpty())
        map.insert(u"id"_s, id);
    return map;
}
} // namespace

class NtfyRenameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renamed_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");

        QTest::newRow("services host")
            << u"https://%1"_s.arg(servicesHost) << u"https://%1"_s.arg(pushHost);
        QTest::newRow("mail host, upper case, port and path") << u"https://%1:8443/ntfy?x=1"_s.arg(
            mailHost.toUpper()) << u"https://%1:8443/ntfy?x=1"_s.arg(pushHost);
        QTest::newRow("other host") << u"https://ntfy.sh"_s << u"https://ntfy.sh"_s;
        QTest::newRow("no host") << u"ntfy"_s << u"ntfy"_s;
        QTest::newRow("does not parse")
            << u"https://exa mple.com:x"_s << u"https://exa mple.com:x"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void renamed()
    {
        QFETCH(QString, server);
        QFETCH(QString, expected);
        QCOMPARE(Ntfy::renamed(server), expected);
    }

    void cursorKeyCarriesTheNewestCursorOver()
    {
        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        const QString passed = u"https://%1"_s.arg(mailHost);
        const QString viaServices = u"https://%1"_s.arg(servicesHost);
        defaults.set(u"ntfy.cursor."_s + passed, cursor(100LL, u"a"_s));
        defaults.set(u"ntfy.cursor."_s + viaServices, cursor(200LL, u"b"_s));

        const QString key = Ntfy::cursorKey(passed, defaults);

        QCOMPARE(key, u"ntfy.cursor.https://%1"_s.arg(pushHost));
        QCOMPARE(defaults.dictionary(key), cursor(200LL, u"b"_s));
        QVERIFY(defaults.contains(u"ntfy.cursor."_s + passed));
        QVERIFY(defaults.contains(u"ntfy.cursor."_s + viaServices));
    }

    void cursorKeyTiesAndBadTimes_data()
    {
        QTest::addColumn<QVariant>("firstTime");
        QTest::addColumn<QVariant>("secondTime");
        QTest::addColumn<QString>("expectedId");

        QTest::newRow("tie: the address passed in wins")
            << QVariant(50LL) << QVariant(50LL) << u"first"_s;
        QTest::newRow("text time counts as 0")
            << QVariant(u"900"_s) << QVariant(1LL) << u"second"_s;
        QTest::newRow("missing time counts as 0") << QVariant() << QVariant(0LL) << u"first"_s;
        QTest::newRow("double time counts as 0") << QVariant(900.5) << QVariant(3LL) << u"second"_s;
    }

    void cursorKeyTiesAndBadTimes()
    {
        QFETCH(QVariant, firstTime);
        QFETCH(QVariant, secondTime);
        QFETCH(QString, expectedId);
        TempEnv env;
        Defaults third(env.path(u"third.json"_s));
        third.set(u"ntfy.cursor.https://%1"_s.arg(mailHost), cursor(firstTime, u"first"_s));
        third.set(u"ntfy.cursor.https://%1"_s.arg(servicesHost), cursor(secondTime, u"second"_s));
        const QString moved = Ntfy::cursorKey(u"https://%1"_s.arg(mailHost), third);
        QCOMPARE(moved, u"ntfy.cursor.https://%1"_s.arg(pushHost));
        QVERIFY(third.dictionary(moved));
        QCOMPARE(third.dictionary(moved)->value(u"id"_s).toString(), expectedId);

        // Once the key holds a value it is returned at once and nothing moves again.
        third.set(u"ntfy.cursor.https://%1"_s.arg(servicesHost), cursor(999LL, u"later"_s));
        QCOMPARE(Ntfy::cursorKey(u"https://%1"_s.arg(mailHost), third), moved);
        QCOMPARE(third.dictionary(moved)->value(u"id"_s).toString(), expectedId);
    }

    void cursorKeyWritesNothingWhenNothingIsSaved()
    {
        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        const QString key = Ntfy::cursorKey(u"https://%1"_s.arg(servicesHost), defaults);
        QCOMPARE(key, u"ntfy.cursor.https://%1"_s.arg(pushHost));
        QVERIFY(!defaults.contains(key));
        QVERIFY(!QFile::exists(defaults.path()));
    }
};

TAVIO_TEST(NtfyRenameTest)
#include "NtfyRenameTest.moc"
