#pragma once

#include <QString>

// Where the hub's resources lie, relative to its API root ("api/index.php/").
namespace HubPaths {

// A resource of the work API: "v1/work" followed by "/" and the rest.
inline QString work(const QString& rest)
{
    return QStringLiteral("v1/work") + QLatin1Char('/') + rest;
}

} // namespace HubPaths
