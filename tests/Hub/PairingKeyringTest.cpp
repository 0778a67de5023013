#include "PairingRig.h"

#include "Hub/Secrets.h"
#include "Platform/LibsecretStore.h"

#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The pairing's tokens in the session's real keyring.
class PairingKeyringTest : public QObject {
    Q_OBJECT

private:
    LibsecretStore m_store;

    void forget()
    {
        m_store.remove(u"tavio"_s, u"ntfy"_s);
        m_store.remove(u"tavio"_s, u"hub"_s);
    }

private Q_SLOTS:
    void init() { forget(); }
    void cleanup() { forget(); }

    void tokensGoToTheKeyring()
    {
        PairingRig rig(m_store);
        rig.answerWith(PairingRig::reply());
        rig.pair(PairingRig::link(rig.window.expect()));
        QCOMPARE(rig.paired.size(), 1);

        const Secrets secrets(m_store);
        QCOMPARE(secrets.read(u"ntfy"_s, u"tavio"_s), std::optional(u"tk_push0123456789"_s));
        QCOMPARE(secrets.read(u"hub"_s, u"tavio"_s), std::optional(u"hub-api-token-1"_s));
        QStringList labels;
        for (const SecretStore::Entry& entry : m_store.entries(u"tavio"_s))
            if (entry.account == u"ntfy"_s || entry.account == u"hub"_s)
                labels.append(entry.label);
        QCOMPARE(labels, (QStringList { Secrets::label(), Secrets::label() }));

        // Paired again without an API token: the hub's item is gone from the keyring.
        QJsonObject reply = PairingRig::reply();
        reply.remove(u"apiToken"_s);
        rig.answerWith(reply);
        rig.pair(PairingRig::link(rig.window.expect()));
        QCOMPARE(rig.paired.size(), 2);
        QCOMPARE(m_store.read(u"tavio"_s, u"hub"_s), std::nullopt);
    }
};

TAVIO_TEST(PairingKeyringTest)

#include "PairingKeyringTest.moc"
