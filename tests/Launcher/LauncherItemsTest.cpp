/*
 * Checks the rows the launcher shows for applications, clipboard entries, links, recent
 * references, bookmarks and files, and what running them does. The rows are mostly built by
 * calling the builders of model.search() directly, without going through a typed search. Their
 * texts and symbols are compared first, then run() is called and its effect read from the
 * workspace, the usage counts and rig.closed. Files that the model reads, such as desktop entries
 * and pinned links, are written before rig.make().
 */
#include "LauncherFixtures.h"
#include "LauncherRig.h"

#include "Base/TavioHome.h"
#include "support/TestMain.h"

#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The extra text lands in the same group as the name, so it must be made of whole lines, each with
// its line end.
QByteArray entry(const QByteArray& name, const QByteArray& extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
}

// Each entry gets a fresh id, so a row can be matched to its own entry. The pin is set afterwards,
// as make() is given no pin.
ClipEntry clip(ClipEntry::Kind kind, const QString& value, const QDateTime& date,
    std::optional<QString> app = std::nullopt, bool pinned = false)
{
    ClipEntry made = ClipEntry::make(QUuid::createUuid(), kind, value, std::nullopt, app, date);
    if (pinned)
        made.pinned = true;
    return made;
}

} // namespace

class LauncherItemsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The headings serve as the names of the kinds and must convert back to the same kind. An
    // unknown heading gives no value rather than a default kind.
    void kindsReadAsTheirHeadings()
    {
        QCOMPARE(toString(LauncherItem::Kind::task), u"Tâches du jour"_s);
        QCOMPARE(toString(LauncherItem::Kind::clip), u"Presse-papiers"_s);
        for (const auto kind :
            { LauncherItem::Kind::recent, LauncherItem::Kind::code, LauncherItem::Kind::bookmark })
            QVERIFY(fromString<LauncherItem::Kind>(toString(kind)) == kind);
        QVERIFY(!fromString<LauncherItem::Kind>(u"Divers"_s));
    }

    void scanAppsReadsTheDesktopEntries()
    {
        LauncherRig rig;
        TempEnv& env = rig.rig.env;
        const QString user = env.path(u"user/applications"_s);
        const QString system = env.path(u"system/applications"_s);
        env.writeFile(user + u"/zeta.desktop"_s, entry("zeta"));
        // Differs from the file before it by letter case alone, in both file name and shown name.
        // Both must be listed, so neither may be folded when duplicates are dropped.
        env.writeFile(user + u"/Zeta.desktop"_s, entry("Zeta"));
        env.writeFile(user + u"/gone.desktop"_s, entry("Gone", "Hidden=true\n"));
        env.writeFile(user + u"/quiet.desktop"_s, entry("Quiet", "NoDisplay=true\n"));
        env.writeFile(user + u"/editor.desktop"_s,
            entry("Text Editor", "Name[fr]=Éditeur de texte\nIcon=accessories-text-editor\n"));
        // A Hidden entry of the user's withdraws the system's one of the same id.
        env.writeFile(system + u"/gone.desktop"_s, entry("Gone"));
        // The same name further down: the first folder wins.
        env.writeFile(system + u"/other-zeta.desktop"_s, entry("Zeta"));
        // Folders below an applications folder are read too.
        env.writeFile(system + u"/vendor/alpha.desktop"_s, entry("Alpha"));
        // A file without a desktop entry group is passed over and does not stop the scan.
        env.writeFile(system + u"/broken.desktop"_s, "not an entry");

        // The order of the folders is their priority, and a folder that does not exist adds
        // nothing.
        const QList<LauncherApp> apps = LauncherApps::scan({ user, system, u"/nowhere"_s });
        QStringList names;
        for (const LauncherApp& app : apps)
            names.append(app.name);
        // Nine files give four rows. They stand in plain character order, capitals before small
        // letters and É after z, and the French name replaces "Text Editor".
        QCOMPARE(names, (QStringList { u"Alpha"_s, u"Zeta"_s, u"zeta"_s, u"Éditeur de texte"_s }));
        QCOMPARE(apps[1].url, QUrl::fromLocalFile(user + u"/Zeta.desktop"_s));
        QCOMPARE(apps[3].icon, u"accessories-text-editor"_s);

        // At creation the model scans $XDG_DATA_HOME, then $XDG_DATA_DIRS.
        env.setVariable("XDG_DATA_DIRS", env.path(u"system"_s).toUtf8());
        // Both files are called alpha.desktop, but the system's one lies in the vendor folder.
        // They count as two applications, and both are listed.
        env.writeFile(env.data() + u"/applications/alpha.desktop"_s, entry("Alpha Home"));
        LauncherModel& model = rig.make();
        QCOMPARE(model.apps().first().name, u"Alpha"_s);
        QCOMPARE(model.apps()[1].name, u"Alpha Home"_s);

        // An app row opens its entry, counts the opening and closes the panel.
        rig.usage->setEnabled(true);
        const LauncherItem row = model.search().appItem(model.apps()[1]);
        QCOMPARE(row.subtitle, u"App"_s);
        row.run();
        QCOMPARE(rig.openedToday(), (QMap<QString, qint64> { { u"Alpha Home"_s, 1 } }));
        QCOMPARE(rig.rig.workspace.opened().last().desktopEntry,
            std::optional(env.data() + u"/applications/alpha.desktop"_s));
        QCOMPARE(rig.closed, 1);
    }

    // Items of the second list are added only when their key has not been seen, so its double "c"
    // comes in once. Repeats inside the first list are left alone, as the second case shows.
    void unionKeepsTheFirstListWhole()
    {
        const auto id = [](const QString& s) { return s; };
        QCOMPARE(
            LauncherSearch::union_<QString>({ u"a"_s, u"b"_s }, { u"b"_s, u"c"_s, u"c"_s }, id),
            (QStringList { u"a"_s, u"b"_s, u"c"_s }));
        QCOMPARE(LauncherSearch::union_<QString>({ u"a"_s, u"a"_s }, { u"a"_s }, id),
            (QStringList { u"a"_s, u"a"_s }));
    }

    // Between them the rows cover the title taken from the content, the order of the subtitle's
    // parts, the age in words and the symbol.
    void clipRows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<QString>("app");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("symbol");

        // Each flag is two code points and four UTF-16 units. The limit counts what a reader sees
        // as one character: 200 flags are 800 units, while a cut at 200 units would leave only
        // fifty.
        const QString flags = QString(u"🇫🇷"_s).repeated(250);
        QTest::newRow("first non-empty line, cut to 200 characters")
            << int(ClipEntry::Kind::text) << u"\n\n  "_s + flags + u"\nsuite"_s << 5 << u"Notes"_s
            << false << QString(u"🇫🇷"_s).repeated(200) << u"Notes · à l'instant"_s
            << u"text.alignleft"_s;
        // With no visible line the title is empty, and with no application the subtitle holds the
        // age alone, without a leading separator.
        QTest::newRow("blank text")
            << int(ClipEntry::Kind::text) << u"  \n \n"_s << 5 << QString() << false << QString()
            << u"à l'instant"_s << u"text.alignleft"_s;
        // The blank line between paths is not counted: three files, the first named and two
        // others. At 59 seconds the age still reads as just now; the next row, at 61, gives one
        // minute.
        QTest::newRow("three files")
            << int(ClipEntry::Kind::files) << u"/home/a/rapport.pdf\n/b/c.txt\n\n/d"_s << 59
            << QString() << false << u"rapport.pdf et 2 autre(s)"_s << u"à l'instant"_s << u"doc"_s;
        QTest::newRow("one file, 61 seconds ago")
            << int(ClipEntry::Kind::files) << u"/b/c.txt"_s << 61 << QString() << false
            << u"c.txt"_s << u"il y a 1 min"_s << u"doc"_s;
        // 7200 seconds read as two hours. The pin takes the place of the kind's own symbol and
        // puts its word at the head of the subtitle.
        QTest::newRow("pinned, no app")
            << int(ClipEntry::Kind::image) << u"abc.png"_s << 7200 << QString() << true
            << u"Image"_s << u"Gardé · il y a 2 h"_s << u"pin.fill"_s;
    }
    void clipRows()
    {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(int, secondsAgo);
        QFETCH(QString, app);
        QFETCH(bool, pinned);
        LauncherRig rig;
        LauncherModel& model = rig.make();
        // The table writes "no application" as an empty string, which becomes an absent value
        // here.
        const ClipEntry entry
            = clip(ClipEntry::Kind(kind), value, rig.rig.clock.now().addSecs(-secondsAgo),
                app.isEmpty() ? std::nullopt : std::optional(app), pinned);
        const LauncherItem row = model.search().clipItem(entry);
        QTEST(row.title, "title");
        QTEST(row.subtitle, "subtitle");
        QTEST(row.symbol.value_or(QString()), "symbol");
        QCOMPARE(row.clip, std::optional(entry.id));
        QVERIFY(row.kind == LauncherItem::Kind::clip);
    }

    void linkRows()
    {
        LauncherRig rig;
        rig.rig.env.writeFile(TavioHome::file(u"pinned-links.json"_s), LauncherFixtures::pinned);
        LauncherModel& model = rig.make();
        model.reset(LauncherModel::Mode::search);

        const LauncherItem pinned
            = model.search().linkItem({ u"Hub"_s, u"https://hub.vun.fr/"_s, std::nullopt });
        // The link passed in says nothing of a pin. The row is marked because the link is in the
        // pinned file written above.
        QCOMPARE(pinned.subtitle, u"épinglé · https://hub.vun.fr/"_s);
        QCOMPARE(pinned.symbol, std::optional(u"pin.fill"_s));
        pinned.run();
        QCOMPARE(rig.rig.workspace.opened().last().url, QUrl(u"https://hub.vun.fr/"_s));
        QCOMPARE(rig.closed, 1);

        const QuickLink search { u"Cherche"_s, u"https://ex.fr/?q={argument}"_s, std::nullopt };
        const LauncherItem asking = model.search().linkItem(search);
        QCOMPARE(asking.symbol, std::optional(u"text.cursor"_s));
        QCOMPARE(asking.link, std::optional(search));
        model.setQuery(u"abc"_s);
        // A link with a placeholder is not opened at once. It is kept as pending and the query is
        // emptied, so "abc" does not end up as its argument. The panel stays, and the count is
        // still the one from the first link.
        asking.run();
        QVERIFY(model.mode() == LauncherModel::Mode::argument);
        QCOMPARE(model.forms().pendingLink(), std::optional(search));
        QCOMPARE(model.query(), QString());
        QCOMPARE(rig.closed, 1);
    }

    void recentAndBookmarkRows()
    {
        LauncherRig rig;
        LauncherModel& model = rig.make();
        const VunRef note = *VunRef::make(VunRef::Kind::note, u"N1"_s);
        // An application name that names no family app: the kind's home app.
        const RecentRef recent(note, std::nullopt, u"Courses"_s, rig.rig.clock.now().addSecs(-600));
        RecentRef stray = recent;
        stray.appName = u"inconnue"_s;
        const LauncherItem resume = model.search().resumeItem(stray);
        QCOMPARE(resume.title, u"Reprendre dans Odrin\u00A0: Courses"_s);
        QCOMPARE(resume.subtitle, u"Odrin · vun:note/N1 · il y a 10 min"_s);
        QCOMPARE(resume.symbol, std::optional(u"arrow.uturn.forward.circle"_s));
        resume.run();
        QCOMPARE(rig.rig.workspace.opened().last().url, recent.url());
        // Running the row also records the reference, which now heads the stored recents.
        QCOMPARE(RecentRefs::standard().load().first().ref, note);
        QCOMPARE(rig.closed, 1);

        BrowserBookmarks::Item odd { { u"Intranet"_s, u"pas une adresse"_s, QString() },
            u"Firefox"_s, u"firefox"_s, QString() };
        // An address without a host is shown as it stands. The next case has one, so its folder
        // path and host are shown and the "/x" is left out.
        QCOMPARE(model.search().bookmarkItem(odd).subtitle, u"Firefox · pas une adresse"_s);
        odd.bookmark = { u"Docs"_s, u"https://docs.vun.fr/x"_s, u"Travail › Outils"_s };
        QCOMPARE(model.search().bookmarkItem(odd).subtitle,
            u"Firefox · Travail › Outils · docs.vun.fr"_s);

        // Opening a bookmark counts its site.
        rig.usage->setEnabled(true);
        model.search().bookmarkItem(odd).run();
        // One closing for the resumed note and one for the bookmark.
        QCOMPARE(rig.closed, 2);
        QCOMPARE(rig.openedToday(), (QMap<QString, qint64> { { u"docs.vun.fr"_s, 1 } }));
    }

    // No file is written at the path: the row is built from the address alone.
    void fileRowsOpenOrReveal()
    {
        LauncherRig rig;
        LauncherModel& model = rig.make();
        const QString path = rig.rig.env.path(u"Documents/Rapport.pdf"_s);
        const QUrl file = QUrl::fromLocalFile(path);
        const LauncherItem row = model.search().fileItem(file);
        QCOMPARE(row.title, u"Rapport.pdf"_s);
        FakeWorkspace& workspace = rig.rig.workspace;

        row.run();
        QCOMPARE(workspace.opened().last().url, file);

        // Ctrl held: shown in the file manager, else its folder opens.
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyPress(&window, Qt::Key_Control, Qt::ControlModifier);
        QVERIFY(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
        row.run();
        QCOMPARE(workspace.opened().last().url, QUrl::fromLocalFile(QFileInfo(path).path()));
        // Until this call the workspace reveals nothing, which is why the run above fell back to
        // opening the folder.
        workspace.setRevealing(true);
        row.run();
        QCOMPARE(workspace.revealed(), QList<QUrl> { file });
        // The file and its folder, and no third opening, since a file that was revealed needs no
        // fallback.
        QCOMPARE(workspace.opened().size(), 2);
        // Ctrl is released so that the state does not leak into another test.
        QTest::keyRelease(&window, Qt::Key_Control, Qt::NoModifier);
        QCOMPARE(rig.closed, 3);
    }
};

TAVIO_TEST(LauncherItemsTest)
#include "LauncherItemsTest.moc"
