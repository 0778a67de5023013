#pragma once

#include "Base/Failure.h"
#include "Base/SecretStore.h"

#include <QString>

// The hub's answer to a request was not a success, or no request could be made.
class HubFailure : public Failure {
public:
    enum class Kind { http, said, notConnected, keyring };

    // A status outside 200-299 without a usable message from the hub.
    static HubFailure http(int status) { return HubFailure(Kind::http, status, {}); }
    // A status with the hub's own message.
    static HubFailure said(int status, const QString& message)
    {
        return HubFailure(Kind::said, status, message);
    }
    // No trusted hub address, or no token stored.
    static HubFailure notConnected() { return HubFailure(Kind::notConnected, 0, {}); }
    // The secret store could not give the token (locked, no answer): no sign-out, and nothing
    // was sent. Its text is the store's.
    static HubFailure keyring(const SecretStoreFailure& cause)
    {
        HubFailure failure(Kind::keyring, 0, cause.description());
        failure.m_reason = cause.reason();
        return failure;
    }

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    QString message() const { return m_message; }
    // Why the secret store gave no token; only for keyring.
    SecretStoreFailure::Reason keyringReason() const { return m_reason; }
    QString description() const override;

    bool operator==(const HubFailure& other) const
    {
        return m_kind == other.m_kind && m_status == other.m_status && m_message == other.m_message
            && m_reason == other.m_reason;
    }

private:
    HubFailure(Kind kind, int status, QString message)
        : m_kind(kind)
        , m_status(status)
        , m_message(std::move(message))
    {
    }
    Kind m_kind;
    int m_status;
    QString m_message;
    SecretStoreFailure::Reason m_reason = SecretStoreFailure::Reason::failed;
};
