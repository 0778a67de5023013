#pragma once

#include "Codes/OTPKeychain.h"
#include "StoreFactory.h"
#include "Tavio/Codes/MacCodes.h"

#include "Base/Defaults.h"
#include "support/FakeOwnerAuth.h"
#include "support/FakePasteboard.h"
#include "support/FakeScreenGrabber.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"

#include <memory>

using namespace std::chrono_literals;

// A store that passes everything on, but refuses writes from a given one on, as a keyring that
// locks or breaks part-way through an import; or locks as a whole, when it still lists its items
// but gives, writes and removes none.
class FlakyStore final : public SecretStore {
public:
    explicit FlakyStore(SecretStore& inner)
        : m_inner(inner)
    {
    }
    std::optional<QByteArray> read(const QString& service, const QString& account) override
    {
        std::optional<QByteArray> secret = m_inner.read(service, account);
        if (secret && m_locked)
            throw locked();
        return secret;
    }
    void write(const QString& service, const QString& account, const QByteArray& secret,
        const QString& label, const QMap<QString, QString>& attributes = {}) override
    {
        ++m_writes;
        if (m_locked || (m_failFrom > 0 && m_writes >= m_failFrom))
            throw locked();
        m_inner.write(service, account, secret, label, attributes);
    }
    void remove(const QString& service, const QString& account) override
    {
        if (m_locked)
            throw locked();
        m_inner.remove(service, account);
    }
    QList<Entry> entries(const QString& service) override { return m_inner.entries(service); }

    // The n-th write from now on, and every later one, fails; 0 lets all through.
    void failFromWrite(int n)
    {
        m_writes = 0;
        m_failFrom = n;
    }

    void setLocked(bool locked) { m_locked = locked; }

private:
    static SecretStoreFailure locked()
    {
        return SecretStoreFailure(SecretStoreFailure::Reason::locked, QStringLiteral("test"));
    }

    SecretStore& m_inner;
    bool m_locked = false;
    int m_writes = 0;
    int m_failFrom = 0;
};

// The codes model over doubles of the platform and the store of StoreFactory (memory or the
// session's keyring), with short delays. The store's codes items are removed before and after.
struct CodesRig {
    static constexpr auto relock = 400ms;
    static constexpr auto clipboard = 150ms;

    TempEnv env;
    std::unique_ptr<SecretStore> inner = StoreFactory::make();
    FlakyStore store { *inner };
    FakeOwnerAuth auth;
    FakePasteboard pasteboard;
    FakeScreenGrabber grabber;
    Defaults defaults { env.config() + QStringLiteral("/Tavio/defaults.json") };
    TestClock clock;
    MacCodes codes;

    explicit CodesRig(std::chrono::milliseconds relockAfter = relock)
        : codes(auth, store, pasteboard, grabber, defaults, clock,
            MacCodes::Delays { relockAfter, clipboard })
    {
        clear();
    }
    ~CodesRig() { clear(); }

    OTPKeychain keychain() { return OTPKeychain(*inner); }
    void clear()
    {
        for (const SecretStore::Entry& item : inner->entries(OTPKeychain::service()))
            inner->remove(OTPKeychain::service(), item.account);
    }
    OTPAccount save(const QString& issuer, const QString& label,
        OTPAccount::Kind kind = OTPAccount::Kind::totp, quint64 counter = 0)
    {
        const OTPAccount account { QUuid::createUuid(), issuer, label,
            QByteArrayLiteral("12345678901234567890"), kind, OTPAccount::Algorithm::sha1, 6, 30,
            counter };
        keychain().save(account);
        return account;
    }
};
