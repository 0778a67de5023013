#include "Notifications/Welcome.h"
#include "Base/Defaults.h"
#include "Notifications/SettingsSearch.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QDateTime instant(const QString& iso)
{
    const QDateTime at = QDateTime::fromString(iso, Qt::ISODate);
    Q_ASSERT(at.isValid());
    return at;
}

} // namespace

class WelcomeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void texts()
    {
        QCOMPARE(Welcome::sinceKey, u"welcome.since"_s);
        QCOMPARE(Welcome::dismissedKey, u"welcome.dismissed"_s);
        QCOMPARE(Welcome::days, 7);
        QCOMPARE(Welcome::title, u"Que fait Tavio ?"_s);
        // Escapes for the typographic characters, so a look-alike cannot slip through.
        QCOMPARE(Welcome::lines,
            (QStringList {
                u"Il te pr\u00e9vient : les alertes de Orbeline et d\u2019Ruddo arrivent ici, dans l\u2019encoche."_s,
                u"Il note ton temps : \u00ab D\u00e9marrer \u00bb le minuteur, puis envoie tes heures \u00e0 Orbeline."_s,
                u"Il ouvre tout : Alt+Espace, puis tape une app, un lien ou \u00ab demain 9h appeler Tilo \u00bb."_s,
                u"Il garde ta journ\u00e9e : clique sur \u00ab Ma journ\u00e9e \u00bb pour tes t\u00e2ches, rendez-vous et rappels."_s,
            }));
    }

    void isVisible_data()
    {
        QTest::addColumn<QString>("since"); // empty: no first-launch date
        QTest::addColumn<bool>("dismissed");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("visible");

        QTest::newRow("6 days 23 hours")
            << u"2025-05-01T12:00:00Z"_s << false << u"2025-05-08T11:00:00Z"_s << true;
        QTest::newRow("exactly 7 x 24 hours")
            << u"2025-05-01T12:00:00Z"_s << false << u"2025-05-08T12:00:00Z"_s << false;
        QTest::newRow("1 ms short of 7 days")
            << u"2025-05-01T12:00:00.000Z"_s << false << u"2025-05-08T11:59:59.999Z"_s << true;
        QTest::newRow("a month later")
            << u"2025-05-01T12:00:00Z"_s << false << u"2025-06-01T12:00:00Z"_s << false;
        // Seven calendar days over the spring clock change are only 167 hours.
        QTest::newRow("by the clock, not by days")
            << u"2025-03-25T12:00:00+01:00"_s << false << u"2025-04-01T12:00:00+02:00"_s << true;
        QTest::newRow("first launch in the future")
            << u"2025-05-09T12:00:00Z"_s << false << u"2025-05-01T12:00:00Z"_s << true;
        QTest::newRow("dismissed on the first day")
            << u"2025-05-01T12:00:00Z"_s << true << u"2025-05-01T13:00:00Z"_s << false;
        QTest::newRow("dismissed, future date")
            << u"2025-05-09T12:00:00Z"_s << true << u"2025-05-01T12:00:00Z"_s << false;
        QTest::newRow("no date") << QString() << false << u"2025-05-01T12:00:00Z"_s << false;
    }

    void isVisible()
    {
        QFETCH(QString, since);
        QFETCH(bool, dismissed);
        QFETCH(QString, now);
        QFETCH(bool, visible);

        const std::optional<QDateTime> first
            = since.isEmpty() ? std::nullopt : std::optional(instant(since));
        QCOMPARE(Welcome::isVisible(first, dismissed, instant(now)), visible);
    }

    void stored_data()
    {
        QTest::addColumn<QVariant>("since"); // invalid: nothing stored
        QTest::addColumn<QVariant>("dismissed");
        QTest::addColumn<bool>("hasDate");
        QTest::addColumn<bool>("visible");

        // now is 1,750,000,000 s after 1970.
        QTest::newRow("nothing stored") << QVariant() << QVariant() << false << false;
        QTest::newRow("a day ago") << QVariant(1749913600.25) << QVariant() << true << true;
        QTest::newRow("a day ago, whole seconds")
            << QVariant(qlonglong(1749913600)) << QVariant() << true << true;
        QTest::newRow("8 days ago") << QVariant(1749308800.0) << QVariant() << true << false;
        QTest::newRow("zero means no date") << QVariant(0.0) << QVariant() << false << false;
        QTest::newRow("text is no date")
            << QVariant(u"1749913600"_s) << QVariant() << false << false;
        QTest::newRow("dismissed") << QVariant(1749913600.0) << QVariant(true) << true << false;
        QTest::newRow("not dismissed") << QVariant(1749913600.0) << QVariant(false) << true << true;
        QTest::newRow("out of range") << QVariant(1e300) << QVariant() << false << false;
    }

    void stored()
    {
        QFETCH(QVariant, since);
        QFETCH(QVariant, dismissed);
        QFETCH(bool, hasDate);
        QFETCH(bool, visible);

        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        if (since.isValid())
            defaults.set(Welcome::sinceKey, since);
        if (dismissed.isValid())
            defaults.set(Welcome::dismissedKey, dismissed);

        const std::optional<QDateTime> first = Welcome::storedSince(defaults);
        QCOMPARE(first.has_value(), hasDate);
        if (first)
            QCOMPARE(first->toMSecsSinceEpoch(), qint64(since.toDouble() * 1000));
        QCOMPARE(Welcome::storedDismissed(defaults), dismissed.isValid() && dismissed.toBool());
        QCOMPARE(Welcome::isVisible(defaults, QDateTime::fromSecsSinceEpoch(1750000000, Qt::UTC)),
            visible);
    }

    void settingsSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<bool>("expected");

        const QStringList sounds { u"Sons"_s, u"Notifications"_s };
        QTest::newRow("substring, case folded")
            << u"Rappel"_s << QStringList { u"Heures"_s, u"rappels"_s } << true;
        QTest::newRow("accents folded in keywords")
            << u"ecran"_s << QStringList { u"Écran"_s } << true;
        QTest::newRow("accents folded in the query")
            << u"ÉCRAN"_s << QStringList { u"ecran"_s } << true;
        QTest::newRow("two words, two keywords") << u"son notif"_s << sounds << true;
        QTest::newRow("any order") << u"notif son"_s << sounds << true;
        QTest::newRow("one word missing") << u"son notif"_s << QStringList { u"Sons"_s } << false;
        QTest::newRow("not across keywords") << u"sonsnotif"_s << sounds << false;
        QTest::newRow("tab and line break split") << u"\tson\nnotif "_s << sounds << true;
        QTest::newRow("non-breaking space splits") << u"son\u00A0notif"_s << sounds << true;
        QTest::newRow("spaces only") << u"   "_s << sounds << false;
        QTest::newRow("white space only") << u" \t\n"_s << sounds << false;
        QTest::newRow("empty query") << QString() << sounds << false;
        QTest::newRow("no keywords") << u"son"_s << QStringList() << false;
    }

    void settingsSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, keywords);
        QFETCH(bool, expected);

        QCOMPARE(SettingsSearch::matches(query, keywords), expected);
    }
};

TAVIO_TEST(WelcomeTest)
#include "WelcomeTest.moc"
