/*
 * Covers the way from a desktop entry or a quick link to a started program: DesktopEntry reads the
 * file and expands its Exec line into arguments, WorkspaceDesktop finds entries and starts them,
 * and WorkspaceLinks fills in a link and picks its application. Entries are written into a
 * temporary environment whose data folders stand for the user's and the system's. The quick link
 * test uses fakes instead, so it starts nothing and reads back what would have been opened.
 */
#include "Platform/WorkspaceDesktop.h"
#include "Platform/WorkspaceLinks.h"
#include "Platform/XcbDisplay.h"

#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

class WorkspaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void execExpansion_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("expected"); // empty: refused
        const QStringList one { u"https://a.example/x?q=1&r=%C3%A9"_s };
        const QStringList two { u"file:///tmp/a%20b.txt"_s, u"https://b.example/"_s };
        QTest::newRow("%u") << u"app %u"_s << one << QStringList { u"app"_s, one[0] };
        QTest::newRow("%U two") << u"app --new %U --end"_s << two
                                << QStringList { u"app"_s, u"--new"_s, two[0], two[1], u"--end"_s };
        // %f takes one file: the first address becomes a decoded local path, %20 turning into a
        // space, and the second is left out.
        QTest::newRow("%f local path")
            << u"edit %f"_s << two << QStringList { u"edit"_s, u"/tmp/a b.txt"_s };
        // %F takes them all; an address that is not a local file is passed on as it is.
        QTest::newRow("%F") << u"edit %F"_s << two
                            << QStringList { u"edit"_s, u"/tmp/a b.txt"_s, two[1] };
        // A code with nothing to stand for disappears entirely and does not leave an empty
        // argument behind.
        QTest::newRow("no url: code dropped")
            << u"app %u --x"_s << QStringList() << QStringList { u"app"_s, u"--x"_s };
        QTest::newRow("no url: %U dropped")
            << u"app %U"_s << QStringList() << QStringList { u"app"_s };
        QTest::newRow("embedded %u")
            << u"app --url=%u"_s << one << QStringList { u"app"_s, u"--url="_s + one[0] };
        QTest::newRow("%%") << u"app 100%% %u"_s << one
                            << QStringList { u"app"_s, u"100%"_s, one[0] };
        // The deprecated codes vanish in the same way, so only the program and the address remain.
        QTest::newRow("deprecated codes")
            << u"app %d %D %n %N %v %m %u"_s << one << QStringList { u"app"_s, one[0] };
        // %c gives the entry's name, %k the path of its file, and %i two arguments, --icon and the
        // icon's name. "Mon App" stays one argument in spite of its space.
        QTest::newRow("%c %k %i") << u"app %c %k %i"_s << QStringList()
                                  << QStringList { u"app"_s, u"Mon App"_s, u"/x/app.desktop"_s,
                                         u"--icon"_s, u"mon-icone"_s };
        QTest::newRow("quoted program with space")
            << u"\"/opt/Mon App/bin\" %u"_s << one << QStringList { u"/opt/Mon App/bin"_s, one[0] };
        QTest::newRow("quote escapes")
            << u"app \"a \\\"b\\\" \\$HOME \\\\ \\`x\\`\""_s << QStringList()
            << QStringList { u"app"_s, u"a \"b\" $HOME \\ `x`"_s };
        // An empty argument written with quotes is meant and stays, whereas the %u beside it goes
        // because there is no address.
        QTest::newRow("empty quoted argument kept")
            << u"app \"\" %u"_s << QStringList() << QStringList { u"app"_s, QString() };
        QTest::newRow("shell characters stay text")
            << u"app ; rm -rf x | y && $(z)"_s << QStringList()
            << QStringList { u"app"_s, u";"_s, u"rm"_s, u"-rf"_s, u"x"_s, u"|"_s, u"y"_s, u"&&"_s,
                   u"$(z)"_s };
        // The arguments are split before the address is put in, so its content cannot add any.
        // QUrl's encoding turns the quotes into %22 and the space into %20.
        QTest::newRow("url with quotes stays one argument")
            << u"app %u"_s << QStringList { u"https://a.example/?q=\"x y\";$(id)"_s }
            << QStringList { u"app"_s, u"https://a.example/?q=%22x%20y%22;$(id)"_s };
        QTest::newRow("unclosed quote") << u"app \"oops"_s << QStringList() << QStringList();
        QTest::newRow("empty") << u"  "_s << QStringList() << QStringList();
    }
    void execExpansion()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, expected);
        DesktopEntry entry;
        entry.path = u"/x/app.desktop"_s;
        entry.name = u"Mon App"_s;
        entry.exec = exec;
        entry.icon = u"mon-icone"_s;
        QList<QUrl> list;
        for (const QString& url : urls)
            list.append(QUrl(url));
        // command() gives no value for a line it refuses; value_or turns that into the empty list
        // the table uses for a refusal.
        QCOMPARE(entry.command(list).value_or(QStringList()), expected);
    }

    void readsMainGroupWithEscapes()
    {
        TempEnv env;
        const QString path = env.path(u"app.desktop"_s);
        // The entry holds traps on purpose: \s stands for a space, the doubled backslash for a
        // single one, and the action group at the end repeats Exec and StartupWMClass, which must
        // not replace those of the main group. Name[fr] must not replace Name either.
        TestFiles::put(path,
            "# comment\n[Desktop Entry]\nType=Application\nName=Mon\\sApp\n"
            "Name[fr]=Mon appli\nExec=\"/opt/a b/run\" --dir=C:\\\\x %u\nIcon=mon-icone\n"
            "StartupWMClass=mon-app\n[Desktop Action new]\nExec=other\nStartupWMClass=Autre\n");
        const auto entry = DesktopEntry::read(path);
        QVERIFY(entry);
        QCOMPARE(entry->name, u"Mon App"_s);
        QCOMPARE(entry->icon, u"mon-icone"_s);
        QCOMPARE(entry->startupWMClass, u"mon-app"_s);
        QCOMPARE(entry->command({ QUrl(u"x://y"_s) }).value_or(QStringList()),
            (QStringList { u"/opt/a b/run"_s, u"--dir=C:\\x"_s, u"x://y"_s }));
        // A file without the main group gives no entry, just as a missing file does.
        TestFiles::put(env.path(u"other.desktop"_s), "[Other]\nExec=x\n");
        QVERIFY(!DesktopEntry::read(env.path(u"other.desktop"_s)));
        QVERIFY(!DesktopEntry::read(env.path(u"missing.desktop"_s)));
    }

    void startsTheEntryProgramWithoutShell()
    {
        TempEnv env;
        const QString script = env.path(u"record"_s);
        // The script writes each argument it gets on its own line in a file named after itself, so
        // the test sees exactly how the command was split.
        TestFiles::put(
            script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.out\"\n");
        QFile::setPermissions(
            script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString entry = env.path(u"record.desktop"_s);
        TestFiles::put(
            entry, "[Desktop Entry]\nName=Record\nExec=" + script.toUtf8() + " --open %u\n");

        XcbDisplay display;
        WorkspaceDesktop workspace(display);
        // A shell would act on the $(...), the & and the ; in this address. The program must
        // receive them as plain text in one argument.
        const QUrl url(u"https://a.example/?q=$(touch%20pwned)&r=;x"_s);
        QVERIFY(workspace.open(url, entry));
        QTRY_VERIFY(QFile::exists(script + u".out"_s));
        // The file exists as soon as the script's redirection opens it, possibly before anything
        // is written, so its content is polled for as well.
        QTRY_COMPARE(TestFiles::contents(script + u".out"_s),
            "--open\n" + url.toString(QUrl::FullyEncoded).toUtf8() + "\n");
        QVERIFY(!QFile::exists(env.path(u"pwned"_s)));

        // Without an address the application starts alone, with no empty argument.
        QFile::remove(script + u".out"_s);
        QVERIFY(workspace.open(QUrl(), entry));
        QTRY_VERIFY(QFile::exists(script + u".out"_s));
        QTRY_COMPARE(TestFiles::contents(script + u".out"_s), QByteArray("--open\n"));

        // Both failures must show in the return value: a line that cannot be split, and one that
        // is well formed but names a program that does not exist.
        TestFiles::put(env.path(u"broken.desktop"_s), "[Desktop Entry]\nExec=\"unclosed\n");
        QVERIFY(!workspace.open(url, env.path(u"broken.desktop"_s)));
        TestFiles::put(
            env.path(u"absent.desktop"_s), "[Desktop Entry]\nExec=/nonexistent/program %u\n");
        QVERIFY(!workspace.open(url, env.path(u"absent.desktop"_s)));
    }

    void opensQuickLinks()
    {
        const QString entry = u"/applications/odrin.desktop"_s;
        FakePasteboard pasteboard;
        pasteboard.preset(u"é/?"_s);
        FakeWorkspace workspace;
        workspace.install(u"odrin"_s, entry);
        // A fixed time, so that {date} has a known value, 2031-03-07.
        const QDateTime now(QDate(2031, 3, 7), QTime(12, 0));
        WorkspaceLinks::open(
            { u"O"_s, u"odrin://search?q={argument}&c={clipboard}&d={date}"_s, u"Odrin"_s },
            { u"a b"_s }, pasteboard, workspace, now);
        WorkspaceLinks::open(
            { u"W"_s, u"https://example.org/"_s, u"Absente"_s }, {}, pasteboard, workspace, now);
        WorkspaceLinks::open(
            { u"F"_s, u"file:///etc/passwd"_s, std::nullopt }, {}, pasteboard, workspace, now);
        WorkspaceLinks::open(
            { u"B"_s, u"pas une adresse"_s, std::nullopt }, {}, pasteboard, workspace, now);
        // Comes after the first link, which needs the same entry to start properly.
        workspace.failEntry(entry);
        WorkspaceLinks::open(
            { u"O"_s, u"odrin://today"_s, u"odrin"_s }, {}, pasteboard, workspace, now);

        const auto& opened = workspace.opened();
        // Five links give four openings: one each for the first two, none for the file: address or
        // for the text that is no address, and two for the last, first with the application and
        // then without it.
        QCOMPARE(opened.size(), 4);
        // Values are encoded as they are put in: the space becomes %20, and the / and ? of the
        // clipboard become %2F and %3F, so they cannot change the structure of the link.
        QCOMPARE(opened[0].url.toString(QUrl::FullyEncoded),
            u"odrin://search?q=a%20b&c=%C3%A9%2F%3F&d=2031-03-07"_s);
        QCOMPARE(opened[0].desktopEntry, std::optional(entry));
        QCOMPARE(opened[1].url, QUrl(u"https://example.org/"_s));
        // The named application is not installed, and the link still opens, with no entry chosen.
        QVERIFY(!opened[1].desktopEntry);
        // The application fails to start: the default handler gets the link.
        QCOMPARE(opened[2].desktopEntry, std::optional(entry));
        QCOMPARE(opened[3].url, QUrl(u"odrin://today"_s));
        QVERIFY(!opened[3].desktopEntry);
    }

    void findsLinkApplicationsByIdOrName()
    {
        TempEnv env;
        const QString local = env.data() + u"/applications/"_s;
        const QString system = env.path(u"system/applications/"_s);
        env.setVariable("XDG_DATA_DIRS", env.path(u"system"_s).toUtf8());
        QVERIFY(env.writeFile(
            system + u"notes.desktop"_s, "[Desktop Entry]\nName=Notes\nExec=notes %u\n"));
        // A near miss for "Notes": the word is just the last part of this entry's id, and its name
        // is another one.
        QVERIFY(env.writeFile(local + u"org.example.Notes.desktop"_s,
            "[Desktop Entry]\nName=Bloc Notes\nExec=bloc\n"));
        // Two more near misses: "Notes" is here the generic name and the name of an action, and
        // neither may count as the application's name.
        QVERIFY(env.writeFile(system + u"firefox-esr.desktop"_s,
            "[Desktop Entry]\nName=Firefox ESR\nGenericName=Notes\nExec=firefox-esr %u\n"
            "[Desktop Action new]\nName=Notes\n"));

        XcbDisplay display;
        const WorkspaceDesktop workspace(display);
        // Resolves a link whose application field is the given name. The target is dereferenced
        // unchecked, which holds because the address is a valid one in each call.
        const auto application = [&](const QString& app) {
            const QuickLink link { u"N"_s, u"notes://x"_s, app };
            return link
                .target(
                    {}, {}, QDateTime::currentDateTime(), WorkspaceLinks::applications(workspace))
                ->application;
        };
        // Case makes no difference, and an ending of .app or .desktop is ignored, so the four
        // spellings lead to the same entry.
        for (const QString& name : { u"Notes"_s, u"notes"_s, u"Notes.app"_s, u"notes.desktop"_s })
            QCOMPARE(application(name), std::optional(system + u"notes.desktop"_s));
        QCOMPARE(application(u"Firefox ESR"_s), std::optional(system + u"firefox-esr.desktop"_s));
        QCOMPARE(
            application(u"bloc notes"_s), std::optional(local + u"org.example.Notes.desktop"_s));
        QVERIFY(!application(u"Absente"_s));
    }

    void findsApplicationsByIdThenName()
    {
        TempEnv env;
        env.setVariable("XDG_DATA_DIRS", env.path(u"system"_s).toUtf8());
        const QString elvane = env.path(u"system/applications/fr.vun.elvane.desktop"_s);
        QVERIFY(env.writeFile(elvane, "[Desktop Entry]\nName=Elvane\nExec=elvane\n"));
        // The file's id and the name inside it differ, so "nyra-app" can match by id alone and
        // "nyra" by name alone.
        const QString nyra = env.data() + u"/applications/nyra-app.desktop"_s;
        QVERIFY(env.writeFile(nyra, "[Desktop Entry]\nName=Nyra\nExec=nyra\n"));
        // Lies one level above the applications folder, exactly where "../x" would lead if the
        // name were simply joined to the folder's path.
        QVERIFY(env.writeFile(env.data() + u"/x.desktop"_s, "[Desktop Entry]\nName=X\nExec=x\n"));

        XcbDisplay display;
        const WorkspaceDesktop workspace(display);
        QCOMPARE(workspace.application(u"fr.vun.elvane"_s), std::optional(elvane));
        QCOMPARE(workspace.application(u"nyra"_s), std::optional(nyra));
        QCOMPARE(workspace.application(u"nyra-app"_s), std::optional(nyra));
        QVERIFY(!workspace.application(u"fr.vun.garno"_s));
        // Names that are paths never reach a file outside the applications folders.
        QVERIFY(!workspace.application(u"../x"_s));
        // This path would lead back to an entry that exists in the right folder, and it is refused
        // all the same: a name is not treated as a path.
        QVERIFY(!workspace.application(u"../applications/nyra-app"_s));
        QVERIFY(!workspace.application(QString()));
    }
};

TAVIO_TEST(WorkspaceTest)
#include "WorkspaceTest.moc"
