#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// A named address the user opens from the launcher; `app` names the application that opens
// it, none meaning the default handler.
struct QuickLink {
    QString name;
    QString url;
    std::optional<QString> app;

    // The keyed form {"name", "url", "app"}; "app" is left out when absent.
    QJsonObject toJson() const;
    // Requires "name" and "url" strings; "app" may be absent or null. Nothing otherwise.
    static std::optional<QuickLink> fromJson(const QJsonValue& value);

    friend bool operator==(const QuickLink&, const QuickLink&) = default;
};
