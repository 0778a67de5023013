#include "Tavio/Launch/BrowserBookmarks.h"

#include "support/FakeWorkspace.h"
#include "support/FirefoxPlaces.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray chromium(const QList<std::pair<QString, QString>>& bookmarks)
{
    QByteArray children;
    for (const auto& [name, url] : bookmarks) {
        if (!children.isEmpty())
            children += ',';
        children += "{\"type\":\"url\",\"name\":\"" + name.toUtf8() + "\",\"url\":\"" + url.toUtf8()
            + "\"}";
    }
    return "{\"roots\":{\"bookmark_bar\":{\"type\":\"folder\",\"name\":\"Barre\",\"children\":["
        + children + "]}}}";
}

void touch(const QString& path, const QDateTime& when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

QStringList rows(const QList<BrowserBookmarks::Item>& items)
{
    QStringList out;
    for (const BrowserBookmarks::Item& item : items)
        out.append(item.browser + u' ' + item.bookmark.title);
    return out;
}

} // namespace

class BrowserBookmarksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sourcesInOrder()
    {
        TempEnv env;
        FakeWorkspace workspace;
        workspace.install(u"firefox-esr"_s);
        for (const QString& profile : { u"Profile 2"_s, u"Default"_s, u"Profile 10"_s,
                 u"Profile 1"_s, u"Guest Profile"_s, u"System Profile"_s })
            QVERIFY(QDir().mkpath(env.config() + u"/google-chrome/"_s + profile));
        QVERIFY(QDir().mkpath(env.config() + u"/BraveSoftware/Brave-Browser/Default"_s));
        QVERIFY(env.writeFile(env.home() + u"/.mozilla/firefox/profiles.ini"_s,
            "[General]\nStartWithLastProfile=1\n\n[Profile1]\nName=travail\nIsRelative=1\n"
            "Path=abcd.travail\n\n[Profile0]\nName=default\nIsRelative=0\nPath=/srv/ff/perso\n"
            "[Install4F96D1932A9F858E]\nDefault=abcd.travail\n"));

        BrowserBookmarks bookmarks(workspace);
        QStringList found;
        for (const BrowserBookmarks::Source& source : bookmarks.sources())
            found.append(source.browser + u' '
                + (source.path.startsWith(env.root())
                        ? QDir(env.root()).relativeFilePath(source.path)
                        : source.path)
                + u' ' + source.desktopID);
        QCOMPARE(found,
            (QStringList {
                u"Chrome home/.config/google-chrome/Default/Bookmarks google-chrome"_s,
                u"Chrome home/.config/google-chrome/Profile 1/Bookmarks google-chrome"_s,
                u"Chrome home/.config/google-chrome/Profile 10/Bookmarks google-chrome"_s,
                u"Chrome home/.config/google-chrome/Profile 2/Bookmarks google-chrome"_s,
                u"Brave home/.config/BraveSoftware/Brave-Browser/Default/Bookmarks "
                u"brave-browser"_s,
                u"Firefox home/.mozilla/firefox/abcd.travail/places.sqlite firefox-esr"_s,
                u"Firefox /srv/ff/perso/places.sqlite firefox-esr"_s,
            }));
        // Safari comes in only where its file is.
        QVERIFY(bookmarks.safariBlocked());
        QVERIFY(env.writeFile(env.home() + u"/Library/Safari/Bookmarks.plist"_s, "<plist/>"));
        QCOMPARE(bookmarks.sources().last().browser, u"Safari"_s);
        QVERIFY(!bookmarks.safariBlocked());
    }

    void mergedCachedAndSearched()
    {
        TempEnv env;
        FakeWorkspace workspace;
        const QString chrome = env.config() + u"/google-chrome/Default/Bookmarks"_s;
        const QString profile1 = env.config() + u"/google-chrome/Profile 1/Bookmarks"_s;
        QVERIFY(env.writeFile(chrome,
            chromium({ { u"Doc interne"_s, u"https://docs.example/"_s },
                { u"Hub"_s, u"https://hub.example/"_s } })));
        QVERIFY(env.writeFile(profile1,
            chromium({ { u"Autre titre"_s, u"https://hub.example/"_s },
                { u"Perso"_s, u"https://perso.example/"_s } })));
        QVERIFY(env.writeFile(
            env.home() + u"/.mozilla/firefox/profiles.ini"_s, "[Profile0]\nPath=p\n"));
        const QString places = env.home() + u"/.mozilla/firefox/p/places.sqlite"_s;
        QVERIFY(QDir().mkpath(QFileInfo(places).path()));
        auto firefox = std::make_unique<FirefoxPlaces>(places);
        firefox->addFolder(10, FirefoxPlaces::toolbar, 0, u"Projets"_s);
        firefox->addBookmark(10, 0, u"Devis"_s, u"https://devis.example/"_s);
        firefox->addBookmark(10, 1, u"Doublon"_s, u"https://perso.example/"_s);

        BrowserBookmarks bookmarks(workspace);
        // Each address once, the first source's item winning.
        QCOMPARE(rows(bookmarks.search({})),
            (QStringList {
                u"Chrome Doc interne"_s, u"Chrome Hub"_s, u"Chrome Perso"_s, u"Firefox Devis"_s }));
        QCOMPARE(rows(bookmarks.search({ u"doc"_s, u"docs.example"_s })),
            QStringList { u"Chrome Doc interne"_s });
        QCOMPARE(rows(bookmarks.search({ u"dev"_s, u"proj"_s })),
            QStringList { u"Firefox Devis"_s }); // by the folder
        QVERIFY(bookmarks.search({ u"Doc"_s }).isEmpty()); // the caller folds

        // An unchanged date is not read again, even if the contents changed.
        const QDateTime first = QDateTime::currentDateTimeUtc().addSecs(-3600);
        touch(chrome, first);
        bookmarks.recheck();
        bookmarks.search({});
        QVERIFY(env.writeFile(chrome, chromium({ { u"Neuf"_s, u"https://neuf.example/"_s } })));
        touch(chrome, first);
        bookmarks.recheck();
        QCOMPARE(bookmarks.search({ u"neuf"_s }).size(), 0);
        // A changed date is seen on the first search after a recheck, not on every search.
        touch(chrome, first.addSecs(1));
        QCOMPARE(bookmarks.search({ u"neuf"_s }).size(), 0);
        bookmarks.recheck();
        QCOMPARE(rows(bookmarks.search({ u"neuf"_s })), QStringList { u"Chrome Neuf"_s });
        QCOMPARE(rows(bookmarks.search({}, 2)),
            (QStringList { u"Chrome Neuf"_s, u"Chrome Autre titre"_s }));

        // A date change that cannot be read keeps the last bookmarks.
        QVERIFY(QFile::remove(profile1));
        QVERIFY(QDir().mkpath(profile1));
        bookmarks.recheck();
        QCOMPARE(bookmarks.search({ u"perso"_s }).size(), 1);
        QCOMPARE(bookmarks.search({ u"perso"_s }).first().browser, u"Chrome"_s);
        // Gone for good: its bookmarks go too, and Firefox's duplicate shows.
        QVERIFY(QDir().rmdir(profile1));
        bookmarks.recheck();
        QCOMPARE(rows(bookmarks.search({ u"perso"_s })), QStringList { u"Firefox Doublon"_s });

        // Firefox's write-ahead log changing alone is enough to read it again.
        touch(places, first);
        touch(places + u"-wal"_s, first);
        bookmarks.recheck();
        bookmarks.search({});
        firefox->addBookmark(10, 2, u"Ajouté"_s, u"https://ajoute.example/"_s);
        touch(places, first);
        touch(places + u"-wal"_s, first.addSecs(5));
        bookmarks.recheck();
        QCOMPARE(rows(bookmarks.search({ u"ajoute"_s })), QStringList { u"Firefox Ajouté"_s });
        // A damaged copy keeps the last list.
        firefox.reset();
        QFile::remove(places + u"-wal"_s);
        TestFiles::put(places, "plus une base");
        bookmarks.recheck();
        QCOMPARE(rows(bookmarks.search({ u"ajoute"_s })), QStringList { u"Firefox Ajouté"_s });
    }

    void opensInItsBrowser()
    {
        TempEnv env;
        FakeWorkspace workspace;
        workspace.install(u"google-chrome"_s, u"/apps/google-chrome.desktop"_s);
        BrowserBookmarks bookmarks(workspace);
        BrowserBookmarks::Item item { { u"Hub"_s, u"https://hub.example/a b"_s, QString() },
            u"Chrome"_s, u"google-chrome"_s, QString() };
        bookmarks.open(item);
        item.desktopID = u"brave-browser"_s; // not installed
        bookmarks.open(item);
        workspace.failEntry(u"/apps/google-chrome.desktop"_s);
        item.desktopID = u"google-chrome"_s;
        bookmarks.open(item);
        item.bookmark.url = u"javascript:alert(1)"_s;
        bookmarks.open(item);

        const QList<FakeWorkspace::Opened>& opened = workspace.opened();
        QCOMPARE(opened.size(), 4);
        QCOMPARE(opened[0].url, QUrl(u"https://hub.example/a%20b"_s));
        QCOMPARE(opened[0].desktopEntry, std::optional<QString>(u"/apps/google-chrome.desktop"_s));
        QCOMPARE(opened[1].desktopEntry, std::nullopt);
        QCOMPARE(opened[3].desktopEntry, std::nullopt); // the failed start, then the default
    }

    void iconFromTheDesktopEntry()
    {
        TempEnv env;
        FakeWorkspace workspace;
        const QString png = env.path(u"icons/chrome.png"_s);
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(QDir().mkpath(QFileInfo(png).path()));
        QVERIFY(image.save(png));
        const QString entry = env.path(u"apps/google-chrome.desktop"_s);
        QVERIFY(env.writeFile(entry,
            "[Desktop Entry]\nType=Application\nName=Chrome\nExec=chrome\nIcon=" + png.toUtf8()
                + "\n"));
        BrowserBookmarks bookmarks(workspace);
        QVERIFY(bookmarks.icon(u"google-chrome"_s).isNull()); // not installed yet
        workspace.install(u"google-chrome"_s, entry);
        QVERIFY(!bookmarks.icon(u"google-chrome"_s).isNull());
        QFile::remove(png);
        QVERIFY(!bookmarks.icon(u"google-chrome"_s).isNull()); // kept
    }
};

TAVIO_TEST(BrowserBookmarksTest)
#include "BrowserBookmarksTest.moc"
