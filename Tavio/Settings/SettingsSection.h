#pragma once

#include "Tavio/Support/SettingsOpener.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Defaults;

template<typename E> std::optional<E> fromString(const QString& raw);

// The four tabs of the settings window's sidebar, in their order.
enum class SettingsTab { general, notifications, links, advanced };

// Raw values: "general", "notifications", "reminders"… and "general", "links"…
QString toString(SettingsSection section);
template<> std::optional<SettingsSection> fromString<SettingsSection>(const QString& raw);
QString toString(SettingsTab tab);
template<> std::optional<SettingsTab> fromString<SettingsTab>(const QString& raw);
size_t qHash(SettingsSection section, size_t seed = 0);

// Every section and every tab, in case order.
QList<SettingsSection> allSettingsSections();
QList<SettingsTab> allSettingsTabs();

// "Général", "Alertes", "Rappels"…
QString title(SettingsSection section);
// "Général", "Notifications", "Liens", "Avancé".
QString title(SettingsTab tab);
// The symbol of a tab's row: "gearshape", "bell", "link", "slider.horizontal.3".
QString symbol(SettingsTab tab);
SettingsTab tabOf(SettingsSection section);
// The section's title, its tab's title, then its keywords.
QStringList searchTerms(SettingsSection section);

namespace SettingsSections {
// The sections shown on this computer, in case order: the connector and tools need agent tools,
// the scripts a script folder (the defaults may name more). Looked up again at every call.
QList<SettingsSection> visible(const Defaults& defaults);
// The visible sections of a tab, in case order.
QList<SettingsSection> panes(SettingsTab tab, const Defaults& defaults);
// What the form shows for a search text: the current tab's sections when the text is blank
// (spaces and tabs), else every visible section whose words hold all the query's words.
QList<SettingsSection> shown(
    const QString& query, SettingsSection current, const Defaults& defaults);
// Spaces and tabs only: a search of line breaks is still a search.
bool isBlank(const QString& query);
} // namespace SettingsSections
