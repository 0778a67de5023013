#include "Tavio/Launch/Notes.h"

#include "Base/Defaults.h"
#include "Base/Failure.h"

#include "support/FakeWorkspace.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

struct Rig {
    TempEnv env;
    FakeWorkspace workspace;
    Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
    TestClock clock;
    Notes notes { workspace, defaults, clock };

    void vaults(const QStringList& paths)
    {
        Defaults(env.config() + u"/Odrin/defaults.json"_s).set(u"vaultPaths"_s, paths);
    }
    void installOdrin() { workspace.install(Notes::odrinID()); }
    QString lastOpened() const
    {
        return workspace.opened().isEmpty() ? QString() : workspace.opened().last().url.toString();
    }
};

QString item(const QUrl& link, const QString& key)
{
    return QUrlQuery(link).queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

class NotesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void folder_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("vaults");
        QTest::addColumn<QString>("folder"); // under the root; "-": nothing
        QTest::newRow("nothing set, no vault")
            << QString() << QStringList() << u"home/Documents/Notes"_s;
        QTest::newRow("first vault")
            << QString() << QStringList { u"@/v1"_s, u"@/v2"_s } << u"v1/Tavio"_s;
        QTest::newRow("absolute setting wins")
            << u"@/ailleurs/"_s << QStringList { u"@/v1"_s } << u"ailleurs"_s;
        QTest::newRow("home") << u"~"_s << QStringList() << u"home"_s;
        QTest::newRow("under the home")
            << u"~/Notes perso"_s << QStringList() << u"home/Notes perso"_s;
        QTest::newRow("relative") << u"Notes"_s << QStringList() << u"-"_s;
        QTest::newRow("another user's home") << u"~nilo/Notes"_s << QStringList() << u"-"_s;
    }

    void folder()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, vaults);
        QFETCH(QString, folder);
        Rig rig;
        const auto rooted = [&](QString path) { return path.replace(u"@"_s, rig.env.root()); };
        if (!setting.isEmpty())
            rig.defaults.set(u"notes.folder"_s, rooted(setting));
        QStringList paths;
        for (const QString& vault : std::as_const(vaults))
            paths.append(rooted(vault));
        rig.vaults(paths);
        const std::optional<QString> found = rig.notes.folder();
        QCOMPARE(found.value_or(u"-"_s), folder == u"-" ? folder : rig.env.root() + u'/' + folder);
    }

    void createsDatedNotes()
    {
        Rig rig;
        rig.defaults.set(u"notes.folder"_s, rig.env.path(u"notes"_s));
        const QString first = rig.notes.create(u"Réunion: bilan"_s, u"Corps"_s);
        const QString second = rig.notes.create(u"Réunion: bilan"_s, QString());
        QCOMPARE(first, rig.env.path(u"notes/2025-06-02 Réunion bilan.md"_s));
        QCOMPARE(second, rig.env.path(u"notes/2025-06-02 Réunion bilan 2.md"_s));
        QCOMPARE(TestFiles::contents(first), "# Réunion: bilan\n\nCorps\n"_ba);
        QCOMPARE(TestFiles::mode(first), 0600);
        QCOMPARE(rig.lastOpened(), QUrl::fromLocalFile(second).toString());

        // A relative folder is refused in French, and nothing is written anywhere.
        rig.defaults.set(u"notes.folder"_s, u"relatif"_s);
        try {
            rig.notes.create(u"x"_s, u"y"_s);
            QFAIL("a relative folder was used");
        } catch (const Failure& failure) {
            QVERIFY(failure.description().contains(u"« relatif »"_s));
        }
        QVERIFY(!QFileInfo::exists(u"relatif"_s));
        QCOMPARE(rig.workspace.opened().size(), 2);
    }

    void personalNotesNeedOdrin()
    {
        Rig rig;
        QCOMPARE(rig.notes.createInOdrin(u"Idée"_s, u"texte"_s), std::nullopt);
        QVERIFY(!QFileInfo::exists(rig.env.documents() + u"/Odrin"_s));
        QVERIFY(rig.workspace.opened().isEmpty());

        rig.installOdrin();
        const std::optional<QString> path
            = rig.notes.createInOdrin(u"Idée + plan & co"_s, QString());
        QVERIFY(path);
        QCOMPARE(
            *path, rig.env.documents() + u"/Odrin/Bac à sable/2025-06-02 Idée + plan & co.md"_s);
        const QUrl link = rig.workspace.opened().last().url;
        QCOMPARE(link.scheme(), u"odrin"_s);
        QCOMPARE(link.host(), u"open"_s);
        QCOMPARE(item(link, u"vault"_s), u"Bac à sable"_s);
        QCOMPARE(item(link, u"file"_s), u"2025-06-02 Idée + plan & co.md"_s);
        QVERIFY(link.toString(QUrl::FullyEncoded).contains(u"%2B"_s));
    }

    void opening_data()
    {
        QTest::addColumn<QString>("app"); // "notes.app"
        QTest::addColumn<bool>("odrin"); // installed
        QTest::addColumn<bool>("inVault");
        QTest::addColumn<QString>("opened"); // "link", "file" or an entry path
        QTest::newRow("automatic, in a vault") << QString() << true << true << u"link"_s;
        QTest::newRow("automatic, outside every vault") << QString() << true << false << u"file"_s;
        QTest::newRow("automatic, no Odrin") << QString() << false << true << u"file"_s;
        QTest::newRow("default, even in a vault") << u"default"_s << true << true << u"file"_s;
        QTest::newRow("chosen editor")
            << u"org.kde.ghostwriter"_s << true << true << u"/apps/ghostwriter.desktop"_s;
        QTest::newRow("chosen editor gone") << u"typora"_s << true << false << u"file"_s;
    }

    void opening()
    {
        QFETCH(QString, app);
        QFETCH(bool, odrin);
        QFETCH(bool, inVault);
        QFETCH(QString, opened);
        Rig rig;
        if (!app.isEmpty())
            rig.defaults.set(u"notes.app"_s, app);
        if (odrin)
            rig.installOdrin();
        rig.workspace.install(u"org.kde.ghostwriter"_s, u"/apps/ghostwriter.desktop"_s);
        const QString vault = rig.env.path(u"coffre"_s);
        rig.vaults({ vault });
        const QString path = inVault ? vault + u"/Tavio/n.md"_s : rig.env.path(u"ailleurs/n.md"_s);
        rig.notes.open(path);
        QCOMPARE(rig.workspace.opened().size(), 1);
        const FakeWorkspace::Opened last = rig.workspace.opened().first();
        if (opened == u"link") {
            QCOMPARE(last.url.scheme(), u"odrin"_s);
            QCOMPARE(item(last.url, u"file"_s), u"Tavio/n.md"_s);
            QCOMPARE(item(last.url, u"vault"_s), vault);
        } else {
            QCOMPARE(last.url, QUrl::fromLocalFile(path));
            QCOMPARE(last.desktopEntry.value_or(u"file"_s), opened);
        }
    }

    void linksInNestedFoldersAndNFC()
    {
        Rig rig;
        const QString vault = rig.env.path(u"Équipe"_s);
        // Odrin wrote its vault decomposed (E + combining acute); the file comes composed.
        rig.vaults({ rig.env.path(u"autre"_s), vault.normalized(QString::NormalizationForm_D) });
        const std::optional<QUrl> link = rig.notes.odrinLink(vault + u"/a/b/../c/note.md"_s);
        QVERIFY(link);
        QCOMPARE(item(*link, u"vault"_s), vault);
        QCOMPARE(item(*link, u"file"_s), u"a/c/note.md"_s);
        QVERIFY(!rig.notes.odrinLink(vault + u"-bis/note.md"_s));
        QVERIFY(!rig.notes.odrinLink(vault));
    }

    void markdownApplications()
    {
        Rig rig;
        const QString ghostwriter = rig.env.path(u"apps/ghostwriter.desktop"_s);
        QVERIFY(rig.env.writeFile(ghostwriter, "[Desktop Entry]\nName=Ghostwriter\nExec=gw\n"));
        rig.workspace.install(u"org.kde.ghostwriter"_s, ghostwriter);
        rig.workspace.setApplicationsFor(u"text/markdown"_s,
            { u"org.kde.ghostwriter"_s, u"fr.vun.tavio"_s, u"org.kde.ghostwriter"_s, u"gedit"_s });
        QCOMPARE(rig.notes.markdownApps(),
            (QList<QPair<QString, QString>> {
                { u"org.kde.ghostwriter"_s, u"Ghostwriter"_s }, { u"gedit"_s, u"gedit"_s } }));
        rig.installOdrin();
        QCOMPARE(rig.notes.markdownApps().first().first, u"fr.vun.odrin"_s);
        QCOMPARE(rig.notes.markdownApps().size(), 3);
    }
};

TAVIO_TEST(NotesTest)
#include "NotesTest.moc"
