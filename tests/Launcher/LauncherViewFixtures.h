#pragma once

// Fixtures of the launcher view's tests, kept out of the files moc reads.

#include <QByteArray>

namespace LauncherViewFixtures {

// A script whose second argument may be left out.
inline const QByteArray optionalScript = R"(#!/bin/sh
# @raycast.schemaVersion 1
# @raycast.title Publier
# @raycast.mode silent
# @raycast.argument1 {"type": "text", "placeholder": "projet"}
# @raycast.argument2 {"type": "text", "placeholder": "note", "optional": true}
echo "$1" > /dev/null
)";

inline const QByteArray namedLink
    = R"([{"name": "Ticket", "url": "https://suivi.fr/{argument name=\"projet\"}/{argument name=\"numéro\"}"}])";

} // namespace LauncherViewFixtures
