#pragma once

#include "Notifications/NotificationRule.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class Defaults;

// The ntfy push stream's settings.
struct NtfyConfig {
    QString server;
    QStringList topics;

    bool operator==(const NtfyConfig& other) const = default;
};

// The Google Chat poller's settings; the poller's own defaults apply to absent fields.
struct GoogleChatConfig {
    QString clientID;
    std::optional<QString> clientSecret = std::nullopt;
    std::optional<QStringList> spaces = std::nullopt;
    std::optional<int> pollSeconds = std::nullopt;

    bool operator==(const GoogleChatConfig& other) const = default;
};

// "sources.json": where notifications come from and how loud each may be. Nobody keeps a
// shared copy: each user loads the file, and writers change their one field through update(),
// which reads and writes the file under its lock.
struct SourcesConfig {
    // How the notifications of a source open: an https page or an application by name.
    struct Opener {
        enum class Kind { web, app };
        Kind kind = Kind::app;
        QUrl url; // web
        QString name; // app

        static Opener web(const QUrl& url) { return { Kind::web, url, {} }; }
        static Opener app(const QString& name) { return { Kind::app, {}, name }; }

        bool operator==(const Opener& other) const = default;
    };

    std::optional<QString> hub = std::nullopt;
    std::optional<NtfyConfig> ntfy = std::nullopt;
    std::optional<GoogleChatConfig> googleChat = std::nullopt;
    std::optional<QList<NotificationRule>> rules = std::nullopt;
    // Openers by lowercase source key; they override the built-in ones.
    std::optional<QMap<QString, QString>> apps = std::nullopt;

    // Tavio/sources.json in the support folder.
    static QString url();

    // Never fails: a missing file gives (and writes, when it can) the default configuration,
    // one rule making "urgent" an interrupt; a file that cannot be read or decoded gives the
    // empty configuration and is left untouched.
    static SourcesConfig load(const QString& path);

    // Writes the whole file (sorted keys, indented, 0600). Keys of the file on disk that this
    // version does not know are kept. Throws MessageFailure, without touching the file, when
    // the file on disk cannot be read or decoded, or the write fails.
    static void save(const SourcesConfig& config, const QString& path);
    // Reads the file under its lock (the default configuration when it is missing), hands it
    // to change, and writes it as save() does when change returns true: no other writer's
    // change is lost in between. Throws as save() does, before calling change when the file
    // cannot be read or decoded.
    static void update(const QString& path, const std::function<bool(SourcesConfig&)>& change);

    // Built-in openers by lowercase source key.
    static const QMap<QString, QString>& defaultApps();

    // The opener of a source ("Ruddo" reads as "zulk"); only https pages and plain application
    // names are openers.
    std::optional<Opener> opener(const QString& source) const;
    // The application name when the source's opener is an application.
    std::optional<QString> app(const QString& source) const;

    // Moves a retired ntfy host to its new host once per installation, carrying the stream's
    // cursor over. Marked done in the defaults ("noms.ntfy.renamed") only when the file was
    // missing or read correctly and the save, when one was needed, succeeded.
    static void migrateRenamedNtfy(const QString& path, Defaults& defaults);

    // The default configuration written when no file exists.
    static SourcesConfig defaultConfig();

    // The JSON text as saved (without the kept unknown keys).
    QByteArray encoded() const;
    // Strict decoding; reason receives why (in French) the bytes are no configuration.
    static std::optional<SourcesConfig> decode(const QByteArray& bytes, QString* reason = nullptr);

    bool operator==(const SourcesConfig& other) const = default;
};
