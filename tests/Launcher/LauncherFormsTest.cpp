/*
 * Drives the launcher's forms and its links file through a rig with its own home folder, clock,
 * workspace and pasteboard. Apart from nextHour, which checks one function over a table of time
 * zones, the tests write the links file, make the model, then act through model.forms() or
 * model.search(). What happened is read back from the mode, the flash text, the file on disk, the
 * opened addresses and rig.closed. Refusals are checked as closely as successes: a refused action
 * must leave the stored file and the panel as they were.
 */
#include "LauncherFixtures.h"
#include "LauncherRig.h"

#include "Base/Calendar.h"
#include "VunLinks/LinkStore.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace LauncherFixtures;

namespace {

// Applies the offset written in the text, so the two 02:20s of the autumn change stay apart:
// 02:20+02:00 becomes 00:20 UTC and 02:20+01:00 becomes 01:20 UTC.
QDateTime utc(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODate).toUTC();
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class LauncherFormsTest : public QObject {
    Q_OBJECT

    QString linksFile(LauncherRig& rig) { return rig.rig.env.data() + u"/Tavio/links.json"_s; }

    // The bytes are written before the model is made, so it never starts from another list. The
    // default holds five links, and the counts 4, 5 and 6 in the tests below all start from that.
    LauncherModel& made(LauncherRig& rig, const QByteArray& stored = links)
    {
        rig.rig.env.writeFile(linksFile(rig), stored);
        LauncherModel& model = rig.make();
        model.reset(LauncherModel::Mode::search);
        return model;
    }

    // Searches the application's top-level widgets, because importRaycast() hands back no pointer
    // to its dialog. A hidden dialog is passed over, so a rejected one counts as gone even if it
    // is not yet deleted. Returns null when none is visible.
    QFileDialog* openDialog() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

private Q_SLOTS:
    // The due time falls on a whole hour of the zone's wall clock. Before half past it is the next
    // hour, and from half past on that hour is skipped as too near.
    void nextHour_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("due");
        QTest::newRow("10:10 gives 11:00")
            << u"UTC"_s << u"2025-06-02T10:10:00Z"_s << u"2025-06-02T11:00:00Z"_s;
        QTest::newRow("10:40 gives 12:00")
            << u"UTC"_s << u"2025-06-02T10:40:00Z"_s << u"2025-06-02T12:00:00Z"_s;
        // The boundary itself belongs to the later side: 10:30 gives 12:00, ninety minutes away,
        // and not 11:00.
        QTest::newRow("10:30 sharp gives 12:00")
            << u"UTC"_s << u"2025-06-02T10:30:00Z"_s << u"2025-06-02T12:00:00Z"_s;
        // Skipping the hour at midnight has to carry the date too: 00:00 on the 3rd is only twenty
        // minutes away, so the answer is 01:00 on the 3rd.
        QTest::newRow("23:40 gives 01:00 the next day")
            << u"Europe/Paris"_s << u"2025-06-02T23:40:00+02:00"_s
            << u"2025-06-03T01:00:00+02:00"_s;
        // 30 March 2025: 02:00 CET jumps to 03:00 CEST; 02:00 never comes.
        QTest::newRow("spring: the skipped hour gives the next one")
            << u"Europe/Paris"_s << u"2025-03-30T01:20:00+01:00"_s
            << u"2025-03-30T03:00:00+02:00"_s;
        // Once the jump is over the plain rule holds again: 03:10 is 01:10 UTC and 04:00 is 02:00
        // UTC, fifty minutes later.
        QTest::newRow("spring: after the jump")
            << u"Europe/Paris"_s << u"2025-03-30T03:10:00+02:00"_s
            << u"2025-03-30T04:00:00+02:00"_s;
        // 26 October 2025: 03:00 CEST goes back to 02:00 CET; 02:00 comes twice.
        QTest::newRow("autumn: the repeated hour, first time")
            << u"Europe/Paris"_s << u"2025-10-26T01:20:00+02:00"_s
            << u"2025-10-26T02:00:00+02:00"_s;
        // From 00:20 UTC to 02:00 UTC, a hundred minutes. The second 02:00 is only forty minutes
        // away, but the wall clock would then show the hour it already shows, so the answer moves
        // on to 03:00.
        QTest::newRow("autumn: inside the first pass, not back to 02:00")
            << u"Europe/Paris"_s << u"2025-10-26T02:20:00+02:00"_s
            << u"2025-10-26T03:00:00+01:00"_s;
        // The same wall time one hour later, 01:20 UTC, has the same answer, now forty minutes
        // away.
        QTest::newRow("autumn: inside the second pass")
            << u"Europe/Paris"_s << u"2025-10-26T02:20:00+01:00"_s
            << u"2025-10-26T03:00:00+01:00"_s;
    }
    void nextHour()
    {
        QFETCH(QString, zone);
        QFETCH(QString, now);
        QFETCH(QString, due);
        Calendar calendar;
        calendar.zone = QTimeZone(zone.toUtf8());
        // An unknown zone name gives an invalid QTimeZone, so a machine without the zone data
        // fails here and not on a puzzling difference of hours.
        QVERIFY(calendar.zone.isValid());
        QCOMPARE(LauncherForms::nextHour(utc(now), calendar), utc(due));
    }

