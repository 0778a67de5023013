#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The index of the candidate that best matches a spoken or typed name: an exact match after
// folding, else the first holding every significant word, else the one holding the most of
// them (the earliest on a tie); nothing when no word matches.
std::optional<qsizetype> bestMatch(const QString& query, const QStringList& candidates);
