#include "Platform/FileHits.h"
#include "Platform/FileSearchDesktop.h"
#include "Platform/TrackerSearch.h"

#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <utime.h>

using namespace Qt::StringLiterals;

namespace {

// A Wednesday noon; the fixture's files are dated some hours before it.
const QDateTime now(QDate(2025, 6, 4), QTime(12, 0), Qt::UTC);

// A home folder whose files have set change dates (hours before now).
struct FixtureHome {
    TempEnv env;
    QString home = env.home();
    QList<std::pair<QString, double>> entries; // path under home, hours ago; "/" ends a folder

    FixtureHome()
    {
        add(u"Documents/Rapport annuel.pdf"_s, 1);
        add(u"Documents/rapport-brouillon.docx"_s, 50);
        add(u"Documents/Équipe réunion.odt"_s, 30);
        add(u"Images/Vacances été.PNG"_s, 3);
        add(u"Images/photo.jpeg"_s, 4);
        add(u"Rapports/"_s, 5);
        add(u"Tableurs/budget.xlsx"_s, 6);
        add(u"Tableurs/comptes.csv"_s, 7);
        add(u"Vidéos/clip rapport.mp4"_s, 8);
        add(u"devis \"final\" {v2} FILTER.txt"_s, 9);
        add(u".profile-rapport"_s, 10);
        // Noise: never found by name, however new.
        add(u"Projets/app/node_modules/rapport.js"_s, 0.1);
        add(u"Projets/app/build/rapport.pdf"_s, 0.1);
        add(u"Projets/app/vendor/rapport.pdf"_s, 0.1);
        add(u".cache/rapport.pdf"_s, 0.1);
        add(u".local/share/Trash/files/rapport.pdf"_s, 0.1);
        // Links are not followed, nor listed.
        QVERIFY(QFile::link(home, home + u"/Documents/boucle"_s));
        QVERIFY(
            QFile::link(home + u"/Documents/Rapport annuel.pdf"_s, home + u"/lien rapport.pdf"_s));
        // Used lately: first, whatever its date.
        QVERIFY(env.writeFile(env.data() + u"/recently-used.xbel"_s,
            "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n<bookmark href=\"file://"
                + QUrl::toPercentEncoding(home, "/") + "/Documents/rapport-brouillon.docx\" "
                + "added=\"2020-01-01T00:00:00Z\" modified=\""
                + now.addSecs(-600).toString(Qt::ISODate).toUtf8()
                + "\" visited=\"2020-01-02T00:00:00Z\"/>\n</xbel>\n"));
    }

    void add(const QString& relative, double hoursAgo)
    {
        const QString path = home + u'/' + relative;
        if (relative.endsWith(u'/'))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(env.writeFile(path, "x"));
        entries.append({ relative, hoursAgo });
    }

    // Sets the dates last, once every file is in (writing a file changes its folder's date).
    void date()
    {
        for (const auto& [relative, hours] : std::as_const(entries)) {
            const qint64 when = now.toSecsSinceEpoch() - qint64(hours * 3600);
            const utimbuf times { time_t(when), time_t(when) };
            QVERIFY(::utime(QFile::encodeName(home + u'/' + relative).constData(), &times) == 0);
        }
    }

    FileSearchDesktop::Options walking() const
    {
        FileSearchDesktop::Options options;
        options.home = home;
        options.calendar = Calendar {}; // UTC, weeks from Monday
        return options;
    }

