#include "PairingRig.h"

#include "Hub/Secrets.h"
#include "Net/TransportFailure.h"

#include "support/MemorySecretStore.h"
#include "support/SecretLog.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;

namespace {

const QString failedTitle = u"Connexion à Orbeline impossible"_s;

} // namespace

class PairingFlowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MemorySecretStore> m_store;
    std::unique_ptr<PairingRig> m_rig;

    PairingRig& rig() { return *m_rig; }
    std::optional<QString> secret(const QString& account)
    {
        return Secrets(*m_store).read(account, u"tavio"_s);
    }
    QByteArray sourcesBytes() const { return m_rig->env.readFile(SourcesConfig::url()); }

    // Nothing of a pairing was kept or shown, and the failure says text.
    void checkFailed(const QString& text)
    {
        QCOMPARE(rig().informer.glances.size(), 1);
        QCOMPARE(rig().informer.glances.first().title, failedTitle);
        QCOMPARE(rig().informer.glances.first().body, text);
        QVERIFY(!rig().informer.glances.first().evenWhenQuiet);
        QCOMPARE(rig().failed.size(), 1);
        QCOMPARE(rig().failed.first().first().toString(), text);
        QCOMPARE(rig().paired.size(), 0);
        QVERIFY(rig().restarts.isEmpty());
        QCOMPARE(rig().defaults.string(u"hub.user"_s), u"Ancien"_s);
    }

private:
    // Every secret this class handles is watched in the log, test by test.
    std::optional<SecretLog> m_log;

