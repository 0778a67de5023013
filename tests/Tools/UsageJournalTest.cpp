#include "Tools/UsageJournal.h"
#include "Tools/ReportProblem.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

const Calendar paris { QTimeZone("Europe/Paris"), Qt::Monday };

QDateTime at(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), paris.zone).toUTC();
}

UsageJournal::Day day(
    const QMap<QString, qint64>& from, const QMap<QString, qint64>& elsewhere, qint64 noResult = 0)
{
    return { from, elsewhere, noResult };
}

} // namespace

Q_DECLARE_METATYPE(OSVersion)

class UsageJournalTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keys()
    {
        QCOMPARE(UsageJournal::key(at(2026, 2, 3), paris), u"2026-02-03"_s);
        QCOMPARE(UsageJournal::key(at(987, 11, 30), paris), u"0987-11-30"_s);
        // 23:30 in Paris is already the next day there, not in UTC.
        QCOMPARE(
            UsageJournal::key(QDateTime(QDate(2026, 1, 1), QTime(23, 30), QTimeZone::utc()), paris),
            u"2026-01-02"_s);
    }

    void counting()
    {
        UsageJournal journal;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        journal.switched(QString(), now);
        journal.openedFromTavio(QString(), now);
        QCOMPARE(journal, UsageJournal {});
        journal.switched(u"Firefox"_s, now);
        journal.switched(u"Firefox"_s, now);
        journal.openedFromTavio(u"hub.fr"_s, now);
        journal.searchFoundNothing(now);
        QCOMPARE(journal.days.value(UsageJournal::key(now, Calendar::current())),
            day({ { u"hub.fr"_s, 1 } }, { { u"Firefox"_s, 2 } }, 1));
    }

    void labels_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("label");
        QTest::newRow("https page") << u"https://www.example.fr/a/b?q=secret"_s << u"example.fr"_s;
        QTest::newRow("http") << u"http://hub.fr"_s << u"hub.fr"_s;
        QTest::newRow("family app") << u"odrin://open?ref=vun:note/1"_s << u"app odrin"_s;
        QTest::newRow("mail") << u"mailto:a@b.fr"_s << u"app mailto"_s;
        QTest::newRow("folder") << u"file:///home/n/Documents/Projets/"_s << u"dossier Projets"_s;
        QTest::newRow("spaces") << u"pas une adresse du tout"_s << u"lien"_s;
        QTest::newRow("no scheme") << u"example"_s << u"lien"_s;
    }

    void labels()
    {
        QFETCH(QString, link);
        QFETCH(QString, label);
        QCOMPARE(UsageJournal::label(link), label);
    }

    void pruneKeepsThirtyFiveDays()
    {
        UsageJournal journal;
        const QDateTime now = at(2026, 3, 10);
        journal.days.insert(UsageJournal::key(now.addDays(-35), paris), day({}, {}, 1));
        journal.days.insert(UsageJournal::key(now.addDays(-36), paris), day({}, {}, 2));
        journal.days.insert(UsageJournal::key(now, paris), day({}, {}, 3));
        journal.prune(35, now, paris);
        QCOMPARE(journal.days.keys(), (QStringList { u"2026-02-03"_s, u"2026-03-10"_s }));
    }

    void weekAndSummary()
    {
        UsageJournal journal;
        const QDateTime ending = at(2026, 2, 9);
        journal.days.insert(
            u"2026-02-09"_s, day({ { u"hub.fr"_s, 2 } }, { { u"Firefox"_s, 3 } }, 1));
        journal.days.insert(u"2026-02-03"_s, day({ { u"hub.fr"_s, 1 } }, { { u"Zed"_s, 3 } }, 2));
        // Seven days before the end: outside the week.
        journal.days.insert(u"2026-02-02"_s, day({}, { { u"Firefox"_s, 50 } }, 9));

        QCOMPARE(journal.week(ending, paris),
            day({ { u"hub.fr"_s, 3 } }, { { u"Firefox"_s, 3 }, { u"Zed"_s, 3 } }, 3));
        QCOMPARE(journal.summary(ending, paris, 10),
            u"Ce que tu as ouvert ailleurs\n"
            "Du 3 févr. 2026 au 9 févr. 2026\n"
            "\n"
            "Apps ouvertes sans Tavio :\n"
            "- Firefox : 3 fois\n"
            "- Zed : 3 fois\n"
            "\n"
            "Ouvert depuis Tavio :\n"
            "- hub.fr : 3 fois\n"
            "\n"
            "Recherches sans résultat : 3\n"
            "\n"
            "Tavio ne garde que des comptes : ni ce que tu tapes, ni les titres, ni les adresses complètes."_s);
    }

    void summaryEdges()
    {
        const QString empty = UsageJournal {}.summary(at(2026, 8, 1), paris, 10);
        QCOMPARE(empty.count(u"- rien"_s), 2);
        QVERIFY(empty.contains(u"\nRecherches sans résultat : 0\n"_s));
        QVERIFY(empty.contains(u"Du 26 juil. 2026 au 1 août 2026"_s));

        UsageJournal journal;
        UsageJournal::Day busy;
        for (int i = 1; i <= 12; ++i)
            busy.elsewhere.insert(u"app%1"_s.arg(i, 2, 10, QChar(u'0')), i);
        journal.days.insert(u"2026-08-01"_s, busy);
        const QString text = journal.summary(at(2026, 8, 1), paris, 10);
        QCOMPARE(text.count(u" fois"_s), 10);
        QVERIFY(text.contains(u"- app12 : 12 fois\n- app11"_s));
        QVERIFY(!text.contains(u"app02"_s));
    }

    void frenchDates()
    {
        const QStringList expected { u"5 janv. 2026"_s, u"5 févr. 2026"_s, u"5 mars 2026"_s,
            u"5 avr. 2026"_s, u"5 mai 2026"_s, u"5 juin 2026"_s, u"5 juil. 2026"_s,
            u"5 août 2026"_s, u"5 sept. 2026"_s, u"5 oct. 2026"_s, u"5 nov. 2026"_s,
            u"5 déc. 2026"_s };
        for (int month = 1; month <= 12; ++month)
            QCOMPARE(frenchDate(at(2026, month, 5), paris), expected[month - 1]);
    }

    void fileRoundTrip()
    {
        TempEnv env;
        QCOMPARE(UsageJournal::url(), env.support() + u"/Tavio/usage.json"_s);
        UsageJournal journal;
        journal.days.insert(
            u"2026-02-09"_s, day({ { u"hub.fr"_s, 2 } }, { { u"Firefox"_s, 3 } }, 1));
        journal.save(UsageJournal::url());
        QVERIFY(!env.readFile(UsageJournal::url()).contains('\n'));
        QCOMPARE(UsageJournal::load(UsageJournal::url()), journal);

        QVERIFY(env.writeFile(UsageJournal::url(),
            "{\"days\":{\"2026-02-09\":{\"fromTavio\":{},\"elsewhere\":{}}}}"));
        QCOMPARE(UsageJournal::load(UsageJournal::url()), UsageJournal {});
    }

    void mailDrafts()
    {
        const auto plain = mailDraftURL(u"nilo@vun.fr"_s, u"Semaine"_s, u"Ligne 1\nLigne 2 : é"_s);
        QVERIFY(plain);
        QCOMPARE(plain->scheme(), u"mailto"_s);
        QCOMPARE(plain->path(), u"nilo@vun.fr"_s);
        const QUrlQuery query(*plain);
        QCOMPARE(query.queryItemValue(u"subject"_s, QUrl::FullyDecoded), u"Semaine"_s);
        QCOMPARE(query.queryItemValue(u"body"_s, QUrl::FullyDecoded), u"Ligne 1\nLigne 2 : é"_s);

        // Delimiters in any field add no header and no recipient.
        const auto tricky = mailDraftURL(u"a@b.fr?cc=evil@x.fr#y,z@w.fr"_s, u"s&bcc=evil@x.fr"_s,
            u"b=1&to=evil@x.fr#frag+plus?"_s);
        QVERIFY(tricky);
        const QString encoded = tricky->toString(QUrl::FullyEncoded);
        QCOMPARE(encoded.count(u'?'), 1);
        QVERIFY(!encoded.contains(u'#'));
        QVERIFY(!encoded.contains(u','));
        QCOMPARE(tricky->path(QUrl::FullyDecoded), u"a@b.fr?cc=evil@x.fr#y,z@w.fr"_s);
        const QUrlQuery items(*tricky);
        QCOMPARE(items.queryItems().size(), 2);
        QCOMPARE(items.queryItemValue(u"subject"_s, QUrl::FullyDecoded), u"s&bcc=evil@x.fr"_s);
        QCOMPARE(
            items.queryItemValue(u"body"_s, QUrl::FullyDecoded), u"b=1&to=evil@x.fr#frag+plus?"_s);
    }

    void reportLinks_data()
    {
        QTest::addColumn<QString>("version"); // null: none
        QTest::addColumn<OSVersion>("os");
        QTest::addColumn<QString>("link");
        QTest::newRow("version")
            << u"1.4.2"_s << OSVersion { 6, 1, 0 }
            << u"quennel://request?kind=bug&from_app=tavio&title=&body=Tavio%201.4.2%20%C2%B7%20Linux%206.1.0"_s;
        QTest::newRow("none")
            << QString() << OSVersion { 15, 3, 1 }
            << u"quennel://request?kind=bug&from_app=tavio&title=&body=Tavio%20?%20%C2%B7%20Linux%2015.3.1"_s;
        QTest::newRow("plus and ampersand")
            << u"2.0+7&x=1"_s << OSVersion { 14, 0, 0 }
            << u"quennel://request?kind=bug&from_app=tavio&title=&body=Tavio%202.0%2B7%26x%3D1%20%C2%B7%20Linux%2014.0.0"_s;
        // What a query allows stays as it is; what would split or end it is encoded.
        QTest::newRow("query characters as they are")
            << u"1?!$'()*,;:@/"_s << OSVersion { 6, 12, 3 }
            << u"quennel://request?kind=bug&from_app=tavio&title=&body=Tavio%201?!$'()*,;:@/%20%C2%B7%20Linux%206.12.3"_s;
        QTest::newRow("separators encoded")
            << u"1&=+#%[]\"<>"_s << OSVersion { 6, 1, 0 }
            << u"quennel://request?kind=bug&from_app=tavio&title=&body=Tavio%201%26%3D%2B%23%25%5B%5D%22%3C%3E%20%C2%B7%20Linux%206.1.0"_s;
    }

    void reportLinks()
    {
        QFETCH(QString, version);
        QFETCH(OSVersion, os);
        QFETCH(QString, link);
        const auto given = version.isNull() ? std::nullopt : std::optional<QString>(version);
        const QUrl url = reportProblemURL(given, os);
        QCOMPARE(url.toString(QUrl::FullyEncoded), link);
        // Read back, the items are whole.
        const QUrlQuery items(url);
        QCOMPARE(items.queryItems().size(), 4);
        QCOMPARE(items.queryItemValue(u"body"_s, QUrl::FullyDecoded),
            u"Tavio "_s + given.value_or(u"?"_s)
                + u" \u00B7 Linux %1.%2.%3"_s.arg(os.major).arg(os.minor).arg(os.patch));
    }

    void kernelHasAVersion() { QVERIFY(kernelVersion().major > 0); }
};

TAVIO_TEST(UsageJournalTest)
#include "UsageJournalTest.moc"