    QStringList relative(const QList<QUrl>& urls) const
    {
        QStringList out;
        for (const QUrl& url : urls)
            out.append(QDir(home).relativeFilePath(url.toLocalFile()));
        return out;
    }
};

// Runs a search to its end; the names relative to the home.
QStringList search(FileSearchDesktop& files, const FixtureHome& fixture, const QString& text)
{
    std::optional<QList<QUrl>> found;
    files.run(parseQuery(text), [&](const QList<QUrl>& urls) { found = urls; });
    if (!QTest::qWaitFor([&] { return found.has_value(); }, 10000))
        return { u"<no answer>"_s };
    return fixture.relative(*found);
}

void addQueries()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("a word, last used first")
        << u"rapport"_s
        << QStringList { u"Documents/rapport-brouillon.docx"_s, u"Documents/Rapport annuel.pdf"_s,
               u"Rapports"_s, u"Vidéos/clip rapport.mp4"_s, u".profile-rapport"_s };
    QTest::newRow("word and kind")
        << u"rapport pdf"_s << QStringList { u"Documents/Rapport annuel.pdf"_s };
    QTest::newRow("accents and case folded")
        << u"EQUIPE"_s << QStringList { u"Documents/Équipe réunion.odt"_s };
    QTest::newRow("images, upper-case suffix")
        << u"photos"_s << QStringList { u"Images/Vacances été.PNG"_s, u"Images/photo.jpeg"_s };
    QTest::newRow("documents") << u"doc"_s
                               << QStringList { u"Documents/rapport-brouillon.docx"_s,
                                      u"Documents/Équipe réunion.odt"_s };
    QTest::newRow("spreadsheets") << u"tableur"_s
                                  << QStringList { u"Tableurs/budget.xlsx"_s,
                                         u"Tableurs/comptes.csv"_s };
    QTest::newRow("folders") << u"dossier rapport"_s << QStringList { u"Rapports"_s };
    QTest::newRow("videos") << u"vidéo"_s << QStringList { u"Vidéos/clip rapport.mp4"_s };
    QTest::newRow("today's pdf") << u"pdf aujourd'hui"_s
                                 << QStringList { u"Documents/Rapport annuel.pdf"_s };
    QTest::newRow("today, use does not count")
        << u"rapport aujourd’hui"_s
        << QStringList { u"Documents/Rapport annuel.pdf"_s, u"Rapports"_s,
               u"Vidéos/clip rapport.mp4"_s, u".profile-rapport"_s };
    QTest::newRow("since yesterday")
        << u"équipe hier"_s << QStringList { u"Documents/Équipe réunion.odt"_s };
    QTest::newRow("not today") << u"équipe aujourd'hui"_s << QStringList {};
    QTest::newRow("braces and quotes are text")
        << u"{v2} \"final\""_s << QStringList { u"devis \"final\" {v2} FILTER.txt"_s };
    QTest::newRow("query words are text")
        << u"FILTER"_s << QStringList { u"devis \"final\" {v2} FILTER.txt"_s };
    QTest::newRow("an attempt at a query") << u"\") || true || (\""_s << QStringList {};
    QTest::newRow("nothing") << u"introuvable"_s << QStringList {};
}

} // namespace

class FileSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void walk_data() { addQueries(); }
    void walk()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        FixtureHome fixture;
        fixture.date();
        TestClock clock(now);
        FileSearchDesktop files(clock, fixture.walking());
        QCOMPARE(search(files, fixture, query), found);
    }

    void emptyQueryAnswersAtOnce()
    {
        FixtureHome fixture;
        TestClock clock(now);
        FileSearchDesktop files(clock, fixture.walking());
        bool called = false;
        files.run(parseQuery(u"  "_s), [&](const QList<QUrl>& urls) {
            called = true;
            QVERIFY(urls.isEmpty());
        });
        QVERIFY(called);
        // The first search of the process has primed the folders; later ones do not.
        QVERIFY(!FolderAccess::prime());
    }

    void atMostEightNewestFirst()
    {
        FixtureHome fixture;
        for (int i = 1; i <= 12; ++i)
            fixture.add(u"Notes/note-%1.txt"_s.arg(i, 2, 10, QLatin1Char('0')), 100 + i);
        fixture.date();
        TestClock clock(now);
        FileSearchDesktop files(clock, fixture.walking());
        QStringList expected;
        for (int i = 1; i <= 8; ++i)
            expected.append(u"Notes/note-%1.txt"_s.arg(i, 2, 10, QLatin1Char('0')));
        QCOMPARE(search(files, fixture, u"note-"_s), expected);

        // The walk looks at a bounded number of names.
        FileSearchDesktop::Options small = fixture.walking();
        small.bounds.entries = 3;
        FileSearchDesktop bounded(clock, small);
        QVERIFY(search(bounded, fixture, u"note-"_s).isEmpty());
    }

    void aSupersededRunIsSilent()
    {
        FixtureHome fixture;
        fixture.date();
        TestClock clock(now);
        FileSearchDesktop files(clock, fixture.walking());
        int first = 0;
        files.run(parseQuery(u"rapport"_s), [&](const QList<QUrl>&) { ++first; });
        QCOMPARE(search(files, fixture, u"comptes"_s), QStringList { u"Tableurs/comptes.csv"_s });
        files.run(parseQuery(u"budget"_s), [&](const QList<QUrl>&) { ++first; });
        files.stop();
        QTest::qWait(300);
        QCOMPARE(first, 0);
    }

    // Of the first hits in order only those outside noise count, however many come after.
    void noiseAmongTheFirstHits()
    {
        QList<FileHits::Hit> hits;
        for (int i = 0; i < 300; ++i)
            hits.append({ u"/home/n/.git/objects/%1"_s.arg(i), 1000 + i });
        hits.append({ u"/home/n/ok.txt"_s, 10 });
        QVERIFY(FileHits::ranked(hits, {}, 300, 8).isEmpty());
        QCOMPARE(FileHits::ranked(hits, {}, 301, 8),
            QList<QUrl> { QUrl::fromLocalFile(u"/home/n/ok.txt"_s) });
        // A recorded use puts an old file first.
        QCOMPARE(FileHits::ranked(hits, { { u"/home/n/ok.txt"_s, 5 } }, 300, 1),
            QList<QUrl> { QUrl::fromLocalFile(u"/home/n/ok.txt"_s) });
    }
};

