#include "Launch/Bookmark.h"

#include "support/FirefoxPlaces.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTest>

#include <plist/plist.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(LAUNCH_FIXTURES "/") + name;
}

QStringList rows(const QList<Bookmark>& bookmarks)
{
    QStringList out;
    for (const Bookmark& b : bookmarks)
        out.append(b.title + u" | "_s + b.url + u" | "_s + b.folder);
    return out;
}

QByteArray toBinary(const QByteArray& xml)
{
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &root);
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    QByteArray out(bytes, length);
    std::free(bytes);
    plist_free(root);
    return out;
}

} // namespace

class BookmarkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void webAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("web");
        QTest::newRow("https") << u"https://a.example/"_s << true;
        QTest::newRow("upper case") << u"HTTP://a.example/"_s << true;
        QTest::newRow("look-alike scheme") << u"httpx://a.example/"_s << false;
        QTest::newRow("https look-alike") << u"https-evil:x"_s << false;
        QTest::newRow("script") << u"javascript:alert(1)"_s << false;
        QTest::newRow("browser page") << u"chrome://settings"_s << false;
        QTest::newRow("no scheme") << u"a.example"_s << false;
        QTest::newRow("space first") << u" https://a.example/"_s << false;
    }

    void webAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, web);
        QCOMPARE(isWebAddress(url), web);
    }

    void chromium()
    {
        const QList<Bookmark> bookmarks
            = parseChromiumBookmarks(TestFiles::contents(fixture(u"chromium-Bookmarks.json"_s)));
        QCOMPARE(rows(bookmarks),
            (QStringList {
                u"Orbeline | https://orbeline.vun.fr/ | "_s,
                u"Devis ACME | https://acme.example/devis?id=4 | Travail › Clients"_s,
                u"http://intranet.example/ | http://intranet.example/ | Travail"_s,
                u"Majuscules | HTTPS://Upper.example/ | Travail"_s,
                u"Doc interne | https://docs.example/interne | "_s,
                u"https://number-name.example/ | https://number-name.example/ | "_s,
            }));
        QVERIFY(parseChromiumBookmarks("{\"roots\": []}").isEmpty());
        QVERIFY(parseChromiumBookmarks("[1]").isEmpty());
        QVERIFY(parseChromiumBookmarks("not json").isEmpty());
    }

    void safari_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::newRow("XML") << false;
        QTest::newRow("binary") << true;
    }

    void safari()
    {
        QFETCH(bool, binary);
        const QByteArray xml = TestFiles::contents(fixture(u"safari-Bookmarks.plist"_s));
        const QByteArray data = binary ? toBinary(xml) : xml;
        QCOMPARE(data.startsWith("bplist"), binary);
        QCOMPARE(rows(parseSafariBookmarks(data)),
            (QStringList {
                u"Favori de la barre | https://bar.example/ | "_s,
                u"https://projets.example/doc | https://projets.example/doc | Projets"_s,
                u"Menu | http://menu.example/ | "_s,
            }));
        QVERIFY(parseSafariBookmarks(QByteArray()).isEmpty());
        QVERIFY(parseSafariBookmarks("<plist><array/></plist>").isEmpty());
        QVERIFY(parseSafariBookmarks("bplist00 garbage").isEmpty());
    }

    // Firefox holds its database locked, with the latest changes in the write-ahead log.
    void firefoxWhileLocked()
    {
        TempEnv env;
        const QString profile = env.path(u"profile"_s);
        QVERIFY(QDir().mkpath(profile));
        FirefoxPlaces places(profile + u"/places.sqlite"_s);
        places.addFolder(10, FirefoxPlaces::toolbar, 0, u"Travail"_s);
        places.addBookmark(FirefoxPlaces::toolbar, 1, u"Orbeline"_s, u"https://orbeline.vun.fr/"_s);
        places.addFolder(11, 10, 0, u"Clients"_s);
        places.addBookmark(11, 0, u"ACME"_s, u"https://acme.example/"_s);
        places.addBookmark(10, 1, QString(), u"http://sans-titre.example/"_s);
        places.addBookmark(FirefoxPlaces::menu, 0, u"Récents"_s, u"place:sort=8"_s);
        places.addSeparator(FirefoxPlaces::menu, 1);
        places.addFolder(12, FirefoxPlaces::tags, 0, u"urgent"_s);
        places.addBookmark(12, 0, u"tag copy"_s, u"https://tagged.example/"_s);
        places.addBookmark(FirefoxPlaces::unfiled, 0, u"Ailleurs"_s, u"https://u.example/"_s);
        places.lock();
        QVERIFY(QFileInfo::exists(profile + u"/places.sqlite-wal"_s));
        const QStringList before = QDir(profile).entryList(QDir::Files);

        const std::optional<QList<Bookmark>> bookmarks
            = readFirefoxBookmarks(profile + u"/places.sqlite"_s);
        QVERIFY(bookmarks);
        QCOMPARE(rows(*bookmarks),
            (QStringList {
                u"ACME | https://acme.example/ | Travail › Clients"_s,
                u"http://sans-titre.example/ | http://sans-titre.example/ | Travail"_s,
                u"Orbeline | https://orbeline.vun.fr/ | "_s,
                u"Ailleurs | https://u.example/ | "_s,
            }));
        // Nothing created beside Firefox's files, and the private copy is gone.
        QCOMPARE(QDir(profile).entryList(QDir::Files), before);
        QCOMPARE(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
                     .entryList({ u"tavio-places-*"_s }, QDir::AllEntries),
            QStringList());

        QVERIFY(!readFirefoxBookmarks(profile + u"/missing.sqlite"_s));
        TestFiles::put(profile + u"/broken.sqlite"_s, "not a database");
        QVERIFY(!readFirefoxBookmarks(profile + u"/broken.sqlite"_s));
    }
};

TAVIO_TEST(BookmarkTest)
#include "BookmarkTest.moc"
