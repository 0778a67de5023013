#pragma once

// Bodies of the scripted hub and the notes app's export, kept out of the moc'ed test files.

#include <QByteArray>
#include <QString>

namespace DayFixtures {

// The hub's digest: one task due today and one event this afternoon (Paris time).
inline QByteArray home(const char* task = "Devis Nova")
{
    return QByteArray(R"({"data": {"type": "home", "id": "me", "attributes": {
        "tasks": {"items": [{"id": 12, "title": ")")
        + task + R"(", "due_date": "2024-06-15"}]},
        "events": {"items": [{"title": "Point hub", "start": "2024-06-15 15:00:00",
            "end": "2024-06-15 16:00:00"}]}}}})";
}

// The notes app's export of that day, with one task.
inline QByteArray odrinExport(const QString& date)
{
    return R"({"date": ")" + date.toUtf8() + R"(", "open": 1, "today": 1, "overdue": 0,
        "week": 1, "tasks": [{"text": "Tâche Odrin", "due": "aujourd’hui", "overdue": false,
        "vault": "Perso", "note": "Maison", "link": "odrin://open?vault=Perso&file=Maison.md"}]})";
}

// An export of 15 June 2024 with an untimed task late and another one not.
inline QByteArray odrinTwoTasks()
{
    return R"({"date": "2024-06-15", "open": 2, "today": 1, "overdue": 1, "week": 2, "tasks": [
        {"text": "En retard", "due": "hier", "overdue": true, "vault": "Perso", "note": "A",
            "link": "odrin://open?vault=Perso&file=A.md"},
        {"text": "À faire", "due": "aujourd’hui", "overdue": false, "vault": "Perso", "note": "B",
            "link": "odrin://open?vault=Perso&file=B.md"}]})";
}

} // namespace DayFixtures
