#pragma once

#include <QString>

// Where the hub's resources lie, and the header that carries its token. Resources are relative
// to the hub's API root ("api/index.php/"); api() puts the root in front for the requests whose
// path is relative to the hub's address.
namespace HubPaths {

// The header that carries the hub token.
inline constexpr char tokenHeader[] = "X-Joomla-Token";

// The API root followed by a resource: a path relative to the hub's address.
inline QString api(const QString& resource)
{
    return QStringLiteral("api/index.php/") + resource;
}

// A resource of the work API: "v1/work" followed by "/" and the rest.
inline QString work(const QString& rest)
{
    return QStringLiteral("v1/work") + QLatin1Char('/') + rest;
}

inline QString notes()
{
    return QStringLiteral("v1/notes");
}

inline QString tickets()
{
    return QStringLiteral("v1/interactions/tickets");
}

inline QString conversations()
{
    return QStringLiteral("v1/interactions/chat/conversations");
}

inline QString bugs()
{
    return QStringLiteral("v1/interactions/bugs");
}

inline QString documents()
{
    return QStringLiteral("v1/vundocs/documents");
}

// One company, by its id.
inline QString company(const QString& id)
{
    return QStringLiteral("v1/humans/companies/") + id;
}

// The person's setup.
inline QString setup()
{
    return QStringLiteral("v1/connect/tavio/setup");
}

// The pairing code exchange.
inline QString pairing()
{
    return QStringLiteral("v1/connect/tavio/pair");
}

// The JSON-RPC tool endpoint.
inline QString mcp()
{
    return QStringLiteral("v1/mcp");
}

} // namespace HubPaths
