#include "Launch/Spotlight.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

class SpotlightTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void query_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("predicate"); // empty: nothing

        QTest::newRow("two terms and pdf")
            << u"facture edf pdf"_s
            << u"kMDItemFSName == \"*facture*\"cdw && kMDItemFSName == \"*edf*\"cdw && (kMDItemContentTypeTree == \"com.adobe.pdf\")"_s;
        QTest::newRow("document kind, four types in order")
            << u"word"_s
            << u"(kMDItemContentTypeTree == \"org.openxmlformats.wordprocessingml.document\" || kMDItemContentTypeTree == \"com.microsoft.word.doc\" || kMDItemContentTypeTree == \"com.apple.iwork.pages.sffpages\" || kMDItemContentTypeTree == \"public.rtf\")"_s;
        QTest::newRow("escaped term")
            << u"a\"b\\c*d?e"_s << u"kMDItemFSName == \"*a\\\"b\\\\c\\*d\\?e*\"cdw"_s;
        QTest::newRow("date only, local midnight in Paris winter")
            << u"aujourd'hui"_s
            << u"kMDItemFSContentChangeDate >= $time.iso(2025-03-09T23:00:00Z)"_s;
        QTest::newRow("terms, kind and date in that order")
            << u"hier photos plage"_s
            << u"kMDItemFSName == \"*plage*\"cdw && (kMDItemContentTypeTree == \"public.image\") && kMDItemFSContentChangeDate >= $time.iso(2025-03-08T23:00:00Z)"_s;
        QTest::newRow("empty") << u"   "_s << QString();
    }

    void query()
    {
        QFETCH(QString, typed);
        QFETCH(QString, predicate);

        const Calendar paris { QTimeZone("Europe/Paris"), Qt::Monday };
        const QDateTime now = QDateTime::fromString(u"2025-03-10T15:00:00Z"_s, Qt::ISODate);
        const std::optional<QString> built = spotlightQuery(parseQuery(typed), now, paris);
        QCOMPARE(built.has_value(), !predicate.isEmpty());
        if (built)
            QCOMPARE(*built, predicate);
    }

    void escape()
    {
        QCOMPARE(escapeSpotlight(QString()), QString());
        QCOMPARE(escapeSpotlight(u"été (2025) 'x'"_s), u"été (2025) 'x'"_s);
        QCOMPARE(escapeSpotlight(u"\\\\"_s), u"\\\\\\\\"_s);
    }

    void noise_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("noise");

        QTest::newRow("Library") << u"/home/ana/Library/Caches/x.pdf"_s << true;
        QTest::newRow("build folder") << u"/home/ana/projet/build/out.pdf"_s << true;
        QTest::newRow("node_modules") << u"/home/ana/app/node_modules/a/readme.md"_s << true;
        QTest::newRow("trash") << u"/home/ana/.Trash/vieux.doc"_s << true;
        QTest::newRow("inside a hidden folder") << u"/home/ana/.config/tavio/notes.txt"_s << true;
        QTest::newRow("dot-file in home") << u"/home/ana/.bashrc"_s << false;
        QTest::newRow("Builds is not build") << u"/home/ana/Builds/app.zip"_s << false;
        QTest::newRow("case-sensitive") << u"/home/ana/library/livre.pdf"_s << false;
        QTest::newRow("build as the item itself") << u"/home/ana/build"_s << false;
        QTest::newRow("relative hidden folder") << u".cache/x"_s << true;
        QTest::newRow("plain") << u"/home/ana/Documents/facture.pdf"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void noise()
    {
        QFETCH(QString, path);
        QFETCH(bool, noise);
        QCOMPARE(isNoisePath(path), noise);
    }
};

TAVIO_TEST(SpotlightTest)
#include "SpotlightTest.moc"
