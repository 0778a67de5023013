/*
 * Builds shell script commands as text; when run, such a script appends its arguments to ran.out
 * in its own folder, which leaves a trace of the run.
 */
#pragma once

#include <QByteArray>
#include <QString>

// Script commands for the form bodies; kept apart from moc'ed files.
namespace BodyFixtures {

inline QByteArray script(const QByteArray& title, const QByteArray& headers)
{
    // headers must be empty or end with a newline; otherwise echo would join the last # line and
    // not run.
    return "#!/bin/sh\n# @raycast.schemaVersion 1\n# @raycast.title " + title
        + "\n# @raycast.mode silent\n" + headers + "echo \"$@\" >> \"$(dirname \"$0\")/ran.out\"\n";
}

inline const QByteArray oneArgument
    = script("Chercher", R"(# @raycast.argument1 {"type": "text", "placeholder": "mot"}
)");

inline const QByteArray twoArguments = script("Saluer", R"(# @raycast.description Dit bonjour
# @raycast.argument1 {"type": "text", "placeholder": "nom"}
# @raycast.argument2 {"type": "dropdown", "placeholder": "ton", "optional": true, "data": [{"title": "A", "value": "a"}, {"title": "B", "value": "b"}]}
)");

inline const QByteArray deploy = script("Déployer le site", "");

} // namespace BodyFixtures
