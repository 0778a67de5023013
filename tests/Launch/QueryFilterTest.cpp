#include "Launch/QueryFilter.h"

#include "support/TestMain.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QueryFilter)

class QueryFilterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every chip's word reads back as exactly that chip.
    void wordsReadBack()
    {
        QSet<QueryFilter> seen;
        for (const FileKind kind : allFileKinds()) {
            const QueryFilter filter = QueryFilter::kind(kind);
            const ParsedQuery parsed = parseQuery(filter.word());
            QVERIFY2(parsed.kind == kind && !parsed.date && parsed.terms.isEmpty(),
                qPrintable(filter.word()));
            seen.insert(filter);
        }
        for (const DateFilter date : allDateFilters()) {
            const QueryFilter filter = QueryFilter::date(date);
            const ParsedQuery parsed = parseQuery(filter.word());
            QVERIFY2(parsed.date == date && !parsed.kind && parsed.terms.isEmpty(),
                qPrintable(filter.word()));
            seen.insert(filter);
        }
        QCOMPARE(seen.size(), 11);
        QCOMPARE(QueryFilter::kind(FileKind::video).word(), u"vidéo"_s);
        QCOMPARE(QueryFilter::date(DateFilter::thisYear).word(), u"cette année"_s);
        QVERIFY(QueryFilter::kind(FileKind::pdf) != QueryFilter::kind(FileKind::image));
    }

    void adding_data()
    {
        QTest::addColumn<QueryFilter>("filter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        const QueryFilter pdf = QueryFilter::kind(FileKind::pdf);
        QTest::newRow("empty") << pdf << QString() << u"pdf"_s;
        QTest::newRow("spaces around") << pdf << u"  rapport \t"_s << u"rapport pdf"_s;
        QTest::newRow("kind replaced")
            << QueryFilter::kind(FileKind::image) << u"rapport pdf"_s << u"rapport image"_s;
        QTest::newRow("date replaced") << QueryFilter::date(DateFilter::yesterday)
                                       << u"devis cette semaine"_s << u"devis hier"_s;
        QTest::newRow("written another way")
            << QueryFilter::date(DateFilter::thisWeek) << u"this week facture"_s
            << u"facture cette semaine"_s;
        QTest::newRow("same filter moves last") << pdf << u"pdf rapport"_s << u"rapport pdf"_s;
        QTest::newRow("other family stays") << pdf << u"hier"_s << u"hier pdf"_s;
        QTest::newRow("synonym replaced")
            << QueryFilter::kind(FileKind::image) << u"photos vacances"_s << u"vacances image"_s;
    }

    void adding()
    {
        QFETCH(QueryFilter, filter);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(addingFilter(filter, text), result);
    }

    void removing_data()
    {
        QTest::addColumn<QueryFilter>("filter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        const QueryFilter week = QueryFilter::date(DateFilter::thisWeek);
        const QueryFilter pdf = QueryFilter::kind(FileKind::pdf);
        QTest::newRow("synonym") << QueryFilter::kind(FileKind::image) << u"photos de vacances"_s
                                 << u"de vacances"_s;
        QTest::newRow("two-word phrase") << week << u"notes cette semaine"_s << u"notes"_s;
        QTest::newRow("half a phrase") << week << u"notes semaine"_s << u"notes semaine"_s;
        QTest::newRow("twice") << pdf << u"pdf pdf"_s << QString();
        QTest::newRow("white space") << pdf << u"a\t b\n\nc  "_s << u"a b c"_s;
        QTest::newRow("typographic apostrophe")
            << QueryFilter::date(DateFilter::today) << u"devis aujourd’hui"_s << u"devis"_s;
        QTest::newRow("only that filter") << pdf << u"image"_s << u"image"_s;
        QTest::newRow("accented year")
            << QueryFilter::date(DateFilter::thisYear) << u"Cette Année bilan"_s << u"bilan"_s;
        QTest::newRow("ce mois-ci")
            << QueryFilter::date(DateFilter::thisMonth) << u"ce mois-ci rapport"_s << u"rapport"_s;
    }

    void removing()
    {
        QFETCH(QueryFilter, filter);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(removingFilter(filter, text), result);
    }
};

TAVIO_TEST(QueryFilterTest)
#include "QueryFilterTest.moc"
