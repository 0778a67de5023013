#include "Actions/VoiceIntent.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(VoiceIntent)

namespace {

QString describe(const VoiceIntent& intent)
{
    QString timer;
    if (intent.kind == VoiceIntent::Kind::timer)
        timer = intent.start ? (*intent.start ? u" start"_s : u" stop"_s) : u" toggle"_s;
    return toString(intent.kind) + timer + u" «"_s + intent.text + u"»"_s;
}

} // namespace

class VoiceIntentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<VoiceIntent>("expected");

        QTest::newRow("wake word, comma, open")
            << u"Tavio, ouvre Safari"_s << VoiceIntent::open(u"Safari"_s);
        QTest::newRow("open keeps case and accents")
            << u"  ouvre  l’Éditeur de texte.\n"_s << VoiceIntent::open(u"l’Éditeur de texte"_s);
        QTest::newRow("lance the timer") << u"lance le minuteur"_s << VoiceIntent::timer(true);
        QTest::newRow("commence minuteur") << u"Commence minuteur !"_s << VoiceIntent::timer(true);
        QTest::newRow("Arrête with capital and accent")
            << u"Arrête le minuteur"_s << VoiceIntent::timer(false);
        QTest::newRow("stop") << u"tavio stop le Minuteur"_s << VoiceIntent::timer(false);
        QTest::newRow("timer alone toggles") << u"Minuteur."_s << VoiceIntent::timer(std::nullopt);
        QTest::newRow("timer then more toggles")
            << u"minuteur de travail"_s << VoiceIntent::timer(std::nullopt);
        QTest::newRow("lance anything else opens")
            << u"lance Firefox"_s << VoiceIntent::open(u"Firefox"_s);
        QTest::newRow("demarre without the timer asks")
            << u"démarre la musique"_s << VoiceIntent::ask(u"démarre la musique"_s);
        QTest::newRow("open alone asks") << u"Ouvre."_s << VoiceIntent::ask(u"Ouvre."_s);
        QTest::newRow("search alone asks") << u"cherche"_s << VoiceIntent::ask(u"cherche"_s);
        QTest::newRow("search") << u"Cherche facture Ternavia ?"_s
                                << VoiceIntent::search(u"facture Ternavia"_s);
        QTest::newRow("rappelle moi")
            << u"Tavio, rappelle moi d’appeler Tilo demain à 9h."_s
            << VoiceIntent::remind(u"rappelle moi d’appeler Tilo demain à 9h"_s);
        QTest::newRow("rappelle-moi stays one word")
            << u"Rappelle-moi, dans 20 minutes, le four"_s
            << VoiceIntent::remind(u"Rappelle-moi dans 20 minutes le four"_s);
        QTest::newRow("rappel") << u"rappel lundi 14h réunion"_s
                                << VoiceIntent::remind(u"rappel lundi 14h réunion"_s);
        QTest::newRow("rappelle someone else asks")
            << u"rappelle Tilo"_s << VoiceIntent::ask(u"rappelle Tilo"_s);
        QTest::newRow("note vocale") << u"Note vocale"_s << VoiceIntent::voiceNote();
        QTest::newRow("note vocale with more, after the wake word")
            << u"Tavio note vocale pour demain"_s << VoiceIntent::voiceNote();
        QTest::newRow("enregistre une note")
            << u"enregistre une note sur le devis"_s << VoiceIntent::voiceNote();
        QTest::newRow("capture") << u"capture d’écran"_s << VoiceIntent::capture();
        QTest::newRow("a question") << u"Qu’est-ce que j’ai aujourd’hui ?"_s
                                    << VoiceIntent::ask(u"Qu’est-ce que j’ai aujourd’hui ?"_s);
        QTest::newRow("ask keeps the wake word")
            << u"Tavio, quelle heure est-il ?"_s
            << VoiceIntent::ask(u"Tavio, quelle heure est-il ?"_s);
        QTest::newRow("only punctuation") << u" ?! "_s << VoiceIntent::ask(u"?!"_s);
        QTest::newRow("only the wake word") << u"Tavio !"_s << VoiceIntent::ask(u"Tavio !"_s);
        QTest::newRow("empty") << QString() << VoiceIntent::ask(QString());
    }

    void parse()
    {
        QFETCH(QString, transcript);
        QFETCH(VoiceIntent, expected);
        QCOMPARE(describe(VoiceIntent::parse(transcript)), describe(expected));
        QVERIFY(VoiceIntent::parse(transcript) == expected);
    }
};

TAVIO_TEST(VoiceIntentTest)
#include "VoiceIntentTest.moc"
