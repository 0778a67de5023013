#pragma once

#include "Assistant/Shortcut.h"
#include "Base/Json.h"
#include "VunKit/VunApp.h"

#include <QList>
#include <QString>

#include <optional>

// An application's keyboard cheat sheet, as the family apps ship it in "shortcuts.json":
// {"app", "shortcuts": [{"keys", "title", "group"?}]}.
struct AppShortcutList {
    struct Entry {
        QString keys; // as displayed: "Ctrl+↵"
        QString title; // what it does, in French
        std::optional<QString> group; // its heading

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    QString app;
    QList<Entry> shortcuts; // in display order

    // Nothing for a file that cannot be read or decoded (a missing "title" spoils it all).
    static std::optional<AppShortcutList> load(const QString& path);
    static std::optional<AppShortcutList> fromJson(const QByteArray& bytes);
    Json toJson() const;

    // Where a family app's sheet is: the first "fr.vun.<app>/shortcuts.json" of the XDG data
    // folders ($XDG_DATA_HOME, then $XDG_DATA_DIRS); nothing when none has one.
    static std::optional<QString> sheetPath(VunApp app);

    // This application's sheet: its three global shortcuts as the user recorded them, then the
    // launcher's own keys.
    static AppShortcutList tavio(
        const Shortcut& launcher, const Shortcut& voice, const Shortcut& clipboard);

    friend bool operator==(const AppShortcutList&, const AppShortcutList&) = default;
};

// What a "raccourci …" query asks for: a family app (or none) and the rest as folded.
struct ShortcutsQuery {
    std::optional<VunApp> app;
    QString name;

    friend bool operator==(const ShortcutsQuery&, const ShortcutsQuery&) = default;
};

// "raccourci" or "raccourcis" first (any case, accents folded): alone, this application;
// followed by a name, the first family app whose raw value begins with it. Nothing for another
// query.
std::optional<ShortcutsQuery> shortcutsQuery(const QString& query);
