#pragma once

#include "Base/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// A named address opened from the launcher. The url may hold placeholders: "{argument…}" (the
// next argument typed, optionally with name="…"), "{clipboard}" and "{date}".
struct QuickLink {
    QString name;
    QString url;
    // The application that opens the address; none means the desktop's default handler.
    std::optional<QString> app;

    // Where a filled link goes: the address, and the desktop entry file of its application.
    struct Target {
        QUrl url;
        std::optional<QString> application;
    };
    // The desktop entry file of an installed application, found by a desktop id or a displayed
    // name; the desktop's workspace gives it.
    using ApplicationLookup = std::function<std::optional<QString>(const QString& name)>;

    // One name per argument placeholder, in order; "texte" when it carries none.
    QStringList argumentNames() const;
    // The address with its placeholders filled; values are percent-encoded, the date is not.
    QString filled(const QStringList& arguments, const std::optional<QString>& clipboard,
        const QDateTime& now) const;
    // Why a typed address is refused, in French; nothing when it is acceptable.
    static std::optional<QString> problem(const QString& address);
    // What opening the link does: nothing when the filled address does not parse or uses a
    // scheme that is never opened; the application when it is installed. The application is
    // looked up by its name in lower case without ".app" and ".desktop" (links imported from
    // elsewhere name it so), then as written.
    std::optional<Target> target(const QStringList& arguments,
        const std::optional<QString>& clipboard, const QDateTime& now,
        const ApplicationLookup& application) const;

    // The keyed form: name, url, then app when present.
    Json toJson() const;
    static std::optional<QuickLink> fromJson(const QJsonValue& value);

    bool operator==(const QuickLink& other) const = default;
};

// Reads a JSON array of link objects: Raycast exports ("name", "link", "openWith") and the
// store's own file ("name", "url", "app"). Objects that do not fit are skipped; throws
// LinkFailure when the data is not JSON or not an array of objects.
QList<QuickLink> parseQuickLinks(const QByteArray& data);
