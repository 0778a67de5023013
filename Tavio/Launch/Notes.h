#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class Clock;
class Defaults;
class Workspace;

// Quick Markdown notes: where they go, writing them, and opening them in the user's Markdown
// application, by default the notes app Odrin. Settings: "notes.folder" (empty: automatic; a
// leading "~" is the home folder) and "notes.app" (empty: automatic, "default": the file's
// default application, else a desktop id). Odrin's vaults come from "vaultPaths" in its own
// defaults ($XDG_CONFIG_HOME/Odrin/defaults.json). Paths and links are compared and written in
// NFC. GUI thread only; the writes are small and synchronous.
class Notes {
public:
    Notes(Workspace& workspace, Defaults& defaults, Clock& clock);

    // The notes app's desktop id, "fr.vun.odrin".
    static QString odrinID();

    // "notes.folder"; else the "Tavio" folder of Odrin's first vault; else "Notes" in the
    // documents folder. Nothing for a "notes.folder" that is a relative path.
    std::optional<QString> folder() const;
    // Odrin's vaults, in its order.
    QStringList odrinVaults() const;
    // "notes.app" when set; else Odrin when installed; else "default".
    QString effectiveApp() const;

    // Writes "<date> <title>.md" (" 2", " 3"… before ".md" when taken) into the notes folder,
    // opens it and gives its path. Throws Failure in French, writing nothing, for a relative
    // "notes.folder" or when the folder or the file cannot be written.
    QString create(const QString& title, const QString& body);
    // Writes the note into Odrin's "Bac à sable" vault in the documents folder and opens it
    // there; nothing, writing nothing, when Odrin is not installed. Throws Failure like create.
    std::optional<QString> createInOdrin(const QString& title, const QString& body);

    // Opens a note with the effective application: inside a vault through Odrin's link when
    // Odrin is the one, else with the file's default application or the chosen one (the
    // default when that one is not installed).
    void open(const QString& path);
    // "odrin://open?vault=<vault's path>&file=<path inside it>" for a file inside a vault.
    std::optional<QUrl> odrinLink(const QString& path) const;

    // The applications that open Markdown files, as (desktop id, name): Odrin first when it is
    // installed, never this application, each once.
    QList<QPair<QString, QString>> markdownApps() const;

private:
    QString write(const QString& folder, const QString& title, const QString& body);

    Workspace& m_workspace;
    Defaults& m_defaults;
    Clock& m_clock;
};
