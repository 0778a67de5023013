#include "Base/BestMatch.h"

#include "support/TestMain.h"

#include <QStringList>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

class BestMatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bestMatch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<int>("expected"); // -1: nothing

        QTest::newRow("exact after folding")
            << u"Safari"_s << QStringList { u"Notes"_s, u"safari"_s } << 1;
        QTest::newRow("exact wins over an earlier containing one")
            << u"note"_s << QStringList { u"Notes"_s, u"Note"_s } << 1;
        QTest::newRow("trimmed spaces and punctuation")
            << u"  « Orbeline » ?\n"_s << QStringList { u"Ruddo"_s, u"orbeline"_s } << 1;
        QTest::newRow("only punctuation") << u" ?! … "_s << QStringList { u"?!"_s, u"a"_s } << -1;
        QTest::newRow("stop words only, exact")
            << u"le lien"_s << QStringList { u"le lien"_s } << 0;
        QTest::newRow("stop words only") << u"le lien"_s << QStringList { u"Orbeline"_s } << -1;
        QTest::newRow("apostrophe split")
            << u"l'app Notes"_s << QStringList { u"Bloc"_s, u"Notes perso"_s } << 1;
        QTest::newRow("typographic apostrophe")
            << u"l’appli d’Odrin"_s << QStringList { u"Bloc"_s, u"Odrin"_s } << 1;
        QTest::newRow("all words")
            << u"refonte site"_s << QStringList { u"Site vitrine"_s, u"Refonte du site"_s } << 1;
        QTest::newRow("most words, tie to the earliest")
            << u"refonte vitrine client"_s << QStringList { u"Refonte web"_s, u"Site vitrine"_s }
            << 0;
        QTest::newRow("most words, higher score later")
            << u"refonte site client"_s << QStringList { u"Refonte web"_s, u"Site client"_s } << 1;
        QTest::newRow("repeated word counts twice")
            << u"site site web"_s << QStringList { u"web"_s, u"site"_s } << 1;
        QTest::newRow("plain substring") << u"art"_s << QStringList { u"Martin"_s } << 0;
        QTest::newRow("accents and case") << u"Ecran"_s << QStringList { u"Écran externe"_s } << 0;
        QTest::newRow("candidate accents folded, query trimmed inside stays")
            << u"ÉLVANE "_s << QStringList { u"elvane"_s } << 0;
        QTest::newRow("no word matches")
            << u"garno"_s << QStringList { u"Odrin"_s, u"Nyra"_s } << -1;
        QTest::newRow("no candidates") << u"Safari"_s << QStringList {} << -1;
        QTest::newRow("tab is no separator")
            << u"refonte\tsite"_s << QStringList { u"Refonte du site"_s } << -1;
    }

    void bestMatch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, candidates);
        QFETCH(int, expected);
        const std::optional<qsizetype> found = ::bestMatch(query, candidates);
        QCOMPARE(found ? int(*found) : -1, expected);
    }
};

TAVIO_TEST(BestMatchTest)
#include "BestMatchTest.moc"
