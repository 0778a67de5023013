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
    std::optional<FrontApplication> frontApplication() override
    {
        ++m_frontReads;
        return m_front;
    }
    bool canReadTitles() override { return m_canReadTitles; }
    void setCanReadTitles(bool can) { m_canReadTitles = can; }
    bool hasApplication(const QString& desktopID) override
    {
        return m_installed.contains(desktopID);
    }

    QStringList applicationsFor(const QString& mimeType) override
    {
        return m_forType.value(mimeType);
    }

    // The front application by its desktop id alone, named after it, with no process.
    void setFront(std::optional<QString> desktopID)
    {
        m_front = desktopID ? std::optional(FrontApplication { *desktopID, *desktopID, 0 })
                            : std::nullopt;
    }
    // Sets the front application and says it changed, as a focus change does.
    void bringToFront(std::optional<FrontApplication> front)
    {
        m_front = std::move(front);
        Q_EMIT frontApplicationChanged();
    }
    void wake() { Q_EMIT woke(); }
    void unlock() { Q_EMIT unlocked(); }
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
    // Files shown in a file manager, oldest first; none taken unless the test says so.
    bool reveal(const QUrl& file) override
    {
        if (!m_revealing)
            return false;
        m_revealed.append(file);
        return true;
    }
    void setRevealing(bool revealing) { m_revealing = revealing; }
    const QList<QUrl>& revealed() const { return m_revealed; }
    // Entries whose application fails to start.
    void failEntry(const QString& desktopEntry) { m_failing.insert(desktopEntry); }
    // Makes the default handler refuse every address.
    void refuseDefaultHandler(bool refuse = true) { m_refusing = refuse; }
    const QList<Opened>& opened() const { return m_opened; }

private:
    QList<Opened> m_opened;
    QSet<QString> m_failing;
    bool m_refusing = false;
    std::optional<FrontApplication> m_front;
    bool m_canReadTitles = true;
    QHash<QString, QString> m_installed;
    QHash<QString, QString> m_handlers;
    QHash<QString, QStringList> m_forType;
    int m_frontReads = 0;
    bool m_revealing = false;
    QList<QUrl> m_revealed;
};