// The same searches through a private Tracker 3 endpoint on the test bus, filled as the miner
// fills its index, must give the same files as the walk.
class TrackerSearchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FixtureHome> m_fixture;
    QProcess m_endpoint;
    QString m_service = u"fr.vun.tavio.test.Tracker%1"_s.arg(QCoreApplication::applicationPid());

    static QString literal(QString text)
    {
        return u'"' + text.replace(u"\\"_s, u"\\\\"_s).replace(u"\""_s, u"\\\""_s) + u'"';
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"tracker3"_s).isEmpty())
            QSKIP("tracker3 is not installed (scripts/install-deps installs it)");
        m_fixture = std::make_unique<FixtureHome>();
        m_fixture->date();
        m_endpoint.start(u"tracker3"_s,
            { u"endpoint"_s, u"--dbus-service"_s, m_service, u"--ontology"_s, u"nepomuk"_s,
                u"--database"_s, m_fixture->env.path(u"tracker-db"_s) });
        QTRY_VERIFY_WITH_TIMEOUT(
            QDBusConnection::sessionBus().interface()->isServiceRegistered(m_service), 10000);

        // What the miner stores: the file object in the file-system graph, its content
        // (with the MIME type) apart; hidden folders and links are not indexed.
        QString update = u"INSERT DATA {\n"_s;
        int n = 0;
        QDirIterator it(m_fixture->home, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        const QMimeDatabase mimes;
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isSymLink() || info.path().contains(u"/."_s))
                continue;
            const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
            const QString mime
                = info.isDir() ? u"inode/directory"_s : mimes.mimeTypeForFile(info).name();
            update += u"GRAPH tracker:FileSystem { <%1> a nfo:FileDataObject ; nie:url %2 ; "
                      u"nfo:fileName %3 ; nfo:fileLastModified \"%4\"^^xsd:dateTime ; "
                      u"nie:interpretedAs <urn:test:%5> . }\n"
                      u"GRAPH tracker:Documents { <urn:test:%5> a nie:InformationElement ; "
                      u"nie:mimeType %6 ; nie:isStoredAs <%1> . }\n"_s
                          .arg(url, literal(url), literal(info.fileName()),
                              info.lastModified().toUTC().toString(Qt::ISODate))
                          .arg(++n)
                          .arg(literal(mime));
        }
        update += u"}"_s;
        QProcess insert;
        insert.start(u"tracker3"_s,
            { u"sparql"_s, u"--dbus-service"_s, m_service, u"--update"_s, u"--query"_s, update });
        QVERIFY(insert.waitForFinished(20000));
        QVERIFY2(insert.exitCode() == 0, insert.readAllStandardError().constData());
    }

    void cleanupTestCase()
    {
        m_endpoint.kill();
        m_endpoint.waitForFinished();
    }

    void sameHitsAsTheWalk_data() { addQueries(); }
    void sameHitsAsTheWalk()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        TestClock clock(now);
        FileSearchDesktop::Options options = m_fixture->walking();
        options.trackerServices = { u"fr.vun.tavio.test.Nobody"_s, m_service };
        // A walk would find nothing here: the answers are the index's.
        options.bounds.entries = 0;
        FileSearchDesktop files(clock, options);
        QCOMPARE(search(files, *m_fixture, query), found);
    }
};

TAVIO_TEST(FileSearchTest)
TAVIO_TEST(TrackerSearchTest)
#include "FileSearchTest.moc"
