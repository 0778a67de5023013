#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The machine-wide tools settings file: one NAME=value line per setting, a small subset of the
// shell's assignment syntax so that the user's shell can read it too. Nothing is cached: each
// user loads the file again.
struct ToolsEnv {
    QString text;

    // ~/.config/vun/outils.env under the account's home folder (not $HOME).
    static const QString& url();
    // The name of the setting that holds the local-models folder.
    static inline const QString modelsKey = QStringLiteral("VUN_MODELS");
    // The template written for a new file.
    static QString defaultText();
    // The account's home folder from the password database, without a trailing slash.
    static const QString& accountHome();
    // The rc file of the account's shell, "~" first ("~/.bashrc"); "~/.profile" for others.
    static QString shellRcFile();

    // The file's text; the default text when it is missing, unreadable or not UTF-8.
    static ToolsEnv load(const QString& path);
    // Writes the text atomically (0644), creating the folders. The user's own file is never
    // written over when it cannot be read or is not UTF-8: that throws
    // FileStore::UnreadableFile. Throws MessageFailure.
    void save(const QString& path) const;

    // The settings in file order, quotes removed and references expanded; a name defined
    // twice is listed twice.
    QList<QPair<QString, QString>> values() const;
    // The same with another home folder standing for $HOME and "~".
    QList<QPair<QString, QString>> values(const QString& home) const;
    // The last value of a name.
    std::optional<QString> value(const QString& name) const;

    bool operator==(const ToolsEnv& other) const = default;
};
