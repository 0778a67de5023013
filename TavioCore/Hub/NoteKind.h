#pragma once

#include <QList>
#include <QString>

#include <optional>

template<typename E> std::optional<E> fromString(const QString& raw);

// The kinds of notes a user can capture, in display order.
enum class NoteKind { note, dictation, photo, intervention, time, ticket, quote };

// The raw value, which is also the kind's id: "note", "dictation"…
QString toString(NoteKind kind);
// Exactly a raw value; "Note" or any other text gives nothing.
template<> std::optional<NoteKind> fromString<NoteKind>(const QString& raw);
QList<NoteKind> allNoteKinds();

// The French display name: "Note", "Dictée", "Temps passé"…
QString title(NoteKind kind);
// The symbol's name as data ("square.and.pencil"); views map it to an icon.
QString symbol(NoteKind kind);
