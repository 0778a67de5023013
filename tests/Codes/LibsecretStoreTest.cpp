// The Secret Service backend against the session's keyring, side by side with secret-tool.
#include "Platform/LibsecretStore.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every item under this service is deleted before and after each test, so the name must stay one
// that nothing else in the keyring uses.
const QString service = u"tavio-test.libsecret"_s;

struct Run {
    // Stays -1 when the tool did not start or end in time, so neither an expected 0 nor an
    // expected 1 can match by accident.
    int exitCode = -1;
    QByteArray out;
};

Run secretTool(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(u"secret-tool"_s, arguments);
    if (!process.waitForStarted(10000))
        return {};
    process.write(input);
    // secret-tool store reads the secret up to the end of its input; left open, the channel would
    // keep it waiting until the timeout below.
    process.closeWriteChannel();
    if (!process.waitForFinished(10000))
        return {};
    return { process.exitCode(), process.readAllStandardOutput() };
}

} // namespace

class LibsecretStoreTest : public QObject {
    Q_OBJECT

    LibsecretStore m_store;

    // Works through entries(), so leftovers of a broken run go too, whatever their account. When
    // the check fails within init(), QTest skips the test function instead of running it on a
    // dirty keyring.
    void clear()
    {
        for (const SecretStore::Entry& entry : m_store.entries(service))
            m_store.remove(service, entry.account);
        QVERIFY(m_store.entries(service).isEmpty());
    }

private Q_SLOTS:
    void init() { clear(); }
    void cleanup() { clear(); }

    void sharesItemsWithSecretTool()
    {
        const Run stored = secretTool(
            { u"store"_s, u"--label=Tavio"_s, u"service"_s, service, u"account"_s, u"anthropic"_s },
            "sk-from-the-shell");
        QCOMPARE(stored.exitCode, 0);
        QCOMPARE(
            m_store.read(service, u"anthropic"_s), std::optional(QByteArray("sk-from-the-shell")));
        const QList<SecretStore::Entry> entries = m_store.entries(service);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].service, service);
        QCOMPARE(entries[0].account, u"anthropic"_s);
        QCOMPARE(entries[0].label, u"Tavio"_s);
        // Service and account are attributes for secret-tool, but entries() gives them in fields
        // of their own and leaves them out of this map.
        QVERIFY(entries[0].attributes.isEmpty());

        // Written here, found there; and the shell's item was replaced, not doubled.
        m_store.write(service, u"anthropic"_s, "sk-from-tavio", u"Tavio · clé"_s,
            { { u"comment"_s, u"remplacée"_s } });
        const Run lookup
            = secretTool({ u"lookup"_s, u"service"_s, service, u"account"_s, u"anthropic"_s });
        QCOMPARE(lookup.exitCode, 0);
        QCOMPARE(lookup.out, QByteArray("sk-from-tavio"));
        QCOMPARE(m_store.entries(service).size(), 1);
        QCOMPARE(m_store.entries(service)[0].label, u"Tavio · clé"_s);
        QCOMPARE(m_store.entries(service)[0].attributes,
            (QMap<QString, QString> { { u"comment"_s, u"remplacée"_s } }));
    }

    void updatesInPlace()
    {
        // The length is given because the first byte is zero: measured up to a terminator, the
        // array would be empty. The é takes two bytes, which makes nine.
        const QByteArray binary("\x00\xff\x01 zéro", 9);
        m_store.write(service, u"a"_s, "first", u"A"_s,
            { { u"description"_s, u"old"_s }, { u"x"_s, u"1"_s } });
        m_store.write(service, u"b"_s, "other", u"B"_s);
        // The second write under "a" replaces secret, label and attributes as a whole: "x" is gone
        // afterwards, not merged with the new map.
        m_store.write(service, u"a"_s, binary, u"A2"_s, { { u"description"_s, u"new"_s } });

        QCOMPARE(m_store.read(service, u"a"_s), std::optional(binary));
        QCOMPARE(m_store.read(service, u"b"_s), std::optional(QByteArray("other")));
        QVERIFY(!m_store.read(service, u"c"_s));
        QVERIFY(!m_store.read(u"tavio-test.elsewhere"_s, u"a"_s));
        const QList<SecretStore::Entry> entries = m_store.entries(service);
        QCOMPARE(entries.size(), 2);
        // Looks for the account by name, as the test relies on no order of the entries.
        for (const SecretStore::Entry& entry : entries)
            if (entry.account == u"a") {
                QCOMPARE(entry.label, u"A2"_s);
                QCOMPARE(
                    entry.attributes, (QMap<QString, QString> { { u"description"_s, u"new"_s } }));
            }
    }

    void copiesUnderOneKeyBecomeOne()
    {
        // The differing "extra" attribute makes these two items for the keyring, though service
        // and account are the same. One write() through the store must then leave a single item
        // with the new secret.
        for (const char* extra : { "1", "2" })
            QCOMPARE(secretTool({ u"store"_s, u"--label=copie"_s, u"service"_s, service,
                                    u"account"_s, u"a"_s, u"extra"_s, QString::fromLatin1(extra) },
                         "copy")
                         .exitCode,
                0);
        QCOMPARE(m_store.entries(service).size(), 2);
        m_store.write(service, u"a"_s, "one", u"A"_s);
        QCOMPARE(m_store.entries(service).size(), 1);
        QCOMPARE(m_store.read(service, u"a"_s), std::optional(QByteArray("one")));
    }

    void removes()
    {
        m_store.write(service, u"a"_s, "x", u"A"_s);
        // Removing an account that does not exist must pass without an exception.
        m_store.remove(service, u"missing"_s);
        m_store.remove(service, u"a"_s);
        QVERIFY(!m_store.read(service, u"a"_s));
        // secret-tool ends with 1 when it finds nothing, which the -1 of a failed start cannot
        // imitate.
        QCOMPARE(
            secretTool({ u"lookup"_s, u"service"_s, service, u"account"_s, u"a"_s }).exitCode, 1);
    }
};

TAVIO_TEST(LibsecretStoreTest)
#include "LibsecretStoreTest.moc"
