#include "Hub/Pairing.h"
#include "Notifications/SourcesConfig.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString trusted()
{
    return *Pairing::trustedHubs().constBegin();
}

QString code(int length)
{
    return QString(length, u'a');
}

QString link(const QString& hub, const QString& pairingCode)
{
    return u"tavio://pair?hub="_s + hub + u"&code="_s + pairingCode;
}

} // namespace

class PairingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trustedHubsAreLowerCase()
    {
        QVERIFY(!Pairing::trustedHubs().isEmpty());
        for (const QString& host : Pairing::trustedHubs())
            QCOMPARE(host, host.toLower());
        QCOMPARE(Pairing::exchangePath(), u"/api/index.php/v1/connect/tavio/pair"_s);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("failure"); // empty: accepted
        QTest::addColumn<QString>("payload"); // the untrusted hub, or the accepted link's hub

        const QString T = trusted();
        const QString good = code(16);
        const QString ok = u"https://"_s + T;

        QTest::newRow("plain") << link(ok, good) << QString() << ok;
        QTest::newRow("hub percent-encoded")
            << link(u"https%3A%2F%2F"_s + T + u"%2F"_s, good) << QString() << ok;
        QTest::newRow("items in any order")
            << u"tavio://pair?code=%1&hub=%2"_s.arg(good, ok) << QString() << ok;
        QTest::newRow("host in capitals, port, path and query dropped")
            << link(u"https%3A%2F%2F"_s + T.toUpper() + u"%3A8443%2Fapp%3Fx%3D1"_s, good)
            << QString() << ok;

        QTest::newRow("scheme in capitals")
            << u"TAVIO://pair?hub=%1&code=%2"_s.arg(ok, good) << u"notAPairingLink"_s << QString();
        QTest::newRow("host with a capital")
            << u"tavio://Pair?hub=%1&code=%2"_s.arg(ok, good) << u"notAPairingLink"_s << QString();
        QTest::newRow("other host")
            << u"tavio://open?hub=%1&code=%2"_s.arg(ok, good) << u"notAPairingLink"_s << QString();
        QTest::newRow("other scheme")
            << u"odrin://pair?hub=%1&code=%2"_s.arg(ok, good) << u"notAPairingLink"_s << QString();
        QTest::newRow("no query") << u"tavio://pair"_s << u"notAPairingLink"_s << QString();
        QTest::newRow("empty query") << u"tavio://pair?"_s << u"notAPairingLink"_s << QString();
        QTest::newRow("not a link")
            << u"tavio://pair?hub=a b"_s << u"notAPairingLink"_s << QString();

        QTest::newRow("no hub") << u"tavio://pair?code="_s + good << u"untrustedHub"_s << QString();
        QTest::newRow("hub without value")
            << u"tavio://pair?hub&code="_s + good << u"untrustedHub"_s << QString();
        QTest::newRow("http hub keeps the raw value")
            << link(u"http://"_s + T, good) << u"untrustedHub"_s << u"http://"_s + T;
        QTest::newRow("scheme in capitals keeps the raw value")
            << link(u"HTTPS://"_s + T, good) << u"untrustedHub"_s << u"HTTPS://"_s + T;
        QTest::newRow("no host") << link(u"https:///x"_s, good) << u"untrustedHub"_s
                                 << u"https:///x"_s;
        QTest::newRow("trusted host followed by a label")
            << link(u"https://"_s + T.toUpper() + u".evil.example"_s, good) << u"untrustedHub"_s
            << T + u".evil.example"_s;
        QTest::newRow("label in front")
            << link(u"https://evil-"_s + T, good) << u"untrustedHub"_s << u"evil-"_s + T;
        QTest::newRow("trusted host as user name")
            << link(u"https%3A%2F%2F"_s + T + u"%40evil.example"_s, good) << u"untrustedHub"_s
            << u"evil.example"_s;
        QTest::newRow("trailing dot") << link(ok + u"."_s, good) << u"untrustedHub"_s << T + u"."_s;
        QTest::newRow("first hub wins (untrusted)")
            << u"tavio://pair?hub=https://evil.example&hub=%1&code=%2"_s.arg(ok, good)
            << u"untrustedHub"_s << u"evil.example"_s;
        QTest::newRow("first hub wins (trusted)")
            << u"tavio://pair?hub=%1&hub=https://evil.example&code=%2"_s.arg(ok, good) << QString()
            << ok;
        QTest::newRow("hub checked before code")
            << link(u"https://evil.example"_s, u"x"_s) << u"untrustedHub"_s << u"evil.example"_s;

        QTest::newRow("code of 15") << link(ok, code(15)) << u"badCode"_s << QString();
        QTest::newRow("code of 256") << link(ok, code(256)) << QString() << ok;
        QTest::newRow("code of 257") << link(ok, code(257)) << u"badCode"_s << QString();
        QTest::newRow("no code") << u"tavio://pair?hub="_s + ok << u"badCode"_s << QString();
        QTest::newRow("code without value")
            << u"tavio://pair?code&hub="_s + ok << u"badCode"_s << QString();
        QTest::newRow("code with é")
            << link(ok, code(16) + u"%C3%A9"_s) << u"badCode"_s << QString();
        QTest::newRow("code with .") << link(ok, code(16) + u"."_s) << u"badCode"_s << QString();
        QTest::newRow("code with +") << link(ok, code(16) + u"+"_s) << u"badCode"_s << QString();
        QTest::newRow("code with a space")
            << link(ok, code(8) + u"%20"_s + code(8)) << u"badCode"_s << QString();
        QTest::newRow("code of every allowed kind")
            << link(ok, u"AZaz09-_AZaz09-_"_s) << QString() << ok;
    }

    void parse()
    {
        QFETCH(QString, link);
        QFETCH(QString, failure);
        QFETCH(QString, payload);

        try {
            const Pairing::Link parsed = Pairing::parse(link);
            QVERIFY2(failure.isEmpty(), "the link should have been refused");
            QCOMPARE(parsed.hub.toString(), payload);
            QVERIFY(
                parsed.hub.port() == -1 && parsed.hub.path().isEmpty() && !parsed.hub.hasQuery());
            QCOMPARE(parsed.code, link.section(u"code="_s, 1).section(u'&', 0, 0));
        } catch (const PairingFailure& thrown) {
            static const QHash<PairingFailure::Kind, QString> names {
                { PairingFailure::Kind::untrustedHub, u"untrustedHub"_s },
                { PairingFailure::Kind::badResponse, u"badResponse"_s },
                { PairingFailure::Kind::notAPairingLink, u"notAPairingLink"_s },
                { PairingFailure::Kind::badCode, u"badCode"_s },
            };
            QCOMPARE(names.value(thrown.kind()), failure);
            QCOMPARE(thrown.payload(), payload);
        }
    }

    void failureTexts()
    {
        QCOMPARE(PairingFailure::untrustedHub(u"evil.example"_s).description(),
            u"Lien refusé : evil.example n'est pas Orbeline."_s);
        QCOMPARE(PairingFailure::untrustedHub(QString()).description(),
            u"Lien refusé : adresse n'est pas Orbeline."_s);
        QCOMPARE(PairingFailure::badResponse(u"jeton manquant"_s).description(),
            u"Réponse de Orbeline incomplète (jeton manquant)."_s);
        const QString invalid
            = u"Lien de connexion invalide. Reclique sur « Connecter Tavio » dans Orbeline."_s;
        QCOMPARE(PairingFailure::badCode().description(), invalid);
        QCOMPARE(PairingFailure::notAPairingLink().description(), invalid);
    }

    void settings_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("reason"); // empty: accepted
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("topics");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QVariant>("user"); // invalid: absent
        QTest::addColumn<QVariant>("apiToken");

        const auto reply = [](const QByteArray& server, const QByteArray& topics,
                               const QByteArray& token, const QByteArray& rest = {}) {
            QByteArray bytes = "{";
            if (!server.isNull())
                bytes += "\"server\":" + server + ",";
            if (!topics.isNull())
                bytes += "\"topics\":" + topics + ",";
            if (!token.isNull())
                bytes += "\"token\":" + token + ",";
            bytes += rest + (rest.isEmpty() ? "" : ",") + "\"other\":1}";
            return bytes;
        };
        const QByteArray S = "\"https://ntfy.example/\"";
        const QByteArray topics = "[\"ok\"]";
        const QByteArray K = "\"tk_abcdefg\"";
        const QString illegible = u"réponse illisible"_s;
        const QString badServer = u"serveur de notifications invalide"_s;
        const QString noTopic = u"aucun sujet de notification"_s;
        const QString noToken = u"jeton manquant"_s;
        const QStringList ok { u"ok"_s };
        const QString server = u"https://ntfy.example"_s;
        const QString token = u"tk_abcdefg"_s;

        QTest::newRow("everything") << reply(
            S, "[\"ok\",\"a b\",\"\",\"a-b_C9\"]", K, "\"user\":\"Nilo\",\"apiToken\":\" api \"")
                                    << QString() << server << QStringList { u"ok"_s, u"a-b_C9"_s }
                                    << token << QVariant(u"Nilo"_s) << QVariant(u" api "_s);
        QTest::newRow("not JSON") << QByteArray("server=x") << illegible << QString()
                                  << QStringList() << QString() << QVariant() << QVariant();
        QTest::newRow("array") << QByteArray("[{}]") << illegible << QString() << QStringList()
                               << QString() << QVariant() << QVariant();
        QTest::newRow("no server") << reply({}, topics, K) << badServer << QString()
                                   << QStringList() << QString() << QVariant() << QVariant();
        QTest::newRow("server a number") << reply("1", topics, K) << badServer << QString()
                                         << QStringList() << QString() << QVariant() << QVariant();
        QTest::newRow("server http")
            << reply("\"http://ntfy.example\"", topics, K) << badServer << QString()
            << QStringList() << QString() << QVariant() << QVariant();
        QTest::newRow("server HTTPS")
            << reply("\"HTTPS://ntfy.example\"", topics, K) << badServer << QString()
            << QStringList() << QString() << QVariant() << QVariant();
        QTest::newRow("server without host")
            << reply("\"https:///x\"", topics, K) << badServer << QString() << QStringList()
            << QString() << QVariant() << QVariant();
        QTest::newRow("server not a URL")
            << reply("\"ntfy example\"", topics, K) << badServer << QString() << QStringList()
            << QString() << QVariant() << QVariant();
        QTest::newRow("server checked before token")
            << reply("\"http://x\"", topics, "1") << badServer << QString() << QStringList()
            << QString() << QVariant() << QVariant();
        QTest::newRow("no topics") << reply(S, {}, K) << noTopic << QString() << QStringList()
                                   << QString() << QVariant() << QVariant();
        QTest::newRow("topics a text") << reply(S, "\"ok\"", K) << noTopic << QString()
                                       << QStringList() << QString() << QVariant() << QVariant();
        QTest::newRow("a number among the topics")
            << reply(S, "[\"ok\",2]", K) << noTopic << QString() << QStringList() << QString()
            << QVariant() << QVariant();
        QTest::newRow("no valid topic")
            << reply(S, "[\"a b\",\"\",\"" + QByteArray(65, 'x') + "\"]", K) << noTopic << QString()
            << QStringList() << QString() << QVariant() << QVariant();
        QTest::newRow("topic of 64")
            << reply(S, "[\"" + QByteArray(64, 'x') + "\",\"" + QByteArray(65, 'y') + "\"]", K)
            << QString() << server << QStringList { QString(64, u'x') } << token << QVariant()
            << QVariant();
        QTest::newRow("no token") << reply(S, topics, {}) << noToken << QString() << QStringList()
                                  << QString() << QVariant() << QVariant();
        QTest::newRow("token a number") << reply(S, topics, "1234567890") << noToken << QString()
                                        << QStringList() << QString() << QVariant() << QVariant();
        QTest::newRow("token prefix") << reply(S, topics, "\"tx_abcdefg\"") << noToken << QString()
                                      << QStringList() << QString() << QVariant() << QVariant();
        QTest::newRow("token prefix in capitals")
            << reply(S, topics, "\"TK_abcdefg\"") << noToken << QString() << QStringList()
            << QString() << QVariant() << QVariant();
        QTest::newRow("token of 9") << reply(S, topics, "\"tk_abcdef\"") << noToken << QString()
                                    << QStringList() << QString() << QVariant() << QVariant();
        QTest::newRow("token with a space")
            << reply(S, topics, "\"tk_abc defg\"") << noToken << QString() << QStringList()
            << QString() << QVariant() << QVariant();
        QTest::newRow("token with a line break")
            << reply(S, topics, "\"tk_abcdefg\\n\"") << noToken << QString() << QStringList()
            << QString() << QVariant() << QVariant();
        QTest::newRow("two slashes keep one")
            << reply("\"https://ntfy.example//\"", topics, K) << QString() << server + u"/"_s << ok
            << token << QVariant() << QVariant();
        QTest::newRow("no slash") << reply("\"https://ntfy.example/p\"", topics, K) << QString()
                                  << u"https://ntfy.example/p"_s << ok << token << QVariant()
                                  << QVariant();
        QTest::newRow("empty apiToken and user")
            << reply(S, topics, K, "\"user\":\"\",\"apiToken\":\"\"") << QString() << server << ok
            << token << QVariant(QString(u""_s)) << QVariant();
        QTest::newRow("user and apiToken not texts")
            << reply(S, topics, K, "\"user\":3,\"apiToken\":4") << QString() << server << ok
            << token << QVariant() << QVariant();
    }

    void settings()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, reason);
        QFETCH(QString, server);
        QFETCH(QStringList, topics);
        QFETCH(QString, token);
        QFETCH(QVariant, user);
        QFETCH(QVariant, apiToken);

        try {
            const Pairing::Settings settings = Pairing::settings(reply);
            QVERIFY2(reason.isEmpty(), "the reply should have been refused");
            QCOMPARE(settings.server, server);
            QCOMPARE(settings.topics, topics);
            QCOMPARE(settings.token, token);
            QCOMPARE(settings.user.has_value(), user.isValid());
            QCOMPARE(settings.user.value_or(QString()), user.toString());
            QCOMPARE(settings.apiToken.has_value(), apiToken.isValid());
            QCOMPARE(settings.apiToken.value_or(QString()), apiToken.toString());
        } catch (const PairingFailure& failure) {
            QVERIFY(failure.kind() == PairingFailure::Kind::badResponse);
            QCOMPARE(failure.payload(), reason);
        }
    }

    void isTopic_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("topic");
        QTest::newRow("letters") << u"ops"_s << true;
        QTest::newRow("all kinds") << u"a-b_C9"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("64") << QString(64, u'a') << true;
        QTest::newRow("65") << QString(65, u'a') << false;
        QTest::newRow("accent") << u"café"_s << false;
        QTest::newRow("dot") << u"a.b"_s << false;
        QTest::newRow("slash") << u"a/b"_s << false;
        QTest::newRow("full-width digit") << u"a\uFF11"_s << false;
    }

    void isTopic()
    {
        QFETCH(QString, text);
        QFETCH(bool, topic);
        QCOMPARE(Pairing::isTopic(text), topic);
    }

    void saveLeavesAnUnreadableFileAlone()
    {
        TempEnv env;
        const QString path = SourcesConfig::url();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const QByteArray broken = "{\"hub\": \"https://x\", \"rules\": [\n";
        TestFiles::put(path, broken);
        SourcesConfig config;
        config.hub = u"https://"_s + trusted();
        QVERIFY_THROWS_EXCEPTION(Failure, SourcesConfig::save(config, path));
        QCOMPARE(TestFiles::contents(path), broken);
    }

    void saveCreatesTheFolder()
    {
        TempEnv env;
        const QString path = SourcesConfig::url();
        QVERIFY(!QFileInfo::exists(QFileInfo(path).path()));
        SourcesConfig config;
        config.hub = u"https://"_s + trusted();
        config.ntfy = NtfyConfig { u"https://ntfy.example"_s, { u"ops"_s } };
        SourcesConfig::save(config, path);
        const QByteArray saved = TestFiles::contents(path);
        // Pretty, sorted and with its slashes as they are.
        QVERIFY(saved.contains("\"hub\" : \"https://"));
        QVERIFY(saved.indexOf("\"hub\"") < saved.indexOf("\"ntfy\""));
        QCOMPARE(SourcesConfig::load(path), config);
    }
};

TAVIO_TEST(PairingTest)
#include "PairingTest.moc"
