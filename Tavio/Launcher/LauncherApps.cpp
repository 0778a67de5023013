/*
 * Collects the installed applications from their desktop entry files and finds one by name. The
 * scan walks the folders in order of priority, drops entries already seen, hidden or unnamed, and
 * sorts the rest. The object then pairs that list with a second one of folded names, index by
 * index, which the lookup compares against.
 */
#include "Tavio/Launcher/LauncherApps.h"

#include "Base/Fold.h"
#include "Platform/WorkspaceDesktop.h"

#include <QDir>
#include <QDirIterator>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

LauncherApps::LauncherApps(QList<LauncherApp> apps)
    : m_apps(std::move(apps))
{
    // Keeps both lists the same length and order, which entry() relies on.
    for (const LauncherApp& app : std::as_const(m_apps))
        m_folded.append(fold(app.name));
}

std::optional<QString> LauncherApps::entry(const QString& name) const
{
    const QString wanted = fold(name);
    // When two names fold alike, the first in the list wins.
    for (qsizetype i = 0; i < m_apps.size(); ++i)
        if (m_folded[i] == wanted)
            return m_apps[i].url.toLocalFile();
    return std::nullopt;
}

QList<LauncherApp> LauncherApps::scan()
{
    return scan(QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation));
}

QList<LauncherApp> LauncherApps::scan(const QStringList& folders)
{
    const QLocale french(QLocale::French, QLocale::France);
    // The first folder holding a desktop id wins, even when it hides or withdraws the entry.
    QSet<QString> ids;
    QSet<QString> names;
    QList<LauncherApp> apps;
    for (const QString& folder : folders) {
        const QDir root(folder);
        QList<QString> files;
        QDirIterator walk(folder, { u"*.desktop"_s }, QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext())
            files.append(walk.next());
        // A directory walk has no fixed order; sorting makes the winner among equal names the same
        // on each scan.
        std::sort(files.begin(), files.end());
        for (const QString& path : std::as_const(files)) {
            // The path below the folder makes the id: "kde/clock.desktop" becomes
            // "kde-clock.desktop".
            const QString id = root.relativeFilePath(path).replace(u'/', u'-');
            if (ids.contains(id))
                continue;
            ids.insert(id);
            const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
            if (!entry || entry->hidden || entry->noDisplay)
                continue;
            const QString name = entry->localizedName(french);
            if (name.isEmpty() || names.contains(name))
                continue;
            names.insert(name);
            apps.append({ name, QUrl::fromLocalFile(path), entry->icon });
        }
    }
    std::sort(apps.begin(), apps.end(),
        [](const LauncherApp& a, const LauncherApp& b) { return a.name < b.name; });
    return apps;
}
