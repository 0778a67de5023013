#pragma once

#include "Base/Failure.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Why a pairing link or the hub's reply to its code cannot be used.
class PairingFailure : public Failure {
public:
    enum class Kind { untrustedHub, badResponse, notAPairingLink, badCode };

    // The host (lower case) when one was read, else the raw "hub" value (empty when absent).
    static PairingFailure untrustedHub(const QString& hub)
    {
        return PairingFailure(Kind::untrustedHub, hub);
    }
    // A short French reason.
    static PairingFailure badResponse(const QString& reason)
    {
        return PairingFailure(Kind::badResponse, reason);
    }
    static PairingFailure notAPairingLink() { return PairingFailure(Kind::notAPairingLink, {}); }
    static PairingFailure badCode() { return PairingFailure(Kind::badCode, {}); }

    Kind kind() const { return m_kind; }
    // The hub or the reason; empty for the other kinds.
    QString payload() const { return m_payload; }
    QString description() const override;

    bool operator==(const PairingFailure& other) const
    {
        return m_kind == other.m_kind && m_payload == other.m_payload;
    }

private:
    PairingFailure(Kind kind, QString payload)
        : m_kind(kind)
        , m_payload(std::move(payload))
    {
    }
    Kind m_kind;
    QString m_payload;
};

// The rules for pairing this computer with the user's hub account: trusted hosts, the pairing
// link, the hub's reply to the code exchange and the push topic names.
namespace Pairing {

// The hosts of the hubs that may receive the hub token, in lower case (a build setting).
const QSet<QString>& trustedHubs();
// Appended to a link's hub address to exchange the code.
QString exchangePath();

// A validated pairing link.
struct Link {
    QUrl hub; // "https://" and the lower-case host: no port, path, query or fragment
    QString code;
    // The one-time state of the connect action the hub echoes back, as given; absent when the
    // link has none.
    std::optional<QString> state = std::nullopt;

    bool operator==(const Link& other) const = default;
};

// What the hub gives for a good code.
struct Settings {
    QString server; // the push server's https address, without one trailing "/"
    QStringList topics;
    QString token; // the push server's access token
    std::optional<QString> user;
    std::optional<QString> apiToken; // never empty

    bool operator==(const Settings& other) const = default;
};

// Reads a link as received (its scheme and host are compared in their case, so the raw text is
// taken). Throws PairingFailure.
Link parse(const QString& link);
// Reads the hub's reply to the code exchange. Throws PairingFailure (badResponse).
Settings settings(const QByteArray& reply);
// 1 to 64 characters, each an ASCII letter or digit, "-" or "_".
bool isTopic(const QString& text);

// The address when the text is an absolute address whose scheme is written "https" and which
// has a host; nothing otherwise.
std::optional<QUrl> httpsAddress(const QString& text);

} // namespace Pairing
