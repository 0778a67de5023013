#include "Launch/RecentRefs.h"
#include "Base/Failure.h"
#include "Launch/PinnedLinks.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

QDateTime at(const QString& iso)
{
    return QDateTime::fromString(iso, Qt::ISODate);
}

VunRef ref(VunRef::Kind kind, const QString& id)
{
    return *VunRef::make(kind, id);
}

QString fixture(const QString& name)
{
    return QStringLiteral(LAUNCH_FIXTURES "/") + name;
}

} // namespace

class RecentRefsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordKeepsOnePerRef()
    {
        TempEnv env;
        const RecentRefs store = RecentRefs::standard();
        QCOMPARE(store.url, env.support() + u"/Tavio/recent-refs.json"_s);
        QVERIFY(store.load().isEmpty());

        const VunRef note = ref(VunRef::Kind::note, u"N1"_s);
        const VunRef company = ref(VunRef::Kind::company, u"C1"_s);
        store.record(
            RecentRef(note, VunApp::odrin, u"Courses"_s, at(u"2025-06-01T10:00:00Z"_s)), 30);
        store.record(
            RecentRef(company, std::nullopt, std::nullopt, at(u"2025-06-01T10:05:00Z"_s)), 30);
        store.record(
            RecentRef(note, std::nullopt, std::nullopt, at(u"2025-06-01T10:10:00Z"_s)), 30);

        const QList<RecentRef> entries = store.load();
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries[0].ref == note);
        QCOMPARE(entries[0].at, at(u"2025-06-01T10:10:00Z"_s));
        QCOMPARE(entries[0].title, std::optional<QString>(u"Courses"_s)); // inherited
        QCOMPARE(entries[0].appName, std::optional<QString>()); // not inherited
        QVERIFY(entries[1].ref == company);

        // Compact, keys in the order ref, title, at, app; absent ones left out.
        QCOMPARE(TestFiles::contents(store.url),
            QByteArray(
                "[{\"ref\":\"vun:note/N1\",\"title\":\"Courses\",\"at\":\"2025-06-01T10:10:00Z\"},"
                "{\"ref\":\"vun:company/C1\",\"at\":\"2025-06-01T10:05:00Z\"}]"));
    }

    void recordCapsTheList()
    {
        TempEnv env;
        const RecentRefs store { env.path(u"deep/er/recent-refs.json"_s) };
        const QDateTime start = at(u"2025-06-01T10:00:00Z"_s);
        for (int i = 1; i <= 31; ++i)
            store.record(RecentRef(ref(VunRef::Kind::ticket, u"T%1"_s.arg(i)), VunApp::nyra,
                             std::nullopt, start.addSecs(i)),
                30);
        const QList<RecentRef> entries = store.load();
        QCOMPARE(entries.size(), 30);
        QCOMPARE(entries.first().ref.id(), u"T31"_s);
        QCOMPARE(entries.last().ref.id(), u"T2"_s);

        store.record(
            RecentRef(ref(VunRef::Kind::ticket, u"T1"_s), std::nullopt, std::nullopt, start), 0);
        QVERIFY(store.load().isEmpty());
    }

    void recordOpening_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("ref"); // empty: nothing recorded
        QTest::addColumn<QString>("appName"); // empty: none

        QTest::newRow("family app link")
            << u"garno://open?ref=vun:company/ACME"_s << u"vun:company/ACME"_s << u"garno"_s;
        QTest::newRow("bare reference") << u"vun:note/N1"_s << u"vun:note/N1"_s << QString();
        QTest::newRow("no reference") << u"https://vun.fr/"_s << QString() << QString();
        QTest::newRow("bad id") << u"odrin://open?ref=vun:note/.."_s << QString() << QString();
    }

    void recordOpening()
    {
        QFETCH(QString, link);
        QFETCH(QString, ref);
        QFETCH(QString, appName);

        TempEnv env;
        const RecentRefs store = RecentRefs::standard();
        store.record(QUrl(link), u"Titre"_s, at(u"2025-06-01T10:00:00Z"_s));
        const QList<RecentRef> entries = store.load();
        if (ref.isEmpty()) {
            QVERIFY(entries.isEmpty());
            QVERIFY(!QFileInfo::exists(store.url));
            return;
        }
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].ref.description(), ref);
        QCOMPARE(entries[0].appName.value_or(QString()), appName);
        QCOMPARE(entries[0].title, std::optional<QString>(u"Titre"_s));
    }

    void resume()
    {
        const QDateTime t = at(u"2025-06-01T10:00:00Z"_s);
        const QList<RecentRef> entries {
            RecentRef(ref(VunRef::Kind::note, u"old"_s), VunApp::odrin, std::nullopt, t),
            RecentRef(
                ref(VunRef::Kind::company, u"C"_s), VunApp::garno, std::nullopt, t.addSecs(5)),
            RecentRef(ref(VunRef::Kind::note, u"new"_s), std::nullopt, std::nullopt, t.addSecs(9)),
            RecentRef(ref(VunRef::Kind::bug, u"B1"_s), VunApp::quennel, std::nullopt, t.addSecs(1)),
            RecentRef(ref(VunRef::Kind::run, u"R1"_s), VunApp::quennel, std::nullopt, t.addSecs(1)),
        };
        QStringList ids;
        for (const RecentRef& e : RecentRefs::resume(entries, 10))
            ids.append(e.ref.id());
        // The appless note counts for odrin; equal dates keep their order.
        QCOMPARE(ids, (QStringList { u"new"_s, u"C"_s, u"B1"_s }));
        QCOMPARE(RecentRefs::resume(entries, 2).size(), 2);
        QVERIFY(RecentRefs::resume(entries, 0).isEmpty());
    }

    void url()
    {
        const QDateTime t = at(u"2025-06-01T10:00:00Z"_s);
        const RecentRef home(ref(VunRef::Kind::note, u"N1"_s), std::nullopt, std::nullopt, t);
        QCOMPARE(home.url(), QUrl(u"odrin://open?ref=vun:note/N1"_s));
        RecentRef unknown = home;
        unknown.appName = u"safari"_s;
        QVERIFY(!unknown.app());
        QCOMPARE(unknown.url(), home.url());
    }

    // A damaged file is not replaced by a list holding only the new item: it goes aside whole.
    void damagedFileMovesAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("{oops");
        QTest::newRow("not a list") << QByteArray("{\"ref\":\"vun:note/N1\"}");
        QTest::newRow("one bad entry")
            << TestFiles::contents(fixture(u"recent-refs-bad-entry.json"_s));
    }

    void damagedFileMovesAside()
    {
        QFETCH(QByteArray, bytes);
        TempEnv env;
        const RecentRefs store = RecentRefs::standard();
        QVERIFY(env.writeFile(store.url, bytes));
        QVERIFY(store.load().isEmpty());

        store.record(RecentRef(ref(VunRef::Kind::note, u"N9"_s), std::nullopt, std::nullopt,
                         at(u"2025-06-01T10:00:00Z"_s)),
            30);
        QCOMPARE(TestFiles::setAside(store.url).size(), 1);
        QCOMPARE(TestFiles::contents(TestFiles::setAside(store.url).first()), bytes);
        QCOMPARE(store.load().size(), 1);

        // A second damage does not overwrite the first one put aside.
        QVERIFY(env.writeFile(store.url, "[1]"));
        store.record(QUrl(u"vun:note/N10"_s), std::nullopt, at(u"2025-06-01T10:00:00Z"_s));
        const QStringList copies = TestFiles::setAside(store.url);
        QCOMPARE(copies.size(), 2);
        QCOMPARE(TestFiles::contents(copies.at(0)), bytes);
        QCOMPARE(TestFiles::contents(copies.at(1)), QByteArray("[1]"));
        QCOMPARE(store.load().size(), 1);
    }

    void folderInTheWayMovesAside()
    {
        TempEnv env;
        const RecentRefs store = RecentRefs::standard();
        QVERIFY(QDir().mkpath(store.url));
        QVERIFY(env.writeFile(store.url + u"/kept.txt"_s, "x"));
        store.record(QUrl(u"vun:note/N1"_s), std::nullopt, at(u"2025-06-01T10:00:00Z"_s));
        QCOMPARE(store.load().size(), 1);
        QCOMPARE(TestFiles::setAside(store.url).size(), 1);
        QCOMPARE(TestFiles::contents(TestFiles::setAside(store.url).first() + u"/kept.txt"_s),
            QByteArray("x"));
    }

    void recentAge_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");

        QTest::newRow("59 s") << qint64(59) << u"à l'instant"_s;
        QTest::newRow("future") << qint64(-3600) << u"à l'instant"_s;
        QTest::newRow("60 s") << qint64(60) << u"il y a 1 min"_s;
        QTest::newRow("59 min") << qint64(59 * 60 + 59) << u"il y a 59 min"_s;
        QTest::newRow("2 h") << qint64(2 * 3600 + 10) << u"il y a 2 h"_s;
        QTest::newRow("3 days") << qint64(3 * 86400) << u"il y a 3 j"_s;
        QTest::newRow("15 days") << qint64(15 * 86400) << u"il y a 2 sem."_s;
        QTest::newRow("2 months") << qint64(62 * 86400) << u"il y a 2 m."_s;
        QTest::newRow("1 year") << qint64(400 * 86400) << u"il y a 1 a"_s;
    }

    void recentAge()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const Calendar paris { QTimeZone("Europe/Paris"), Qt::Monday };
        const QDateTime now = at(u"2025-06-20T10:00:00Z"_s);
        QCOMPARE(::recentAge(now.addSecs(-secondsAgo), now, paris), text);
    }
};

class PinnedLinksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toggle()
    {
        TempEnv env;
        const PinnedLinks store = PinnedLinks::standard();
        QCOMPARE(store.url, env.support() + u"/Tavio/pinned-links.json"_s);
        const QuickLink hub { u"Hub"_s, u"https://hub.vun.fr/"_s, std::nullopt };
        const QuickLink notes { u"Notes"_s, u"odrin://open"_s, u"odrin"_s };

        QVERIFY(!store.contains(hub));
        QVERIFY(store.toggle(hub));
        QVERIFY(store.toggle(notes));
        QCOMPARE(store.load(), (QList<QuickLink> { hub, notes }));
        QCOMPARE(TestFiles::contents(store.url),
            QByteArray("[{\"name\":\"Hub\",\"url\":\"https://hub.vun.fr/\"},"
                       "{\"name\":\"Notes\",\"url\":\"odrin://open\",\"app\":\"odrin\"}]"));

        // Same url under another name is the same pin.
        const QuickLink renamed { u"Mon hub"_s, hub.url, u"firefox"_s };
        QVERIFY(store.contains(renamed));
        QVERIFY(!store.toggle(renamed));
        QCOMPARE(store.load(), (QList<QuickLink> { notes }));
    }

    void toggleRemovesEveryDuplicate()
    {
        TempEnv env;
        const PinnedLinks store = PinnedLinks::standard();
        QVERIFY(env.writeFile(store.url,
            "[{\"name\":\"A\",\"url\":\"x://1\"},{\"name\":\"B\",\"url\":\"x://"
            "2\"},{\"name\":\"C\",\"url\":\"x://1\",\"app\":null}]"));
        QCOMPARE(store.load().size(), 3);
        QVERIFY(!store.toggle({ u"Z"_s, u"x://1"_s, std::nullopt }));
        QCOMPARE(store.load(), (QList<QuickLink> { { u"B"_s, u"x://2"_s, std::nullopt } }));
    }

    // The user's pins are not replaced by the new one: the write is refused, the file kept.
    void damagedFileRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QByteArray() << u"le fichier est vide"_s;
        QTest::newRow("truncated")
            << QByteArray("[{\"name\":\"A\",\"url\":\"x://1\"}") << u"JSON invalide à l'octet 27"_s;
        QTest::newRow("entry without url") << QByteArray(
            "[{\"name\":\"A\"}]") << u"entrée 1 : il faut un objet avec « name » et « url »"_s;
    }

    void damagedFileRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        TempEnv env;
        const PinnedLinks store = PinnedLinks::standard();
        QVERIFY(env.writeFile(store.url, bytes));
        QVERIFY(store.load().isEmpty());
        try {
            store.toggle({ u"Hub"_s, u"https://hub.vun.fr/"_s, std::nullopt });
            QFAIL("a damaged file was written over");
        } catch (const Failure& failure) {
            QCOMPARE(failure.description(),
                u"pinned-links.json est illisible : rien n'a été modifié (%1)."_s.arg(reason));
        }
        QCOMPARE(TestFiles::contents(store.url), bytes);
    }
};

TAVIO_TEST(RecentRefsTest)
TAVIO_TEST(PinnedLinksTest)
#include "RecentRefsTest.moc"
