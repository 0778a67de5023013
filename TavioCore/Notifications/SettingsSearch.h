#pragma once

#include <QString>
#include <QStringList>

// The search field of the settings window.
namespace SettingsSearch {
// True when every word of the query, folded, occurs in the section's keywords, folded and
// joined with spaces. A query without words matches nothing.
bool matches(const QString& query, const QStringList& keywords);
} // namespace SettingsSearch
