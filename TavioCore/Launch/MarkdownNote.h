#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>

// Titles, file names, contents and free locations of the quick Markdown notes.
namespace MarkdownNote {

// The first non-empty line without its leading "#" and spaces, at most 80 characters.
QString title(const QString& text);

// "<yyyy-MM-dd> <cleaned title>.md": characters that file systems or Markdown tools dislike
// become spaces, no leading dot, at most 80 characters, and the whole name at most 255 bytes
// in UTF-8, cut between characters. "Note" when nothing is left.
QString fileName(const QString& title, const QDateTime& date,
    const QTimeZone& zone = QTimeZone::systemTimeZone());

// "# <title>", a blank line and the body, or the body alone when it has its own heading;
// always a final line feed.
QString content(const QString& title, const QString& body);

// The folder joined with the name when free, else "<base> 2.md", "<base> 3.md"… A location is
// taken when `exists` says so; by default when anything (a dangling link too) is there.
QString freeURL(const QString& folder, const QString& name,
    const std::function<bool(const QString&)>& exists = {});

} // namespace MarkdownNote
