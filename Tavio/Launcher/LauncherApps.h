#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// An installed application the launcher lists: its displayed name and its desktop entry file.
struct LauncherApp {
    QString name;
    QUrl url;
    QString icon; // the entry's icon name, or its image's path

    bool operator==(const LauncherApp&) const = default;
};

// The installed applications the launcher lists, scanned once when the launcher is made, and
// their lookup by name.
class LauncherApps {
public:
    explicit LauncherApps(QList<LauncherApp> apps);

    const QList<LauncherApp>& list() const { return m_apps; }
    // The desktop entry file of the application of that displayed name, accents and case aside.
    std::optional<QString> entry(const QString& name) const;

    // The applications of the desktop entries in the applications folders of $XDG_DATA_HOME,
    // then of $XDG_DATA_DIRS, by their French names, each name once, in code point order.
    static QList<LauncherApp> scan();
    static QList<LauncherApp> scan(const QStringList& folders);

private:
    QList<LauncherApp> m_apps;
    // The names folded once, so that a lookup only compares.
    QStringList m_folded;
};
