#include "VunLinks/LinkStore.h"
#include "VunLinks/LinkFailure.h"

#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QuickLink make(const QString& name, const QString& url, std::optional<QString> app = {})
{
    return { name, url, std::move(app) };
}

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(VUNLINKS_FIXTURES) + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

} // namespace

class LinkStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void standardIgnoresSupportOverride()
    {
        TempEnv env; // sets TAVIO_SUPPORT_DIR
        QCOMPARE(LinkStore::standard().path(), env.data() + u"/Tavio/links.json"_s);
        QCOMPARE(
            LinkStore::standard().url(), QUrl::fromLocalFile(env.data() + u"/Tavio/links.json"_s));
    }

    void loadCreatesDefaultFile()
    {
        TempEnv env;
        const LinkStore store = LinkStore::standard();
        const QList<QuickLink> expected { make(u"Hub VUN"_s, u"https://orbeline.vun.fr/"_s) };
        QCOMPARE(store.load(), expected);
        // Pretty-printed, keys in order, slashes as they are; private to the user.
        QCOMPARE(TestFiles::contents(store.path()),
            QByteArray("[\n  {\"name\": \"Hub VUN\", \"url\": \"https://orbeline.vun.fr/\"}\n]\n"));
        QCOMPARE(TestFiles::mode(store.path()), 0600);
        QCOMPARE(TestFiles::mode(env.data() + u"/Tavio"_s), 0700);
        QCOMPARE(store.loadStrict(), expected);
    }

    void fileIsPlainJson()
    {
        TempEnv env;
        const LinkStore store(env.path(u"links.json"_s));
        const QList<QuickLink> links { make(u"A"_s, u"x://a"_s, u"Notes"_s),
            make(u"B « c »"_s, u"https://b/\"q\""_s) };
        store.save(links);
        QJsonParseError error {};
        const QJsonDocument document
            = QJsonDocument::fromJson(TestFiles::contents(store.path()), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(document.array().size(), 2);
        QCOMPARE(store.loadStrict(), links);

        // One link a line, keys in order, slashes and letters as they are.
        store.save(
            { make(u"A/é"_s, u"https://a/b?\"q\""_s, u"Notes"_s), make(u"A"_s, u"x://a"_s) });
        QCOMPARE(TestFiles::contents(store.path()),
            QByteArray("[\n  {\"name\": \"A/é\", \"url\": \"https://a/b?\\\"q\\\"\", \"app\": "
                       "\"Notes\"},\n  {\"name\": \"A\", \"url\": \"x://a\"}\n]\n"));
        // A name cut inside a character (half of a surrogate pair) reads back as it was.
        const QList<QuickLink> cut { make(QString(QChar(0xd83d)) + u"x"_s, u"x://c"_s) };
        store.save(cut);
        QCOMPARE(store.loadStrict(), cut);

        store.save({});
        QCOMPARE(TestFiles::contents(store.path()), QByteArray("[]\n"));
    }

    void missingFile()
    {
        TempEnv env;
        const LinkStore store(env.path(u"sub/dir/links.json"_s));
        QCOMPARE(store.loadStrict(), QList<QuickLink>());
        QVERIFY(!QFile::exists(store.path()));

        // The default link is only for load(): the other operations start from nothing.
        QCOMPARE(store.merge({ make(u"A"_s, u"x://a"_s) }).added, 1);
        QCOMPARE(store.loadStrict(), QList<QuickLink> { make(u"A"_s, u"x://a"_s) });
        QFile::remove(store.path());
        store.replace(make(u"Z"_s, u"x://z"_s), make(u"N"_s, u"x://n"_s));
        QCOMPARE(store.loadStrict(), QList<QuickLink> { make(u"N"_s, u"x://n"_s) });
        QFile::remove(store.path());
        store.remove(u"A"_s, u"x://a"_s);
        QCOMPARE(TestFiles::contents(store.path()), QByteArray("[]\n"));
    }

    void mergeSkipsKnownAddresses()
    {
        TempEnv env;
        const LinkStore store(env.path(u"links.json"_s));
        store.save({ make(u"Hub"_s, u"https://Orbeline.vun.fr/"_s) });
        const auto result = store.merge({ make(u"Hub bis"_s, u"HTTPS://orbeline.VUN.fr/"_s),
            make(u"Odrin"_s, u"odrin://today"_s), make(u"Odrin 2"_s, u"ODRIN://today"_s),
            make(u"Garno"_s, u"garno://open"_s) });
        QCOMPARE(result.added, 2);
        QCOMPARE(result.skipped, 2);
        const QList<QuickLink> expected { make(u"Hub"_s, u"https://Orbeline.vun.fr/"_s),
            make(u"Odrin"_s, u"odrin://today"_s), make(u"Garno"_s, u"garno://open"_s) };
        QCOMPARE(store.loadStrict(), expected);

        // Nothing new: counted as skipped, and the file is written all the same.
        QFile::remove(store.path());
        store.save(expected);
        QFile::setPermissions(store.path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        const auto none = store.merge({ make(u"x"_s, u"GARNO://OPEN"_s) });
        QCOMPARE(none.added, 0);
        QCOMPARE(none.skipped, 1);
        QCOMPARE(TestFiles::mode(store.path()), 0600);
    }

    void raycastImportMerges()
    {
        TempEnv env;
        const LinkStore store = LinkStore::standard();
        store.load(); // the default hub link
        const auto result = store.merge(parseQuickLinks(fixture(u"raycast-quicklinks.json"_s)));
        QCOMPARE(result.added, 3);
        QCOMPARE(result.skipped, 1); // the upper-case copy of the tickets link
        const QList<QuickLink> links = store.loadStrict();
        QCOMPARE(links.size(), 4);
        QCOMPARE(links[0].name, u"Hub VUN"_s);
        QCOMPARE(links[1],
            make(u"Recherche Odrin"_s, u"odrin://search?q={argument name=\"Mot\"}"_s, u"Odrin"_s));
        QCOMPARE(links[2], make(u"Tickets"_s, u"https://orbeline.vun.fr/tickets/{argument}"_s));
        QCOMPARE(links[3].app, std::optional(QString()));
    }

    void replaceAndRemove()
    {
        TempEnv env;
        const LinkStore store(env.path(u"links.json"_s));
        store.save({ make(u"A"_s, u"x://a"_s, u"One"_s), make(u"B"_s, u"x://b"_s),
            make(u"A"_s, u"x://a"_s) });
        // The first match by name and url, whatever its app.
        store.replace(make(u"A"_s, u"x://a"_s), make(u"A2"_s, u"x://a2"_s));
        QCOMPARE(store.loadStrict(),
            (QList<QuickLink> {
                make(u"A2"_s, u"x://a2"_s), make(u"B"_s, u"x://b"_s), make(u"A"_s, u"x://a"_s) }));
        // Case matters: no match, so the new link is appended.
        store.replace(make(u"b"_s, u"x://b"_s), make(u"C"_s, u"x://c"_s));
        QCOMPARE(store.loadStrict().last(), make(u"C"_s, u"x://c"_s));
        store.save({ make(u"A"_s, u"x://a"_s, u"One"_s), make(u"B"_s, u"x://b"_s),
            make(u"A"_s, u"x://a"_s) });
        store.remove(u"A"_s, u"x://a"_s);
        QCOMPARE(store.loadStrict(), QList<QuickLink> { make(u"B"_s, u"x://b"_s) });
        store.remove(u"B"_s, u"X://B"_s);
        QCOMPARE(store.loadStrict().size(), 1);
    }

    void trimmedAndDroppedOnRead()
    {
        TempEnv env;
        const LinkStore store(env.path(u"links.json"_s));
        TestFiles::put(store.path(),
            "[{\"name\":\" A \",\"url\":\" x://a \"},{\"name\":\"\",\"url\":\"x://b\"}]");
        store.merge({});
        QCOMPARE(store.loadStrict(), QList<QuickLink> { make(u"A"_s, u"x://a"_s) });
    }

    void unreadableFileIsNeverOverwritten_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: a folder in place of the file
        QTest::newRow("brace") << QByteArray("{");
        QTest::newRow("object") << QByteArray("{\"name\":\"A\",\"url\":\"x://a\"}");
        QTest::newRow("folder") << QByteArray();
    }
    void unreadableFileIsNeverOverwritten()
    {
        QFETCH(QByteArray, bytes);
        TempEnv env;
        const LinkStore store(env.path(u"links.json"_s));
        if (bytes.isEmpty())
            QVERIFY(QDir().mkpath(store.path()));
        else
            TestFiles::put(store.path(), bytes);
        const QByteArray before = TestFiles::contents(store.path());

        QCOMPARE(store.load(), QList<QuickLink>());
        const QList<std::function<void()>> writers {
            [&] { store.loadStrict(); },
            [&] { store.save({ make(u"A"_s, u"x://a"_s) }); },
            [&] { store.merge({ make(u"A"_s, u"x://a"_s) }); },
            [&] { store.replace(make(u"A"_s, u"x://a"_s), make(u"B"_s, u"x://b"_s)); },
            [&] { store.remove(u"A"_s, u"x://a"_s); },
        };
        for (const auto& write : writers) {
            try {
                write();
                QFAIL("no failure");
            } catch (const LinkFailure& failure) {
                QVERIFY2(failure.description().startsWith(
                             u"Le fichier « links.json » est illisible : "_s),
                    qPrintable(failure.description()));
            }
            QCOMPARE(TestFiles::contents(store.path()), before);
        }
        // No temporary file left behind either, only the lock.
        QStringList left = QDir(env.root()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(u"links.json"_s);
        left.removeAll(u"links.json.lock"_s);
        QCOMPARE(left, QStringList());
    }

    void folderThatCannotBeMade()
    {
        TempEnv env;
        TestFiles::put(env.path(u"plain"_s), "x");
        const LinkStore store(env.path(u"plain/links.json"_s));
        try {
            store.save({});
            QFAIL("no failure");
        } catch (const LinkFailure& failure) {
            QVERIFY(failure.description().contains(u"n'est pas un dossier"_s));
        }
        QCOMPARE(store.load(), LinkStore::defaultLinks()); // the write fails quietly
    }
};

TAVIO_TEST(LinkStoreTest)
#include "LinkStoreTest.moc"