    // Takes one form through two refusals and then a save. The form stays usable after each
    // refusal, and the panel closes only once a reminder is stored.
    void reminderForm()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        model.forms().startNewReminder(u"Pour plus tard"_s);
        QVERIFY(model.mode() == LauncherModel::Mode::newReminder);
        QCOMPARE(model.forms().newReminderDue(), model.forms().nextHour());
        QCOMPARE(model.flash(), std::optional(u"Pour plus tard"_s));

        model.forms().saveNewReminder();
        QCOMPARE(model.flash(), std::optional(u"Écris de quoi te rappeler."_s));

        // A phrase with a time moves the due time; the user may still move it back.
        model.setQuery(u"demain 9h acheter du pain"_s);
        const QDateTime now = rig.rig.clock.now();
        QCOMPARE(model.forms().newReminderDue(), Reminders::tomorrowNine(now));
        // The setter takes a moment already past; it is the save that refuses it.
        model.forms().setNewReminderDue(now.addSecs(-60));
        model.forms().saveNewReminder();
        QCOMPARE(model.flash(), std::optional(u"Choisis un moment à venir."_s));
        QCOMPARE(rig.closed, 0);

        model.forms().setNewReminderDue(now.addSecs(3600));
        model.forms().saveNewReminder();
        QCOMPARE(rig.closed, 1);
        const QList<Reminder> stored = rig.rig.assistant->reminders().all();
        QCOMPARE(stored.size(), 1);
        // The words that gave the time are cut from the stored text. The due time is the one set
        // by hand, an hour from now, and not the nine o'clock read from the phrase.
        QCOMPARE(stored[0].text, u"acheter du pain"_s);
        QCOMPARE(stored[0].due, now.addSecs(3600));
    }

    void newLinkPrefill_data()
    {
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("url");
        QTest::newRow("an address in blanks") << u"  https://ex.fr/a \n"_s << u"https://ex.fr/a"_s;
        // Only a text that is an address as a whole is taken. One inside a sentence is not picked
        // out, and the field stays empty.
        QTest::newRow("plain text") << u"bonjour https://ex.fr"_s << QString();
    }
    void newLinkPrefill()
    {
        QFETCH(QString, copied);
        LauncherRig rig;
        LauncherModel& model = made(rig);
        // An old message is planted first, so that the last check proves opening the form clears
        // it.
        model.setFlash(u"vieux"_s);
        rig.pasteboard.setText(copied);
        model.forms().startNewLink();
        QVERIFY(model.mode() == LauncherModel::Mode::newLink);
        QTEST(model.forms().newURL(), "url");
        QCOMPARE(model.flash(), std::nullopt);
    }

    // "back" tells whether the save returns to the search, and "stored" is the number of links
    // afterwards, starting from five.
    void saveNewLink_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("flash");
        QTest::addColumn<bool>("back");
        QTest::addColumn<int>("stored");
        QTest::newRow("no name") << u"  "_s << u"https://ex.fr"_s << u"Donne un nom au lien."_s
                                 << false << 5;
        QTest::newRow("no scheme")
            << u"Ex"_s << u"ex.fr/page"_s
            << u"L'adresse doit commencer par https:// (ou une autre app://)."_s << false << 5;
        // Blanks round the name are dropped, as the message shows, and blanks round the address do
        // not get it refused. The scheme need not be https, so the count goes from five to six.
        QTest::newRow("an application's scheme")
            << u" Note "_s << u" obsidian://open?vault=Perso "_s << u"Lien « Note » ajouté."_s
            << true << 6;
        QTest::newRow("an address stored already, in capitals")
            << u"Encore"_s << u"HTTPS://HUB.VUN.FR/"_s << u"Ce lien existe déjà."_s << true << 5;
    }
    void saveNewLink()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(bool, back);
        LauncherRig rig;
        LauncherModel& model = made(rig);
        model.forms().startNewLink();
        // The name is typed in the launcher's own query field; only the address has a field of its
        // own.
        model.setQuery(name);
        model.forms().setNewURL(url);
        model.forms().saveNewLink();
        QTEST(model.flash().value_or(QString()), "flash");
        QCOMPARE(model.mode() == LauncherModel::Mode::search, back);
        // The count is taken from the file and from the model's own list, so a save that reached
        // only one of them fails. The casts are there because QTEST needs the column's exact type.
        QTEST(int(LinkStore::standard().loadStrict().size()), "stored");
        QTEST(int(model.search().links().size()), "stored");
    }

    // The stored JSON stops in the middle of an object. Writing a new list over it would lose
    // whatever could still be recovered, so the save must refuse, keep the form open and leave
    // every byte in place.
    void anUnreadableLinksFileIsKept()
    {
        LauncherRig rig;
        const QByteArray damaged = "[{\"name\": \"Wiki\", ";
        LauncherModel& model = made(rig, damaged);
        model.forms().startNewLink();
        model.setQuery(u"Ex"_s);
        model.forms().setNewURL(u"https://ex.fr"_s);
        model.forms().saveNewLink();
        QVERIFY(model.flash()->startsWith(u"links.json illisible, rien n'a été écrit : "_s));
        QVERIFY(model.mode() == LauncherModel::Mode::newLink);
        QCOMPARE(rig.rig.env.readFile(linksFile(rig)), damaged);
    }

    void deleteSelectedLink()
    {
        LauncherRig rig;
        rig.rig.env.writeFile(rig.rig.env.data() + u"/applications/wikinotes.desktop"_s,
            "[Desktop Entry]\nType=Application\nName=Wiki Notes\nExec=true\n");
        // Points the system folders at an empty place, so applications installed on the machine
        // cannot add rows. It must come before the model is made, because the applications are
        // scanned at creation.
        rig.rig.env.setVariable("XDG_DATA_DIRS", rig.rig.env.path(u"none"_s).toUtf8());
        LauncherModel& model = made(rig);
        model.setQuery(u"wiki"_s);
        // The query matches both the application "Wiki Notes" and the link "Wiki". The selections
        // 0 and 1 below depend on this order.
        QCOMPARE(rig.kinds().mid(0, 2), (QStringList { u"Apps"_s, u"Liens"_s }));

        // An application row carries no link.
        model.search().setSelection(0);
        model.search().deleteSelectedLink();
        QCOMPARE(model.flash(), std::nullopt);
        QCOMPARE(LinkStore::standard().loadStrict().size(), 5);

        model.search().setSelection(1);
        model.search().deleteSelectedLink();
        QCOMPARE(model.flash(), std::optional(u"Lien « Wiki » supprimé."_s));
        QCOMPARE(LinkStore::standard().loadStrict().size(), 4);
        // The rows were rebuilt by the deletion itself, as the query was not typed again.
        QVERIFY(!rig.kinds().contains(u"Liens"_s));

        // The file is spoilt behind the model's back. The Hub row still shows from the list in
        // memory, but the deletion must notice the damage and write nothing.
        const QByteArray damaged = "{";
        rig.rig.env.writeFile(linksFile(rig), damaged);
        model.setQuery(u"hub"_s);
        const qsizetype row = rig.kinds().indexOf(u"Liens"_s);
        QVERIFY(row >= 0);
        model.search().setSelection(int(row));
        model.search().deleteSelectedLink();
        QCOMPARE(model.flash(), std::optional(u"links.json illisible, rien n'a été supprimé."_s));
        QCOMPARE(rig.rig.env.readFile(linksFile(rig)), damaged);
    }

    void openLink()
    {
        LauncherRig rig;
        TempEnv& env = rig.rig.env;
        const QString editor = env.data() + u"/applications/editor.desktop"_s;
        env.writeFile(editor, "[Desktop Entry]\nType=Application\nName=Éditeur\nExec=true\n");
        env.setVariable("XDG_DATA_DIRS", env.path(u"none"_s).toUtf8());
        LauncherModel& model = made(rig);
        rig.rig.defaults.set(UsageRecorder::enabledKey, true);
        rig.usage->setEnabled(true);

        // The argument is query-encoded; the application is found by its folded name.
        const QuickLink search { u"Cherche"_s, u"https://ex.fr/?q={argument}"_s, u"EDITEUR"_s };
        // The last argument asks for the panel to close. Without the encoding, the & in the typed
        // text would end the value of q and begin another parameter.
        QVERIFY(model.forms().openLink(search, { u"deux mots&plus"_s }, true));
        QCOMPARE(rig.rig.workspace.opened().size(), 1);
        const FakeWorkspace::Opened opened = rig.rig.workspace.opened().last();
        QCOMPARE(opened.url.toString(QUrl::FullyEncoded), u"https://ex.fr/?q=deux%20mots%26plus"_s);
        QCOMPARE(opened.desktopEntry, std::optional(editor));
        QCOMPARE(rig.closed, 1);
        // The opening is counted under the address's host, not under the link's name.
        QCOMPARE(rig.openedToday().value(u"ex.fr"_s), 1);

        // Not closing: the panel stays; an unknown application leaves the default handler.
        QVERIFY(model.forms().openLink(
            { u"Wiki"_s, u"https://wiki.vun.fr/"_s, u"absent"_s }, {}, false));
        QCOMPARE(rig.rig.workspace.opened().last().desktopEntry, std::nullopt);
        QCOMPARE(rig.closed, 1);

        // The whole address is the argument here, so the encoded text is left without a scheme and
        // cannot be opened.
        QVERIFY(!model.forms().openLink(
            { u"Rien"_s, u"{argument}"_s, std::nullopt }, { u"pas une adresse"_s }, true));
        QCOMPARE(model.flash(), std::optional(u"Adresse invalide : pas%20une%20adresse"_s));
        QVERIFY(!model.forms().openLink(
            { u"Fichier"_s, u"file:///etc/passwd"_s, std::nullopt }, {}, true));
        QCOMPARE(model.flash(), std::optional(u"Adresse invalide : file:///etc/passwd"_s));
        // Still the two earlier openings and the one earlier closing: a refused address opens
        // nothing and keeps the panel up, even when closing was asked for.
        QCOMPARE(rig.rig.workspace.opened().size(), 2);
        QCOMPARE(rig.closed, 1);
    }

    void importTwoFiles()
    {
        LauncherRig rig;
        TempEnv& env = rig.rig.env;
        LauncherModel& model = made(rig);
        const QString good = env.path(u"Téléchargements/quicklinks.json"_s);
        env.writeFile(good, raycastExport);
        const QString bad = env.path(u"Téléchargements/notes.txt"_s);
        env.writeFile(bad, "pas du JSON");
        // The unreadable file does not stop the readable one. Of its two links one is stored
        // already, so five become six, and a single notice tells both the count and the file that
        // failed.
        model.forms().importLinks({ good, bad });
        QCOMPARE(model.search().links().size(), 6);
        QCOMPARE(rig.rig.assistant->notices().inbox().items.first().title, u"1 liens importés"_s);
        QCOMPARE(
            rig.rig.assistant->notices().inbox().items.first().body, u"Illisible : notes.txt"_s);

        // Both links are stored by now, so the same file adds none and counts two duplicates. The
        // newest notice comes first in the inbox.
        model.forms().importLinks({ good });
        QCOMPARE(rig.rig.assistant->notices().inbox().items.first().title, u"0 liens importés"_s);
        QCOMPARE(rig.rig.assistant->notices().inbox().items.first().body, u"2 doublons ignorés"_s);
    }

    void importAsksInTheDownloads()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        const QString downloads
            = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        // Stops the test before it creates a folder if the download location lies outside the
        // temporary home.
        QVERIFY(downloads.startsWith(rig.rig.env.root()));
        // The folder has to exist, because the canonical path of a missing one is empty and the
        // comparison below would then prove nothing.
        QDir().mkpath(downloads);
        model.forms().importRaycast();
        // The call returns with the dialog still open, and the panel has closed by then.
        QCOMPARE(rig.closed, 1);
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"Importer des liens Raycast"_s);
        QCOMPARE(QFileInfo(dialog->directory().path()).canonicalFilePath(),
            QFileInfo(downloads).canonicalFilePath());
        QVERIFY(dialog->fileMode() == QFileDialog::ExistingFiles);
        auto* message = dialog->findChild<QLabel*>(u"importMessage"_s);
        QVERIFY(message);
        QCOMPARE(
            message->text(), u"Choisis le fichier créé par « Export Quicklinks » dans Raycast."_s);
        // Cancelling must stay silent, so the number of notices is taken before the dialog is
        // rejected and compared once it has gone.
        const qsizetype told = rig.rig.assistant->notices().inbox().items.size();
        dialog->reject();
        QTRY_VERIFY(!openDialog());
        QCOMPARE(rig.rig.assistant->notices().inbox().items.size(), told);
    }
};

TAVIO_TEST(LauncherFormsTest)
#include "LauncherFormsTest.moc"
