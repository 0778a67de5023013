#pragma once

#include "Base/SecretStore.h"
#include "Hub/HubClient.h"
#include "Hub/Secrets.h"

#include <QString>
#include <QUrl>

#include <optional>

// Where a test's hub client finds its hub: the paired hub of the sources file, as in the
// application, until the test points it at a server of its own (https, or http on loopback),
// the token then going where the application keeps it, in the client's secret store. Made
// before the client, which asks it before every request.
class TestHub {
public:
    explicit TestHub(SecretStore& secrets)
        : m_secrets(secrets)
    {
    }
    TestHub(const TestHub&) = delete;
    TestHub& operator=(const TestHub&) = delete;

    HubClient::Locator locator()
    {
        return [this] { return m_base ? m_base : HubClient::pairedHub(); };
    }
    void point(const QUrl& base, const QString& token)
    {
        m_base = base;
        Secrets(m_secrets).write(token, QStringLiteral("hub"), QStringLiteral("tavio"));
    }
    // Back to the paired hub; the token stays in the store.
    void unpoint() { m_base.reset(); }

private:
    SecretStore& m_secrets;
    std::optional<QUrl> m_base;
};
