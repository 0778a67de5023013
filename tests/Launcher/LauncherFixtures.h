#pragma once

// JSON fixtures of the launcher tests, kept out of the files moc reads.

#include <QByteArray>

namespace LauncherFixtures {

inline const QByteArray pinned = R"([{"name": "Hub", "url": "https://hub.vun.fr/"}])";

inline const QByteArray oneLink = R"([{"name": "Wiki", "url": "https://wiki.vun.fr/"}])";

inline const QByteArray links = R"([
  {"name": "Wiki", "url": "https://wiki.vun.fr/"},
  {"name": "Hub", "url": "https://hub.vun.fr/"},
  {"name": "Docs", "url": "https://docs.vun.fr/"},
  {"name": "Agenda", "url": "https://cal.vun.fr/"},
  {"name": "Jira", "url": "https://suivi.exemple.fr/"}
])";

inline const QByteArray askingLink
    = R"([{"name": "Cherche", "url": "https://ex.fr/?q={argument}"}])";

inline const QByteArray twoArguments = R"(https://ex.fr/{argument name="a"}/{argument name="b"})";

// A link export of two links, one of them stored already.
inline const QByteArray raycastExport = R"([{"name": "Nouveau", "link": "https://neuf.fr/"},
  {"name": "Déjà", "link": "https://hub.vun.fr/"}])";

// Six references, newest first: the newest of odrin and of nyra are resumed.
inline QByteArray recents()
{
    QByteArray out = "[";
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            out += ",";
        out += R"({"ref": "vun:note/N)" + QByteArray::number(i) + R"(", "title": "Note )"
            + QByteArray::number(i) + R"(", "at": "2025-06-01T0)" + QByteArray::number(9 - i)
            + R"(:00:00Z", "app": ")" + (i == 1 ? "nyra" : "odrin") + R"("})";
    }
    return out + "]";
}

// A notes-app export of one open task, for that day.
inline QByteArray tasksOf(const QByteArray& day)
{
    return R"({"date": ")" + day
        + R"(", "open": 1, "today": 1, "overdue": 0, "week": 1, "generator": "odrin 3.2",
  "tasks": [{"text": "Appeler le plombier", "due": "aujourd’hui", "overdue": false,
  "vault": "Perso", "note": "Projets/Maison", "link": "odrin://open?vault=Perso", "due_at": null}]})";
}

// Script commands that write their arguments beside themselves, one line per run.
inline const QByteArray plainScript = R"(#!/bin/sh
# @raycast.schemaVersion 1
# @raycast.title Noter la trace
# @raycast.mode silent
# @raycast.packageName Outils
echo "ran $#" >> "$(dirname "$0")/plain.out"
)";

inline const QByteArray greetScript = R"(#!/bin/sh
# @raycast.schemaVersion 1
# @raycast.title Saluer
# @raycast.mode silent
# @raycast.argument1 {"type": "text", "placeholder": "nom"}
# @raycast.argument2 {"type": "dropdown", "placeholder": "ton", "data": [{"title": "Doux", "value": "doux"}, {"title": "Fort", "value": "fort"}]}
echo "$1/$2" >> "$(dirname "$0")/greet.out"
)";

} // namespace LauncherFixtures
