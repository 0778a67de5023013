#include "Actions/AskError.h"
#include "Actions/AssistantPrompt.h"
#include "Actions/Provider.h"
#include "Actions/Turn.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class ChatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void errorTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        using K = AskError::Kind;
        const auto row = [](const char* name, K kind, const QString& text) {
            QTest::newRow(name) << int(kind) << text;
        };
        row("noKey", K::noKey,
            u"Pas de clé Claude. Dans le Terminal : secret-tool store --label=Tavio service tavio account anthropic"_s);
        row("localUnavailable", K::localUnavailable,
            u"Le modèle local n'est pas disponible. Active Ollama."_s);
        row("imageOnLocal", K::imageOnLocal,
            u"Le modèle local ne lit pas encore les captures. Passe sur Claude (Ctrl+2)."_s);
        row("refusal", K::refusal, u"Claude a refusé de répondre à cette demande."_s);
        row("localRefusal", K::localRefusal,
            u"Le modèle local a refusé de répondre à cette demande."_s);
        row("tooLong", K::tooLong,
            u"Conversation trop longue pour le modèle local. Lance une nouvelle conversation."_s);
        row("empty", K::empty, u"Réponse vide."_s);
        row("interrupted", K::interrupted, u"Connexion coupée avant la fin de la réponse."_s);
    }

    void errorTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        const AskError error = AskError::of(AskError::Kind(kind));
        QCOMPARE(error.description(), text);
        QCOMPARE(error.errorDescription(), text);
        QCOMPARE(QString::fromUtf8(error.what()), text);
        // Thrown, it is caught as any other failure.
        try {
            throw error;
        } catch (const Failure& failure) {
            QCOMPARE(failure.description(), text);
        }
    }

    void errorsWithPayloads()
    {
        QCOMPARE(AskError::http(529, u"Overloaded"_s).description(), u"Erreur 529 : Overloaded"_s);
        QCOMPARE(AskError::http(401, QString()).description(), u"Erreur 401 : "_s);
        QCOMPARE(AskError::stream(u"erreur inconnue"_s).description(),
            u"Erreur Claude : erreur inconnue"_s);
        QVERIFY(AskError::http(529, u"a"_s) == AskError::http(529, u"a"_s));
        QVERIFY(!(AskError::http(529, u"a"_s) == AskError::http(500, u"a"_s)));
        QVERIFY(AskError::http(529, u"x"_s).kind() == AskError::Kind::http);
    }

    void prompt()
    {
        const QString prompt = assistantPrompt();
        QVERIFY(prompt.startsWith(
            u"Tu es Tavio, l'assistant de Nilo sur son ordinateur. Tu le tutoies. "_s));
        QVERIFY(prompt.endsWith(u"réponds « Je ne sais pas » au lieu de deviner."_s));
        QVERIFY(!prompt.contains(u'\n'));
        QVERIFY(!prompt.contains(u"Mac"_s));
        QVERIFY(prompt.contains(u"la fiche d'un client, les tickets ouverts"_s));
    }

    void turnEquality()
    {
        Turn turn(Turn::Role::assistant, u"Bonjour"_s);
        QVERIFY(turn.role() == Turn::Role::assistant);
        QVERIFY(!turn.id().isNull());
        const Turn copy = turn;
        QVERIFY(copy == turn);

        const Turn twin(Turn::Role::assistant, u"Bonjour"_s);
        QVERIFY(twin.id() != turn.id());
        QVERIFY(!(twin == turn)); // equal texts, different ids

        const auto differs = [&](auto change) {
            Turn changed = turn;
            change(changed);
            return !(changed == turn);
        };
        QVERIFY(differs([](Turn& t) { t.source = u"Odrin"_s; }));
        QVERIFY(differs([](Turn& t) { t.text += u"!"_s; }));
        QVERIFY(differs([](Turn& t) { t.actions.append(u"ouvrir_app Firefox"_s); }));
        QVERIFY(differs([](Turn& t) {
            t.buttons.append(FamilyButton { u"Ouvrir"_s, VunApp::odrin });
        }));
        QVERIFY(!(Turn(Turn::Role::user) == Turn(Turn::Role::assistant)));
    }

    void providerRawValues()
    {
        QCOMPARE(toString(Provider::local), u"local"_s);
        QCOMPARE(toString(Provider::claude), u"claude"_s);
        QVERIFY(fromString<Provider>(u"claude"_s) == Provider::claude);
        QVERIFY(fromString<Provider>(u"local"_s) == Provider::local);
        for (const QString& other : { u"Claude"_s, u" local"_s, QString(), u"ollama"_s })
            QVERIFY2(!fromString<Provider>(other), qPrintable(other));
    }
};

TAVIO_TEST(ChatTest)
#include "ChatTest.moc"
