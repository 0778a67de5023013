#pragma once

#include "Platform/Workspace.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

// A workspace that records what it was asked to open and starts nothing.
class FakeWorkspace final : public Workspace {
public:
    struct Opened {
        QUrl url;
        std::optional<QString> desktopEntry; // none: the default handler
    };

    bool open(const QUrl& url) override;
    bool open(const QUrl& url, const QString& desktopEntry) override;
    std::optional<QString> application(const QString& name) const override;
    std::optional<QString> handler(const QString& scheme) const override
    {
        const auto found = m_handlers.constFind(scheme);
        return found == m_handlers.cend() ? std::nullopt : std::optional(*found);
    }
    // Makes the application of that entry file the one that opens the scheme's addresses.
    void setHandler(const QString& scheme, const QString& desktopEntry)
    {
        m_handlers.insert(scheme, desktopEntry);
    }

    // Makes an application installed under that desktop id or name, with its entry file.
    void install(const QString& name, const QString& desktopEntry)
    {
        m_installed.insert(name, desktopEntry);
    }
    std::optional<QString> frontApplication() override
    {
        ++m_frontReads;
        return m_front;
    }
    bool hasApplication(const QString& desktopID) override
    {
        return m_installed.contains(desktopID);
    }

    QStringList applicationsFor(const QString& mimeType) override
    {
        return m_forType.value(mimeType);
    }

    void setFront(std::optional<QString> desktopID) { m_front = std::move(desktopID); }
    // The desktop ids that applicationsFor gives for a MIME type.
    void setApplicationsFor(const QString& mimeType, const QStringList& desktopIDs)
    {
        m_forType.insert(mimeType, desktopIDs);
    }
    void install(const QString& desktopID)
    {
        m_installed.insert(desktopID, desktopID + QStringLiteral(".desktop"));
    }
    int frontReads() const { return m_frontReads; }
    // Entries whose application fails to start.
    void failEntry(const QString& desktopEntry) { m_failing.insert(desktopEntry); }
    const QList<Opened>& opened() const { return m_opened; }

private:
    QList<Opened> m_opened;
    QSet<QString> m_failing;
    std::optional<QString> m_front;
    QHash<QString, QString> m_installed;
    QHash<QString, QString> m_handlers;
    QHash<QString, QStringList> m_forType;
    int m_frontReads = 0;
};
