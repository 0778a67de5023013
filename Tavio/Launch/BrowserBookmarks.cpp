#include "Tavio/Launch/BrowserBookmarks.h"

#include "Base/FileStore.h"
#include "Base/Fold.h"
#include "Platform/Workspace.h"
#include "Platform/WorkspaceDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct Chromium {
    const char16_t* browser;
    const char16_t* folder; // under $XDG_CONFIG_HOME
    const char16_t* desktopID;
};

constexpr Chromium chromiumFamily[] {
    { u"Chrome", u"google-chrome", u"google-chrome" },
    { u"Chromium", u"chromium", u"chromium" },
    { u"Brave", u"BraveSoftware/Brave-Browser", u"brave-browser" },
    { u"Edge", u"microsoft-edge", u"microsoft-edge" },
};

QString safariFile()
{
    return QDir::homePath() + u"/Library/Safari/Bookmarks.plist"_s;
}

// The profile folders of profiles.ini, in the file's order.
QStringList firefoxProfiles(const QString& root)
{
    QFile file(root + u"/profiles.ini"_s);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList profiles;
    QString path;
    bool relative = true;
    bool inProfile = false;
    const auto flush = [&] {
        if (inProfile && !path.isEmpty())
            profiles.append(relative ? root + u'/' + path : path);
        path.clear();
        relative = true;
    };
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[')) {
            flush();
            inProfile = line.startsWith(u"[Profile");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == u"Path")
            path = value;
        else if (key == u"IsRelative")
            relative = value != u"0";
    }
    flush();
    return profiles;
}

// When a source last changed; nothing when its file's attributes cannot be read.
std::optional<QDateTime> dateOf(const BrowserBookmarks::Source& source)
{
    const QFileInfo info(source.path);
    if (!info.exists())
        return std::nullopt;
    QDateTime date = info.lastModified();
    if (!date.isValid())
        return std::nullopt;
    if (source.reader == BrowserBookmarks::Source::Reader::firefox) {
        const QFileInfo wal(source.path + u"-wal"_s);
        if (wal.exists() && wal.lastModified() > date)
            date = wal.lastModified();
    }
    return date;
}

std::optional<QList<Bookmark>> read(const BrowserBookmarks::Source& source)
{
    if (source.reader == BrowserBookmarks::Source::Reader::firefox)
        return readFirefoxBookmarks(source.path);
    const FileStore::Read file = FileStore::read(source.path);
    if (!file.ok())
        return std::nullopt;
    return source.reader == BrowserBookmarks::Source::Reader::safari
        ? parseSafariBookmarks(file.bytes)
        : parseChromiumBookmarks(file.bytes);
}

} // namespace

BrowserBookmarks::BrowserBookmarks(Workspace& workspace)
    : m_workspace(workspace)
{
}

QList<BrowserBookmarks::Source> BrowserBookmarks::sources() const
{
    QList<Source> list;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const Chromium& browser : chromiumFamily) {
        const QDir folder(config + u'/' + QString::fromUtf16(browser.folder));
        QStringList profiles;
        for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (name == u"Default" || name.startsWith(u"Profile "))
                profiles.append(name);
        std::sort(profiles.begin(), profiles.end());
        for (const QString& profile : std::as_const(profiles))
            list.append(
                { folder.filePath(profile + u"/Bookmarks"_s), QString::fromUtf16(browser.browser),
                    QString::fromUtf16(browser.desktopID), Source::Reader::chromium });
    }
    // Debian names its Firefox "firefox-esr".
    QString firefox = u"firefox"_s;
    if (!m_workspace.hasApplication(firefox) && m_workspace.hasApplication(u"firefox-esr"_s))
        firefox = u"firefox-esr"_s;
    for (const QString& profile : firefoxProfiles(QDir::homePath() + u"/.mozilla/firefox"_s))
        list.append(
            { profile + u"/places.sqlite"_s, u"Firefox"_s, firefox, Source::Reader::firefox });
    if (QFileInfo::exists(safariFile()))
        list.append({ safariFile(), u"Safari"_s, u"safari"_s, Source::Reader::safari });
    return list;
}

void BrowserBookmarks::update()
{
    bool changed = false;
    QStringList from;
    for (const Source& source : sources()) {
        const std::optional<QDateTime> date = dateOf(source);
        if (!date) {
            changed |= m_cache.remove(source.path) > 0;
            continue;
        }
        auto cached = m_cache.find(source.path);
        if (cached == m_cache.end() || cached->date != *date) {
            // A failed read keeps what was there: stale bookmarks rather than none.
            if (const std::optional<QList<Bookmark>> bookmarks = read(source)) {
                Cached fresh { *date, {} };
                fresh.items.reserve(bookmarks->size());
                for (const Bookmark& bookmark : *bookmarks)
                    fresh.items.append({ bookmark, source.browser, source.desktopID,
                        fold(bookmark.title + u' ' + bookmark.url + u' ' + bookmark.folder) });
                cached = m_cache.insert(source.path, std::move(fresh));
                changed = true;
            }
        }
        if (cached != m_cache.end())
            from.append(source.path);
    }
    if (!changed && from == m_mergedFrom)
        return;
    m_merged.clear();
    QSet<QString> seen;
    for (const QString& path : std::as_const(from)) {
        for (const Item& item : std::as_const(m_cache.find(path)->items)) {
            if (seen.contains(item.bookmark.url))
                continue;
            seen.insert(item.bookmark.url);
            m_merged.append(item);
        }
    }
    m_mergedFrom = std::move(from);
}

QList<BrowserBookmarks::Item> BrowserBookmarks::search(const QStringList& terms, qsizetype limit)
{
    if (!m_checked) {
        update();
        m_checked = true;
    }
    QList<Item> found;
    for (const Item& item : std::as_const(m_merged)) {
        if (limit >= 0 && found.size() >= limit)
            break;
        const bool matches = std::all_of(terms.cbegin(), terms.cend(),
            [&](const QString& term) { return item.key.contains(term); });
        if (matches)
            found.append(item);
    }
    return found;
}

QIcon BrowserBookmarks::icon(const QString& desktopID)
{
    if (const auto cached = m_icons.constFind(desktopID); cached != m_icons.cend())
        return *cached;
    const std::optional<QString> path = m_workspace.application(desktopID);
    const std::optional<DesktopEntry> entry = path ? DesktopEntry::read(*path) : std::nullopt;
    if (!entry || entry->icon.isEmpty())
        return {};
    const QIcon icon
        = QFileInfo(entry->icon).isAbsolute() ? QIcon(entry->icon) : QIcon::fromTheme(entry->icon);
    if (icon.isNull())
        return {};
    m_icons.insert(desktopID, icon);
    return icon;
}

void BrowserBookmarks::open(const Item& item)
{
    const QUrl url(item.bookmark.url);
    if (!url.isValid() || !isWebAddress(item.bookmark.url))
        return;
    if (const std::optional<QString> entry = m_workspace.application(item.desktopID))
        if (m_workspace.open(url, *entry))
            return;
    m_workspace.open(url);
}

bool BrowserBookmarks::safariBlocked() const
{
    return !FileStore::read(safariFile()).ok();
}