private Q_SLOTS:
    void init()
    {
        m_log.emplace(QList<QByteArray> {
            "tk_push0123456789", "hub-api-token-1", "old-hub-token", "AbCdEf0123456789-_xyz" });
        m_store = std::make_unique<MemorySecretStore>();
        m_rig = std::make_unique<PairingRig>(*m_store);
        QVERIFY(rig().env.writeFile(SourcesConfig::url(), PairingRig::earlierSources()));
        rig().defaults.set(u"hub.user"_s, u"Ancien"_s);
        Secrets(*m_store).write(u"old-hub-token"_s, u"hub"_s, u"tavio"_s);
        rig().answerWith(PairingRig::reply());
    }

    void cleanup()
    {
        m_rig.reset();
        m_store.reset();
        m_log.reset();
    }

    void pairs_data()
    {
        QTest::addColumn<QStringList>("leftOut"); // keys taken out of the hub's reply
        QTest::addColumn<std::optional<QString>>("hubToken");
        QTest::addColumn<std::optional<QString>>("user");
        QTest::addColumn<QString>("body");
        QTest::newRow("everything") << QStringList() << std::optional(u"hub-api-token-1"_s)
                                    << std::optional(u"Nilo"_s) << u"Nilo · ops, alerts"_s;
        // The earlier hub token is deleted: the hub client is then not connected.
        QTest::newRow("no API token") << QStringList { u"apiToken"_s } << std::optional<QString>()
                                      << std::optional(u"Nilo"_s) << u"Nilo · ops, alerts"_s;
        QTest::newRow("no user") << QStringList { u"user"_s } << std::optional(u"hub-api-token-1"_s)
                                 << std::optional<QString>() << u"ops, alerts"_s;
    }

    void pairs()
    {
        QFETCH(QStringList, leftOut);
        QFETCH(std::optional<QString>, hubToken);
        QFETCH(std::optional<QString>, user);
        QFETCH(QString, body);
        QJsonObject reply = PairingRig::reply();
        for (const QString& key : leftOut)
            reply.remove(key);
        rig().answerWith(reply);
        const SourcesConfig before = SourcesConfig::load(SourcesConfig::url());

        rig().pair(PairingRig::link(rig().window.expect()));

        // The exchange: one POST, our one header, the code alone in a compact body.
        QCOMPARE(rig().hub.requestCount(), 1);
        const HttpServer::Request sent = rig().hub.lastRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, PairingRig::exchangePath());
        QCOMPARE(sent.body, QByteArray(R"({"code":"AbCdEf0123456789-_xyz"})"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        for (const QByteArray& name : { QByteArray("X-Joomla-Token"), QByteArray("Idempotency-Key"),
                 QByteArray("Authorization"), QByteArray("Cookie") })
            QVERIFY2(!sent.hasHeader(name), name.constData());

        // "hub" and "ntfy" replaced, the earlier topics gone; the rest as it was.
        const SourcesConfig after = SourcesConfig::load(SourcesConfig::url());
        QCOMPARE(after.hub, std::optional(u"https://"_s + PairingRig::trustedHub()));
        const NtfyConfig ntfy { u"https://push.example"_s, { u"ops"_s, u"alerts"_s } };
        QVERIFY(after.ntfy == ntfy);
        QVERIFY(after.rules == before.rules);
        QVERIFY(after.googleChat == before.googleChat);
        QVERIFY(after.apps == before.apps);

        QCOMPARE(secret(u"ntfy"_s), std::optional(u"tk_push0123456789"_s));
        QCOMPARE(secret(u"hub"_s), hubToken);
        QCOMPARE(rig().defaults.string(u"hub.user"_s), user);
        QCOMPARE(rig().restarts.size(), 1);
        QVERIFY(rig().restarts.first() == ntfy);
        QCOMPARE(rig().informer.glances.size(), 1);
        QCOMPARE(rig().informer.glances.first().title, u"Tavio est connecté"_s);
        QCOMPARE(rig().informer.glances.first().body, body);
        QVERIFY(!rig().informer.glances.first().evenWhenQuiet);
        QCOMPARE(rig().paired.size(), 1);
        QCOMPARE(rig().paired.first().first().toString(), user.value_or(QString()));
        QCOMPARE(rig().failed.size(), 0);
        QVERIFY(rig().questions.isEmpty());
    }

    void runReturnsAtOnce()
    {
        rig().hub.always(
            "POST", PairingRig::exchangePath(), Reply::json(200, PairingRig::reply()).delayed(200));
        int restarts = 0;
        rig().flow.run(PairingRig::link(rig().window.expect()), &rig().informer,
            [&restarts](const NtfyConfig&) { ++restarts; });
        QCOMPARE(rig().paired.size(), 0);
        QTRY_COMPARE(rig().paired.size(), 1);
        QCOMPARE(restarts, 1);
        QCOMPARE(rig().informer.glances.size(), 1);
    }

    void window_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("questions");
        QTest::newRow("in the window with its state") << u"state"_s << 0;
        QTest::newRow("at the window's last second") << u"last second"_s << 0;
        QTest::newRow("the state again") << u"again"_s << 1;
        QTest::newRow("a wrong state") << u"wrong"_s << 1;
        QTest::newRow("no state") << u"none"_s << 1;
        QTest::newRow("after the window") << u"late"_s << 1;
        QTest::newRow("an earlier connect action's state") << u"replaced"_s << 1;
        QTest::newRow("no connect action") << u"no action"_s << 1;
    }

    void window()
    {
        QFETCH(QString, situation);
        QFETCH(int, questions);
        QString state = rig().window.expect();
        QString sent = state;
        if (situation == u"last second") {
            rig().clock.advanceSeconds(PairingWindow::seconds);
        } else if (situation == u"again") {
            rig().pair(PairingRig::link(state));
            QVERIFY(rig().questions.isEmpty());
            rig().informer.glances.clear();
        } else if (situation == u"wrong") {
            sent = state.left(state.size() - 1) + (state.endsWith(u'A') ? u'B' : u'A');
        } else if (situation == u"late") {
            rig().clock.advanceSeconds(PairingWindow::seconds + 1);
        } else if (situation == u"replaced") {
            rig().window.expect();
        } else if (situation == u"no action") {
            // As after a restart: no window, whatever link comes.
            rig().clock.advanceSeconds(24 * 3600);
        }
        const std::optional<QString> linkState
            = situation == u"none" ? std::nullopt : std::optional(sent);
        rig().pair(PairingRig::link(linkState));

        QCOMPARE(rig().questions.size(), questions);
        // Once accepted, a hub that sent no or another state still pairs.
        QCOMPARE(rig().informer.glances.size(), 1);
        QCOMPARE(rig().informer.glances.last().title, u"Tavio est connecté"_s);
    }

    void confirmation_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("text");
        QTest::newRow("a named user") << true << u"Connecter Tavio au compte de Nilo ?"_s;
        QTest::newRow("no user") << false << u"Connecter Tavio au compte Orbeline ?"_s;
    }

    void confirmation()
    {
        QFETCH(bool, named);
        QFETCH(QString, text);
        QJsonObject reply = PairingRig::reply();
        if (!named)
            reply.remove(u"user"_s);
        rig().answerWith(reply);
        rig().pair(PairingRig::link());
        QCOMPARE(rig().questions.size(), 1);
        const PairingRig::Question asked = rig().questions.first();
        QCOMPARE(asked.text, text);
        QCOMPARE(asked.informative,
            u"Un lien demande de connecter ce Tavio à Orbeline. Si tu n'as pas cliqué sur « "
            u"Connecter "
            u"Tavio » toi-même, refuse."_s);
        QCOMPARE(asked.buttons, (QStringList { u"Connecter"_s, u"Refuser"_s }));
        QCOMPARE(asked.defaultButton, u"Refuser"_s);
        QVERIFY(asked.modal);
        QVERIFY(asked.drawn);
    }

    void emptyUserName()
    {
        // The hub named its user with an empty text: stored as given, but an empty name names
        // nobody in what the user reads.
        QJsonObject reply = PairingRig::reply();
        reply.insert(u"user"_s, QString());
        rig().answerWith(reply);
        rig().pair(PairingRig::link());
        QCOMPARE(rig().questions.size(), 1);
        QCOMPARE(rig().questions.first().text, u"Connecter Tavio au compte Orbeline ?"_s);
        QCOMPARE(rig().informer.glances.size(), 1);
        QCOMPARE(rig().informer.glances.first().body, u"ops, alerts"_s);
        QCOMPARE(rig().defaults.string(u"hub.user"_s), std::optional(QString()));
        QCOMPARE(rig().paired.size(), 1);
        QCOMPARE(rig().paired.first().first().toString(), QString());
    }

    // Enter on a foreign link's question refuses: nothing is stored.
    void enterRefuses()
    {
        const QByteArray sources = sourcesBytes();
        rig().enter = true;
        rig().pair(PairingRig::link(u"not-ours"_s));
        QCOMPARE(rig().questions.size(), 1);
        QCOMPARE(sourcesBytes(), sources);
        QCOMPARE(secret(u"ntfy"_s), std::nullopt);
        QCOMPARE(rig().paired.size(), 0);
    }

    void refusing()
    {
        const QString state = rig().window.expect();
        const QByteArray sources = sourcesBytes();
        rig().accept = false;
        rig().pair(PairingRig::link(u"not-ours"_s));
        QCOMPARE(rig().questions.size(), 1);
        QCOMPARE(rig().hub.requestCount(), 1); // the code was exchanged all the same
        QCOMPARE(sourcesBytes(), sources);
        QCOMPARE(secret(u"ntfy"_s), std::nullopt);
        QCOMPARE(secret(u"hub"_s), std::optional(u"old-hub-token"_s));
        QCOMPARE(rig().defaults.string(u"hub.user"_s), u"Ancien"_s);
        QVERIFY(rig().restarts.isEmpty());
        QVERIFY(rig().informer.glances.isEmpty());
        QCOMPARE(rig().paired.size(), 0);
        QCOMPARE(rig().failed.size(), 0);

        // The window is still open for the link of our own connect action.
        rig().pair(PairingRig::link(state));
        QCOMPARE(rig().questions.size(), 1);
        QCOMPARE(rig().paired.size(), 1);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("requests"); // -1: at least one
        // Within the window of a connect action: no failure is the user's refusal.
        const QString link = u"@expected"_s;
        const QString expired
            = u"Ce code a expiré ou a déjà servi. Reclique sur « Connecter Tavio » dans Orbeline."_s;
        QTest::newRow("404") << link << Reply::fixed(404) << expired << 1;
        QTest::newRow("410") << link << Reply::fixed(410) << expired << 1;
        QTest::newRow("429") << link << Reply::fixed(429)
                             << u"Trop d'essais. Attends une minute puis recommence."_s << 1;
        QTest::newRow("500") << link << Reply::fixed(500)
                             << u"Orbeline a répondu 500. Réessaie dans un instant."_s << 1;
        QTest::newRow("201") << link << Reply::json(201, PairingRig::reply())
                             << u"Orbeline a répondu 201. Réessaie dans un instant."_s << 1;
        QTest::newRow("no answer")
            << link << Reply::drop()
            << TransportFailure(QNetworkReply::RemoteHostClosedError, {}).description() << -1;
        QTest::newRow("untrusted host")
            << PairingRig::link(std::nullopt, u"https://orbeline.example.net/"_s)
            << Reply::fixed(200) << u"Lien refusé : orbeline.example.net n'est pas Orbeline."_s
            << 0;
        QTest::newRow("http hub") << PairingRig::link(std::nullopt, u"http://x.example"_s)
                                  << Reply::fixed(200)
                                  << u"Lien refusé : http://x.example n'est pas Orbeline."_s << 0;
        QTest::newRow("malformed code")
            << PairingRig::link(
                   std::nullopt, u"https://"_s + PairingRig::trustedHub(), u"trop.court"_s)
            << Reply::fixed(200)
            << u"Lien de connexion invalide. Reclique sur « Connecter Tavio » dans Orbeline."_s
            << 0;

        const auto incomplete = [](const QString& reason) {
            return u"Réponse de Orbeline incomplète (%1)."_s.arg(reason);
        };
        QJsonObject reply = PairingRig::reply();
        QTest::newRow("not JSON") << link << Reply::fixed(200, "<html>")
                                  << incomplete(u"réponse illisible"_s) << 1;
        reply.insert(u"server"_s, u"http://push.example"_s);
        QTest::newRow("http push server")
            << link << Reply::json(200, reply) << incomplete(u"serveur de notifications invalide"_s)
            << 1;
        reply = PairingRig::reply();
        reply.insert(u"topics"_s, QJsonArray { u"a b"_s, QString() });
        QTest::newRow("no good topic")
            << link << Reply::json(200, reply) << incomplete(u"aucun sujet de notification"_s) << 1;
        reply = PairingRig::reply();
        reply.insert(u"token"_s, u"tk_ short token"_s);
        QTest::newRow("bad token")
            << link << Reply::json(200, reply) << incomplete(u"jeton manquant"_s) << 1;
    }

    void failures()
    {
        QFETCH(QString, link);
        QFETCH(Reply, reply);
        QFETCH(QString, text);
        QFETCH(int, requests);
        rig().hub.always("POST", PairingRig::exchangePath(), reply);
        const QByteArray sources = sourcesBytes();
        rig().pair(link == u"@expected"_s ? PairingRig::link(rig().window.expect()) : link);
        checkFailed(text);
        if (requests >= 0)
            QCOMPARE(rig().hub.requestCount(), requests);
        else
            QVERIFY(rig().hub.requestCount() >= 1);
        QCOMPARE(sourcesBytes(), sources);
        QCOMPARE(secret(u"ntfy"_s), std::nullopt);
        QCOMPARE(secret(u"hub"_s), std::optional(u"old-hub-token"_s));
        QVERIFY(rig().questions.isEmpty());
    }

    // The one-time code goes to the hub's origin only: a redirect elsewhere, which would carry
    // the body (307), is not followed, and nothing is paired.
    void theCodeNeverFollowsARedirectElsewhere()
    {
        HttpServer other(HttpServer::elsewhere());
        other.always({}, {}, Reply::json(200, PairingRig::reply()));
        const QUrl elsewhere = other.url(PairingRig::exchangePath());
        rig().hub.always("POST", PairingRig::exchangePath(),
            Reply::fixed(307).withHeader("Location", elsewhere.toEncoded()));
        rig().pair(PairingRig::link(rig().window.expect()));
        QCOMPARE(rig().hub.requestCount(), 1);
        QCOMPARE(other.requestCount(), 0);
        QCOMPARE(rig().paired.size(), 0);
        QCOMPARE(secret(u"ntfy"_s), std::nullopt);
    }

    void unreadableSources()
    {
        const QByteArray damaged = "{ \"hub\": ";
        QVERIFY(rig().env.writeFile(SourcesConfig::url(), damaged));
        QString expected;
        try {
            SourcesConfig::save(SourcesConfig {}, SourcesConfig::url());
        } catch (const Failure& failure) {
            expected = failure.description();
        }
        QVERIFY(!expected.isEmpty());
        rig().pair(PairingRig::link(rig().window.expect()));
        checkFailed(expected);
        QCOMPARE(sourcesBytes(), damaged);
        QCOMPARE(secret(u"ntfy"_s), std::nullopt);
    }

    void secretRefusedAfterTheSave()
    {
        m_store->setLocked(true);
        rig().pair(PairingRig::link(rig().window.expect()));
        checkFailed(
            SecretStoreFailure(SecretStoreFailure::Reason::locked, u"collection verrouillée"_s)
                .description());
        // Nothing is rolled back: the new settings stay in the sources file.
        QCOMPARE(SourcesConfig::load(SourcesConfig::url()).hub,
            std::optional(u"https://"_s + PairingRig::trustedHub()));
        m_store->setLocked(false);
        QCOMPARE(secret(u"ntfy"_s), std::nullopt);
        QCOMPARE(secret(u"hub"_s), std::optional(u"old-hub-token"_s));
    }
};

TAVIO_TEST(PairingFlowTest)

#include "PairingFlowTest.moc"
