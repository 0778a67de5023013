/*
 * Types queries into a launcher filled with known links, recent notes and one application, then
 * checks which rows come out, in which order and with which titles. The helper made() writes those
 * sources first and then resets the model into search, so a test that rewrites a source later has
 * to reset again. File results come apart from the rest: a query marks a search as pending, the
 * fake file search starts after a short calm, and the test delivers the files by hand. The
 * remaining tests act on rows, for pins, notes, reminders and clips, and look at the flash text
 * and at how often the launcher closed.
 */
#include "LauncherFixtures.h"
#include "LauncherRig.h"

#include "Base/TavioHome.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace LauncherFixtures;

class LauncherSearchTest : public QObject {
    Q_OBJECT

    LauncherModel& made(LauncherRig& rig)
    {
        TempEnv& env = rig.rig.env;
        env.writeFile(env.data() + u"/Tavio/links.json"_s, links);
        env.writeFile(TavioHome::file(u"recent-refs.json"_s), recents());
        env.writeFile(env.data() + u"/applications/wikinotes.desktop"_s,
            "[Desktop Entry]\nType=Application\nName=Wiki Notes\nExec=true\n");
        // With the system data folders pointed at a path that is never created, Wiki Notes is the
        // one application that queries can find.
        env.setVariable("XDG_DATA_DIRS", env.path(u"none"_s).toUtf8());
        LauncherModel& model = rig.make();
        model.reset(LauncherModel::Mode::search);
        return model;
    }

private Q_SLOTS:
    void queries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("firstTitle");
        const QString recent = u"Récents"_s;
        const QString link = u"Liens"_s;
        // The empty query lists every action, so this number has to change whenever an action is
        // added or removed.
        const QStringList actions(23, u"Actions"_s);
        // The groups come in a fixed order: 5 recent rows, 23 actions and 4 links, 32 rows in all,
        // with a note to resume at the top.
        QTest::newRow("empty: 2 resumed and 3 recents, every action, 4 links")
            << QString()
            << QStringList { recent, recent, recent, recent, recent } + actions
                + QStringList { link, link, link, link }
            << u"Reprendre dans Odrin\u00A0: Note 0"_s;
        QTest::newRow("an app and a link found twice, listed once")
            << u"wiki"_s << QStringList { u"Apps"_s, link } << u"Wiki Notes"_s;
        // The query appears nowhere in the title Jira; the link is found through its address
        // alone.
        QTest::newRow("a link found by its address")
            << u"suivi"_s << QStringList { link } << u"Jira"_s;
        QTest::newRow("a recent by its title") << u"n4"_s << QStringList { recent } << u"Note 4"_s;
        // The opening words and the time are taken out of the sentence, so the row's title keeps
        // only appeler la banque.
        QTest::newRow("a reminder beginning with rappel comes first")
            << u"rappelle moi d'appeler la banque à 14h30"_s << QStringList { u"Actions"_s }
            << u"Me le rappeler — appeler la banque"_s;
        QTest::newRow("a kind word without terms: nothing until the files")
            << u"pdf"_s << QStringList {} << QString();
        QTest::newRow("a sheet of no family app, alone")
            << u"raccourcis zzz"_s << QStringList { u"Raccourcis"_s }
            << u"Pas d’app « zzz » dans la famille"_s;
        QTest::newRow("a note row opens the list")
            << u"note Courses du jour"_s << QStringList { u"Actions"_s }
            << u"Créer la note « Courses du jour »"_s;
        // With no text after it, the word works as an ordinary query: it finds three actions, the
        // application Wiki Notes and the three recents, but offers no row to create a titled note.
        QTest::newRow("note alone adds no row, only the note actions")
            << u"note"_s
            << QStringList { u"Actions"_s, u"Actions"_s, u"Actions"_s, u"Apps"_s, recent, recent,
                   recent }
            << u"Nouvelle note .md"_s;
        // The doubled space after the first word and the one at the end are dropped, so the title
        // reads Idée without blanks.
        QTest::newRow("a note in the notes app")
            << u"odrin  Idée "_s << QStringList { u"Actions"_s } << u"Créer « Idée » dans Odrin"_s;
        QTest::newRow("nothing matches") << u"zzqx"_s << QStringList {} << QString();
    }
    void queries()
    {
        QFETCH(QString, query);
        LauncherRig rig;
        LauncherModel& model = made(rig);
        model.setQuery(query);
        QTEST(rig.kinds(), "kinds");
        QFETCH(QString, firstTitle);
        // For an empty list value(0) gives an empty string, so the rows that expect no result need
        // no case of their own.
        QCOMPARE(rig.titles().value(0), firstTitle);
    }

    // The sheet fills the list by itself: every row is of its kind, and no file search is left
    // pending to add others later.
    void thisAppsSheetStartsNoFileSearch()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        model.setQuery(u"raccourcis"_s);
        QVERIFY(!model.search().items().isEmpty());
        QVERIFY(rig.kinds().count(u"Raccourcis"_s) == model.search().items().size());
        QVERIFY(!model.search().fileSearchPending());
    }

    void pinsOfTheSelectedRow()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        model.setQuery(u"hub"_s);
        // One single row matches, so the selection is on the link that the pin calls below act
        // upon.
        QCOMPARE(rig.titles(), QStringList { u"Hub"_s });
        model.search().togglePinSelectedLink();
        QCOMPARE(model.flash(), std::optional(u"« Hub » épinglé à l’encoche."_s));
        // The subtitle follows the pin straight away, with no new query and no reset.
        QCOMPARE(model.search().items().first().subtitle, u"épinglé · https://hub.vun.fr/"_s);
        model.search().togglePinSelectedLink();
        QCOMPARE(model.flash(), std::optional(u"« Hub » retiré de l’encoche."_s));
        QCOMPARE(model.search().items().first().subtitle, u"https://hub.vun.fr/"_s);

        // A file that cannot be read is kept as it is.
        const QString pins = TavioHome::file(u"pinned-links.json"_s);
        // Overwriting the pins file with text that is not JSON makes the next pin fail; the flash
        // reports it and the bytes must stay as they are, so a damaged file is not replaced by a
        // fresh list.
        rig.rig.env.writeFile(pins, "pas du JSON");
        model.search().togglePinSelectedLink();
        QVERIFY(model.flash().value_or(QString()).startsWith(u"Pas épinglé : "_s));
        QCOMPARE(rig.rig.env.readFile(pins), QByteArray("pas du JSON"));

        // A link asking for a text is never pinned.
        rig.rig.env.writeFile(rig.rig.env.data() + u"/Tavio/links.json"_s, askingLink);
        // The links file has just been rewritten, and the model lists the new link only after
        // another reset.
        model.reset(LauncherModel::Mode::search);
        model.setQuery(u"cherche"_s);
        QVERIFY(rig.titles().contains(u"Cherche"_s));
        // The title was checked for just above, so indexOf() cannot give -1 here.
        model.search().setSelection(int(rig.titles().indexOf(u"Cherche"_s)));
        model.search().togglePinSelectedLink();
        QCOMPARE(
            model.flash(), std::optional(u"Ce lien demande un texte : il ne s’épingle pas."_s));
        // The pins file still holds the unreadable text, which shows that the refusal wrote
        // nothing.
        QCOMPARE(rig.rig.env.readFile(pins), QByteArray("pas du JSON"));

        const ClipEntry text = ClipEntry::make(QUuid::createUuid(), ClipEntry::Kind::text,
            u"à garder"_s, std::nullopt, std::nullopt, QDateTime::currentDateTimeUtc());
        // The clip is committed before the clipboard mode is entered, so it is the only row and
        // the selected one; it is first pinned, then removed, which shows that a pin does not
        // prevent removal.
        rig.clipboard->commit({ text }, {});
        model.search().enterList(LauncherModel::Mode::clipboard);
        model.search().togglePinSelectedClip();
        QVERIFY(model.search().items().first().subtitle.startsWith(u"Gardé"_s));
        model.search().removeSelectedClip();
        QVERIFY(model.search().items().isEmpty());
        model.search().togglePinSelectedClip(); // no row: nothing
    }

    void noteFailuresFlash()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        // A relative folder is refused for notes. The failure shows as a flash and the launcher
        // stays open, as the closed count at the end confirms.
        rig.rig.defaults.set(u"notes.folder"_s, u"relatif/notes"_s);
        model.forms().makeNote(u"Idée"_s, QString());
        QVERIFY(model.flash().value_or(QString()).startsWith(u"Note non créée : "_s));
        model.forms().makeOdrinNote(u"Idée"_s);
        QCOMPARE(model.flash(), std::optional(u"Odrin n'est pas installé sur cet ordinateur."_s));
        QCOMPARE(rig.closed, 0);
    }

    void aReminderWithoutRappelClosesTheList()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        model.setQuery(u"sortir la poubelle ce soir"_s);
        // The file search starts only after the calm that follows typing, so the test waits for it
        // to run before delivering a result.
        QTRY_VERIFY(rig.files.isRunning());
        QVERIFY(rig.files.deliver({ QUrl::fromLocalFile(u"/srv/poubelle.txt"_s) }));
        // Without the opening word the reminder is only a suggestion and comes after the files,
        // whereas a sentence that begins with rappelle puts it first.
        QCOMPARE(rig.kinds(), (QStringList { u"Fichiers"_s, u"Actions"_s }));
        QCOMPARE(rig.titles().last(), u"Me le rappeler — sortir la poubelle"_s);
        const qsizetype reminders = rig.rig.assistant->reminders().all().size();
        model.search().items().last().run();
        // The count is compared with the one read before the run, so the check holds whatever
        // reminders the assistant starts with.
        QCOMPARE(rig.rig.assistant->reminders().all().size(), reminders + 1);
        QCOMPARE(rig.closed, 1);
    }

    void filesArriveAfterACalm()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        // One character rebuilds the list but starts no search.
        model.setQuery(u"d"_s);
        QVERIFY(!model.search().fileSearchPending());
        // Quick edits: one search, for the last query.
        for (const QString& typed : { u"do"_s, u"doc"_s, u"docs"_s })
            model.setQuery(typed);
        QVERIFY(model.search().fileSearchPending());
        // The search is pending but has not started: the three edits fall within the calm, and
        // only docs, the last of them, reaches the file search.
        QVERIFY(rig.files.runs().isEmpty());
        QTRY_COMPARE(rig.files.runs().size(), 1);
        QCOMPARE(rig.files.runs().first().terms, QStringList { u"docs"_s });

        model.search().setSelection(1);
        const QString home = QDir::homePath();
        QVERIFY(rig.files.deliver({ QUrl::fromLocalFile(home + u"/Documents/docs.odt"_s),
            QUrl::fromLocalFile(u"/srv/docs.txt"_s) }));
        QCOMPARE(rig.kinds(), (QStringList { u"Liens"_s, u"Fichiers"_s, u"Fichiers"_s }));
        // A folder under the home folder is shown with a tilde, so the file's parent reads
        // ~/Documents.
        QCOMPARE(model.search().items()[1].subtitle, u"~/Documents"_s);
        QCOMPARE(model.search().selection(), 1); // the user's place survives the files' arrival

        // A kind word alone searches files.
        model.setQuery(u"pdf"_s);
        // A new query puts the selection back on the first row, unlike the arrival of files for
        // the same query.
        QCOMPARE(model.search().selection(), 0);
        QTRY_COMPARE(rig.files.runs().size(), 2);
        // The word pdf is turned into a kind of file, so it can start a search although no other
        // term was typed.
        QVERIFY(rig.files.runs().last().kind == FileKind::pdf);

        // A new keystroke drops the pending search before it delivers.
        model.setQuery(u"pdf r"_s);
        // The running search is stopped by the edit itself, and a new one waits for the next calm.
        // Entering the clipboard list then cancels that one too, since its files would have no
        // place there.
        QVERIFY(!rig.files.isRunning());
        QVERIFY(model.search().fileSearchPending());
        model.search().enterList(LauncherModel::Mode::clipboard);
        QVERIFY(!model.search().fileSearchPending());
    }

    void clipboardAndBookmarksModes()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const ClipEntry text = ClipEntry::make(QUuid::createUuid(), ClipEntry::Kind::text,
            u"un texte"_s, std::nullopt, u"Firefox"_s, now);
        ClipEntry image = ClipEntry::make(
            QUuid::createUuid(), ClipEntry::Kind::image, u"ab.png"_s, u"ab"_s, std::nullopt, now);
        image.pinned = true;
        // The text is committed ahead of the image, so finding the image first in the list can
        // only be due to its pin.
        rig.clipboard->commit({ text, image }, {});
        model.search().enterList(LauncherModel::Mode::clipboard);
        // Pinned first; the kind words are plain words here.
        QCOMPARE(rig.titles(), (QStringList { u"Image"_s, u"un texte"_s }));
        model.setQuery(u"image"_s);
        QCOMPARE(rig.titles(), QStringList { u"Image"_s });
        // The two words match different parts of the clip, the application it came from and its
        // text, and their order does not matter.
        model.setQuery(u"firefox texte"_s);
        QCOMPARE(rig.titles(), QStringList { u"un texte"_s });
        QVERIFY(!model.search().fileSearchPending());
        rig.clipboard->commit({}, {});

        model.search().enterList(LauncherModel::Mode::bookmarks);
        // The rig offers no bookmarks, so the list is empty, and the selection must rest at 0
        // rather than on an old row or a negative one.
        QCOMPARE(model.search().items().size(), 0);
        QCOMPARE(model.search().selection(), 0);
    }
};

// The moc output is included below because the Q_OBJECT class lives in this source file.
TAVIO_TEST(LauncherSearchTest)
#include "LauncherSearchTest.moc"
