#include "Actions/SpeechChunker.h"
#include "Actions/SpeechQueue.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One call of a chunker: feed, or finish when `finish`; an empty `expected` means nothing.
struct Step {
    bool finish;
    QString text;
    QString expected;
    qsizetype spoken; // spoken() after the call
};

Step feed(const QString& text, const QString& expected, qsizetype spoken)
{
    return { false, text, expected, spoken };
}

Step finish(const QString& text, const QString& expected, qsizetype spoken)
{
    return { true, text, expected, spoken };
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class SpeechTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleaning_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("only a fenced block") << u"```swift\nlet a = 1\n```"_s << QString();
        QTest::newRow("fence between words") << u"Avant ```x``` après"_s << u"Avant après"_s;
        QTest::newRow("unclosed fence swallows the rest")
            << u"Voici :\n```\ncode\nencore"_s << u"Voici :\n"_s;
        QTest::newRow("link keeps its label")
            << u"Voir [le site](https://vun.fr/a) ici"_s << u"Voir le site ici"_s;
        QTest::newRow("image keeps its label") << u"![logo](logo.png)"_s << u"logo"_s;
        QTest::newRow("bare addresses go with their brackets")
            << u"Va sur <https://vun.fr/x> ou ftp://a.b/c. Merci"_s << u"Va sur ou Merci"_s;
        QTest::newRow("inline code keeps its text")
            << u"Tape `ls -la` puis"_s << u"Tape ls -la puis"_s;
        QTest::newRow("line markers")
            << u"## Titre\n- un\n* deux\n3. trois\n10) dix\n> cité\n   + trois espaces"_s
            << u"Titre\nun\ndeux\ntrois\ndix\ncité\ntrois espaces"_s;
        QTest::newRow("a mark needs the space after it")
            << u"-5 degrés\n#hashtag"_s << u"-5 degrés\nhashtag"_s;
        QTest::newRow("bold between single spaces") << u"un **gros** mot"_s << u"un gros mot"_s;
        QTest::newRow("other emphasis") << u"_italique_ et ~~barré~~"_s << u"italique et barré "_s;
        QTest::newRow("line breaks collapse") << u"a  \n \n\n  b"_s << u"a\nb"_s;
        QTest::newRow("table") << u"| a | b |\n|:---|---:|\n| 1 | 2 |"_s << u"a b\n1 2 "_s;
        QTest::newRow("horizontal rule") << u"Avant\n---\nAprès"_s << u"Avant\nAprès"_s;
        QTest::newRow("leading white space goes, trailing stays")
            << u"  \n Bonjour  "_s << u"Bonjour "_s;
        QTest::newRow("tabs") << u"a\t\tb"_s << u"a b"_s;
    }

    void cleaning()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(cleanForSpeech(text), expected);
        QCOMPARE(spokenText(text), expected.trimmed());
    }

    void chunking_data()
    {
        QTest::addColumn<QList<Step>>("steps");

        QTest::newRow("sentence, then the rest at the end") << QList<Step> {
            feed(u"Bonjour Nilo. Tu as"_s, u"Bonjour Nilo."_s, 13),
            feed(u"Bonjour Nilo. Tu as trois rendez-vous ?"_s, QString(), 13),
            finish(
                u"Bonjour Nilo. Tu as trois rendez-vous ? "_s, u"Tu as trois rendez-vous ?"_s, 39),
            finish(u"Bonjour Nilo. Tu as trois rendez-vous ? "_s, QString(), 39),
        };
        QTest::newRow("two sentences in one delta") << QList<Step> {
            feed(u"Un."_s, QString(), 0),
            feed(u"Un. Deux ! Tr"_s, u"Un. Deux !"_s, 10),
            finish(u"Un. Deux ! Trois."_s, u"Trois."_s, 17),
        };
        QTest::newRow("a point or colon between digits") << QList<Step> {
            feed(u"Il fait 3.5 degrés à 10:30 ici"_s, QString(), 0),
            feed(
                u"Il fait 3.5 degrés à 10:30 ici… Oui"_s, u"Il fait 3.5 degrés à 10:30 ici…"_s, 31),
        };
        QTest::newRow("colon before a line feed") << QList<Step> {
            feed(u"Voici la liste :\n- un"_s, u"Voici la liste :"_s, 17),
            feed(u"Voici la liste :\n- un\n- deux"_s, u"un"_s, 20),
            finish(u"Voici la liste :\n- un\n- deux\n"_s, u"deux"_s, 24),
        };
        QTest::newRow("an emoji is one character") << QList<Step> {
            feed(u"Super 👍🏽. Et"_s, u"Super 👍🏽."_s, 8),
        };
        QTest::newRow("a combining accent is one character") << QList<Step> {
            feed(u"Fini\u0301. Oui"_s, u"Fini\u0301."_s, 5),
            // A full stop carrying an accent is no full stop.
            feed(u"Fini\u0301. Oui.\u0301 non"_s, QString(), 5),
        };
        QTest::newRow("code only is never spoken") << QList<Step> {
            feed(u"```\nlet a = 1. b\n"_s, QString(), 0),
            finish(u"```\nlet a = 1. b\n```"_s, QString(), 0),
        };
        QTest::newRow("markup is cut after cleaning") << QList<Step> {
            feed(u"**Oui.** Voir [ici](https://x.fr). Fin"_s, u"Oui. Voir ici."_s, 14),
        };
    }

    void chunking()
    {
        QFETCH(QList<Step>, steps);
        SpeechChunker chunker;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            const std::optional<QString> chunk
                = step.finish ? chunker.finish(step.text) : chunker.feed(step.text);
            QCOMPARE(
                chunk.value_or(u"<none>"_s), step.expected.isEmpty() ? u"<none>"_s : step.expected);
            QCOMPARE(chunker.spoken(), step.spoken);
        }
    }

    void queueGenerations()
    {
        SpeechQueue queue;
        QVERIFY(queue.isEmpty());
        queue.add(u"Un."_s);
        queue.add(u"Deux."_s);
        QVERIFY(!queue.isEmpty());
        QCOMPARE(queue.next(), std::optional<QString>(u"Un."_s));
        queue.didSchedule();
        queue.didSchedule();
        queue.didPlay(0);
        QCOMPARE(queue.scheduled(), 1);

        queue.clear();
        QCOMPARE(queue.generation(), 1);
        QVERIFY(queue.isEmpty());
        QVERIFY(!queue.next()); // "Deux." went with the clear
        queue.didSchedule();
        queue.didPlay(0); // a buffer of the cleared speech
        QCOMPARE(queue.scheduled(), 1);
        queue.didPlay(1);
        queue.didPlay(1); // never below zero
        QCOMPARE(queue.scheduled(), 0);
        QVERIFY(queue.isEmpty());
    }

    void speed_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("speed");
        QTest::newRow("default") << 0.5 << 1.0;
        QTest::newRow("faster") << 0.6 << 1.15;
        QTest::newRow("slower") << 0.4 << 0.85;
        QTest::newRow("upper edge") << 0.7 << 1.3;
        QTest::newRow("above") << 1.0 << 1.3;
        QTest::newRow("lower edge") << 0.3 << 0.7;
        QTest::newRow("below") << 0.0 << 0.7;
    }

    void speed()
    {
        QFETCH(double, rate);
        QFETCH(double, speed);
        QCOMPARE(sarmentaSpeed(rate), speed);
        QVERIFY(sarmentaSpeed(rate) >= 0.7 && sarmentaSpeed(rate) <= 1.3);
    }
};

TAVIO_TEST(SpeechTest)
#include "SpeechTest.moc"
