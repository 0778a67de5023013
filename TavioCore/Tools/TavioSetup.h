#pragma once

#include "Notifications/SourcesConfig.h"
#include "VunKit/VunApp.h"
#include "VunLinks/QuickLink.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The setup the work hub holds for the person on this computer, and its copy "setup.json".
// Outside data: parse() keeps only links, openers and addresses that pass their rules.
struct TavioSetup {
    struct Install {
        VunApp app;
        bool installed;
        bool operator==(const Install& other) const = default;
    };

    std::optional<QList<QuickLink>> links = std::nullopt;
    std::optional<QMap<QString, QString>> apps = std::nullopt;
    std::optional<QString> reportTo = std::nullopt;
    std::optional<qint64> reportMission = std::nullopt;
    std::optional<QStringList> install = std::nullopt;

    // The family apps a setup may ask to install.
    static QList<VunApp> installable();
    // The recipient of usage reports when the hub names none (a build setting).
    static QString defaultReportTo();
    // "setup.json" beside "sources.json".
    static QString url();

    // The hub's reply: nothing only when it is not JSON or not an object.
    static std::optional<TavioSetup> parse(const QByteArray& body);
    // https with a host, or a family app's own scheme with the host "open".
    static bool isAllowedLink(const QString& link);
    // An https page, or an application's name (never a path).
    static bool isAllowedOpener(const QString& opener);
    // 1 to 64 ASCII letters, digits, "-" or "_".
    static bool isAllowedSourceName(const QString& name);

    // The stored copy; the empty setup when it is missing or cannot be read. Never fails.
    static TavioSetup load(const QString& path);
    // Writes the copy atomically (sorted keys, indented), after setting aside under a dated
    // name a copy that does not decode; throws MessageFailure.
    void save(const QString& path) const;
    QByteArray encoded() const;

    // The apps to install, in order, each marked when already installed.
    QList<Install> installList(const QSet<VunApp>& installed) const;
    // The links whose lowercased url is not among the given ones.
    QList<QuickLink> newLinks(const QSet<QString>& alreadyGiven) const;
    // The configuration with the setup's openers added where it has none of its own.
    SourcesConfig merged(const SourcesConfig& config) const;
    QString summaryRecipient() const { return reportTo.value_or(defaultReportTo()); }

    bool operator==(const TavioSetup& other) const = default;
};

// The quick links written when this computer has no link file yet; the Elvane sandbox last
// when there is one.
QList<QuickLink> starterLinks(const std::optional<QUrl>& elvaneSandbox);
