#pragma once

#include "Base/SecretStore.h"
#include "Hub/Secrets.h"

#include <QTest>

// The behaviour every secret store must give through Secrets, run on the in-memory double and
// on the session's keyring. Each check uses its own accounts and removes them.
namespace SecretsCases {

using namespace Qt::StringLiterals;

inline const QString service = u"tavio"_s;

inline void trimsOnReadOnly(SecretStore& store)
{
    const Secrets secrets(store);
    secrets.write(u"  tk_abc\n\t"_s, u"test.trim"_s, service);
    QCOMPARE(secrets.read(u"test.trim"_s, service), u"tk_abc"_s);
    QCOMPARE(store.read(service, u"test.trim"_s), QByteArray("  tk_abc\n\t"));
    secrets.remove(u"test.trim"_s, service);
}

inline void blankReadsAsNothing(SecretStore& store)
{
    const Secrets secrets(store);
    secrets.write(QString(), u"test.empty"_s, service);
    QCOMPARE(store.read(service, u"test.empty"_s), QByteArray(""));
    QCOMPARE(secrets.read(u"test.empty"_s, service), std::nullopt);
    secrets.write(u" \n "_s, u"test.empty"_s, service);
    QCOMPARE(secrets.read(u"test.empty"_s, service), std::nullopt);
    secrets.remove(u"test.empty"_s, service);
}

inline void replacesInPlace(SecretStore& store)
{
    const Secrets secrets(store);
    secrets.write(u"first"_s, u"test.replace"_s, service);
    secrets.write(u"second"_s, u"test.replace"_s, service);
    QCOMPARE(secrets.read(u"test.replace"_s, service), u"second"_s);
    const QList<SecretStore::Entry> entries = store.entries(service);
    int found = 0;
    for (const SecretStore::Entry& entry : entries)
        if (entry.account == u"test.replace"_s) {
            ++found;
            QCOMPARE(entry.label, u"Tavio"_s);
        }
    QCOMPARE(found, 1);
    secrets.remove(u"test.replace"_s, service);
    QCOMPARE(secrets.read(u"test.replace"_s, service), std::nullopt);
}

inline void removingMissingIsSilent(SecretStore& store)
{
    const Secrets secrets(store);
    secrets.remove(u"test.never-written"_s, service);
    QCOMPARE(secrets.read(u"test.never-written"_s, service), std::nullopt);
}

inline void invalidUtf8GivesReplacement(SecretStore& store)
{
    store.write(service, u"test.bytes"_s,
        QByteArray("ab\xff"
                   "cd"),
        u"Tavio"_s);
    QCOMPARE(Secrets(store).read(u"test.bytes"_s, service), u"ab\uFFFDcd"_s);
    store.remove(service, u"test.bytes"_s);
}

inline void serviceSeparatesItems(SecretStore& store)
{
    const Secrets secrets(store);
    secrets.write(u"ours"_s, u"test.shared"_s, service);
    secrets.write(u"theirs"_s, u"test.shared"_s, u"tavio-test-other"_s);
    QCOMPARE(secrets.read(u"test.shared"_s, service), u"ours"_s);
    QCOMPARE(secrets.read(u"test.shared"_s, u"tavio-test-other"_s), u"theirs"_s);
    secrets.remove(u"test.shared"_s, u"tavio-test-other"_s);
    QCOMPARE(secrets.read(u"test.shared"_s, service), u"ours"_s);
    secrets.remove(u"test.shared"_s, service);
}

} // namespace SecretsCases
