/*
 * Runs the launcher's built-in actions and checks what each leaves behind: a mode, a closed panel,
 * a glance, a note file, a moved window or a copied code. Rows come from the lists of
 * model.search() or from a typed query, and run() does what choosing the row would do. The
 * accounts, notes folder and links a test needs are stored before or while its model is made, and
 * the windows and clipboard are set just before they are read. Effects that arrive after run() has
 * returned are awaited with QTRY_VERIFY.
 */
#include "LauncherFixtures.h"
#include "LauncherRig.h"

#include "Codes/OTPKeychain.h"
#include "Launch/MarkdownNote.h"
#include "Launch/WindowAction.h"
#include "VunLinks/LinkStore.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace LauncherFixtures;

namespace {

QStringList titlesOf(const QList<LauncherItem>& rows)
{
    QStringList titles;
    for (const LauncherItem& row : rows)
        titles.append(row.title);
    return titles;
}

// Saves through a keychain made for this call over the rig's secret store. The model reads the
// same store, so no account has to be handed to it.
void saveAccount(LauncherRig& rig, const QString& issuer, const QString& label)
{
    OTPAccount account;
    // A fresh id keeps accounts apart even when their labels are the same, as the two "moi" in
    // codesWithoutAFrontApplication().
    account.id = QUuid::createUuid();
    account.issuer = issuer;
    account.label = label;
    account.secret = QByteArrayLiteral("12345678901234567890");
    OTPKeychain(rig.codeBackends.secrets).save(account);
}

// The order is part of the check, and catalogueAndTimer() picks rows by position: counting from 0,
// the timer is 3 and the clipboard history 20. Inserting a title means moving those indexes too.
const QStringList catalogue { u"Demander à un modèle"_s, u"Capturer une zone"_s,
    u"Capturer et demander"_s, u"Lancer le minuteur"_s, u"Nouveau rappel"_s, u"Nouvelle note .md"_s,
    u"Note .md du presse-papiers"_s, u"Nouvelle note dans Odrin"_s, u"Tâches du jour"_s,
    u"Mes messages en attente"_s, u"Tickets ouverts"_s, u"Bugs à traiter"_s, u"Devis à relancer"_s,
    u"Factures en retard"_s, u"Coût IA du mois"_s, u"Scanner le QR à l’écran"_s,
    u"Ajouter un code depuis le presse-papiers"_s, u"Créer un lien"_s,
    u"Importer des liens Raycast…"_s, u"Modifier les liens"_s, u"Historique du presse-papiers"_s,
    u"Rechercher dans les favoris"_s, u"Ranger les icônes du Bureau"_s };

} // namespace

class LauncherActionsTest : public QObject {
    Q_OBJECT

    LauncherModel& made(LauncherRig& rig) { return rig.makeSearching(links); }

    // Gives a pointer into the list it was passed, so the list must outlive its use: keep it in a
    // variable, or run the row within the same expression. Without a matching title the result is
    // null.
    const LauncherItem* row(const QList<LauncherItem>& rows, const QString& title)
    {
        for (const LauncherItem& item : rows)
            if (item.title == title)
                return &item;
        return nullptr;
    }

private Q_SLOTS:
    void catalogueAndTimer()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        QCOMPARE(titlesOf(model.search().actions()), catalogue);
        for (const LauncherItem& item : model.search().actions())
            QVERIFY(item.kind == LauncherItem::Kind::action && item.symbol && !item.link);
        // The subtitle holds the words the row can be searched by, followed by its keyboard
        // shortcut.
        QCOMPARE(model.search().actions()[20].subtitle,
            u"presse-papiers clipboard copier coller historique · Alt+Maj+V"_s);

        // actions() is asked again at each step and not kept, because the same position holds the
        // start row or the stop row depending on the timer.
        model.search().actions()[3].run();
        QCOMPARE(rig.closed, 1);
        QVERIFY(rig.rig.assistant->timer().tracker().isRunning());
        // Running the row closed the panel; this reset stands for opening it again.
        model.reset(LauncherModel::Mode::search);
        QCOMPARE(model.search().actions()[3].title, u"Arrêter le minuteur"_s);
        // No reset follows this time: the title must go back as soon as the timer stops.
        model.search().actions()[3].run();
        QVERIFY(!rig.rig.assistant->timer().tracker().isRunning());
        QCOMPARE(model.search().actions()[3].title, u"Lancer le minuteur"_s);
    }

    void runs_data()
    {
        QTest::addColumn<QString>("title");
        // The mode after the run and whether the panel closed.
        QTest::addColumn<QString>("after");
        // The expected value joins two words, the mode and the state of the panel: "ask open" is
        // the ask mode with the panel still there.
        QTest::newRow("ask") << u"Demander à un modèle"_s << u"ask open"_s;
        QTest::newRow("reminder") << u"Nouveau rappel"_s << u"newReminder open"_s;
        QTest::newRow("link") << u"Créer un lien"_s << u"newLink open"_s;
        QTest::newRow("clipboard") << u"Historique du presse-papiers"_s << u"clipboard open"_s;
        QTest::newRow("bookmarks") << u"Rechercher dans les favoris"_s << u"bookmarks open"_s;
        // Actions that do their work elsewhere close the panel and leave the model in search mode.
        QTest::newRow("links file") << u"Modifier les liens"_s << u"search closed"_s;
        QTest::newRow("desktop") << u"Ranger les icônes du Bureau"_s << u"search closed"_s;
    }
    void runs()
    {
        QFETCH(QString, title);
        LauncherRig rig;
        LauncherModel& model = made(rig);
        // The list is kept in a variable because the chosen row points into it until it has run.
        const QList<LauncherItem> rows = model.search().actions();
        const LauncherItem* chosen = row(rows, title);
        QVERIFY(chosen);
        chosen->run();
        // Turns the mode into the word used by the rows above. A mode missing here gives an empty
        // word, so the comparison fails with " open" or " closed" alone.
        const QMap<LauncherMode, QString> modes { { LauncherMode::search, u"search"_s },
            { LauncherMode::ask, u"ask"_s }, { LauncherMode::newReminder, u"newReminder"_s },
            { LauncherMode::newLink, u"newLink"_s }, { LauncherMode::clipboard, u"clipboard"_s },
            { LauncherMode::bookmarks, u"bookmarks"_s } };
        QTEST(modes.value(model.mode()) + (rig.closed ? u" closed"_s : u" open"_s), "after");
        if (title == u"Modifier les liens"_s)
            QCOMPARE(rig.rig.workspace.opened().last().url, LinkStore::standard().url());
        // The icons are not tidied in this setup, and the action must say so in a glance, since
        // the panel is already closed.
        if (title == u"Ranger les icônes du Bureau"_s)
            QCOMPARE(rig.rig.assistant->notices().glance()->title, u"Icônes non rangées"_s);
    }

    void captures()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        QList<bool> asked;
        // The model hands captures over to this callback. Both rows go through it and differ only
        // by the flag: false for the capture alone, true for the one that goes on to ask.
        model.capture = [&asked](bool ask) { asked.append(ask); };
        row(model.search().actions(), u"Capturer une zone"_s)->run();
        row(model.search().actions(), u"Capturer et demander"_s)->run();
        QCOMPARE(asked, (QList<bool> { false, true }));
    }

    void aClipboardNoteFromAnEmptyClipboard()
    {
        LauncherRig rig;
        const QString folder = rig.rig.env.path(u"notes"_s);
        rig.rig.defaults.set(u"notes.folder"_s, folder);
        LauncherModel& model = made(rig);
        // The clipboard was left empty, yet the action must still write a note, under the default
        // title "Note".
        row(model.search().actions(), u"Note .md du presse-papiers"_s)->run();
        QCOMPARE(rig.closed, 1);
        const QStringList files = QDir(folder).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // Only the end of the name is compared; what comes before " Note.md" is left open.
        QVERIFY(files[0].endsWith(u" Note.md"_s));
        // The expected text comes from MarkdownNote itself, so this checks which title and body
        // were passed on, not how a note is laid out.
        QCOMPARE(QString::fromUtf8(rig.rig.env.readFile(folder + u'/' + files[0])),
            MarkdownNote::content(u"Note"_s, QString()));
    }

    void searchShowsActions_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles");
        // Neither title contains "2fa": both rows are found by their other search words.
        QTest::newRow("2fa: the two code imports")
            << u"2fa"_s
            << QStringList { u"Scanner le QR à l’écran"_s,
                   u"Ajouter un code depuis le presse-papiers"_s };
        // The title is French and the query English, so here too the match comes from the search
        // words.
        QTest::newRow("by a search word")
            << u"bookmarks"_s << QStringList { u"Rechercher dans les favoris"_s };
        // Both words must match: "fenetre" finds the subtitle's "fenêtre" despite the missing
        // accent, and "gauche" then narrows the placements to these five.
        QTest::newRow("window placements by their words")
            << u"fenetre gauche"_s
            << QStringList { u"Moitié gauche"_s, u"Quart haut-gauche"_s, u"Quart bas-gauche"_s,
                   u"Tiers gauche"_s, u"Deux tiers gauche"_s };
    }
    void searchShowsActions()
    {
        QFETCH(QString, query);
        LauncherRig rig;
        LauncherModel& model = made(rig);
        model.setQuery(query);
        QStringList titles;
        // Other kinds of rows may match the same query, so the actions are picked out before
        // comparing.
        for (const LauncherItem& item : model.search().items())
            if (item.kind == LauncherItem::Kind::action)
                titles.append(item.title);
        QTEST(titles, "titles");
    }

    void windowRows()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        const QList<LauncherItem> rows = model.search().windowActions();
        const QList<WindowAction> placements = allWindowActions();
        QCOMPARE(rows.size(), placements.size());
        // Rows and placements are compared position by position, so their order has to stay the
        // same.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].title, title(placements[i]));
            QVERIFY(rows[i].subtitle.startsWith(u"fenêtre window · Ctrl+Alt+"_s));
            QCOMPARE(rows[i].symbol, std::optional(u"macwindow"_s));
        }
        QCOMPARE(rows[0].subtitle, u"fenêtre window · Ctrl+Alt+←"_s);

        // The window of the application that was in front goes to the left half.
        rig.windows.setWindows({ { 7, u"Rapport"_s, 42 } });
        rig.windows.setWindowFrame(7, QRect(100, 100, 400, 300));
        // The screen is 1000 wide, so its left half is 500, the width checked at the end. The
        // window starts 400 wide, which means that leaving it as it is would fail.
        rig.windows.setScreens({ { QRect(0, 0, 1000, 800), QRect(0, 0, 1000, 780) } });
        // The number 42 is shared by window 7 and the application, and ties the one to the other.
        model.previousApp = FrontApplication { u"org.exemple.Editeur"_s, u"Éditeur"_s, 42 };
        rows[0].run();
        QCOMPARE(rig.closed, 1);
        // The panel has closed by the time run() returns, but the window may be placed later,
        // hence the wait.
        QTRY_VERIFY(!rig.windows.placed().isEmpty());
        QCOMPARE(rig.windows.placed().first().first, quint32(7));
        QCOMPARE(rig.windows.placed().first().second.width(), 500);
    }

    void codes()
    {
        LauncherRig rig;
        saveAccount(rig, u"Vun"_s, u"hub"_s);
        saveAccount(rig, u"GitHub"_s, u"moi"_s);
        saveAccount(rig, u"Google"_s, u"moi@gmail.com"_s);
        LauncherModel& model = made(rig);
        // The window's title names GitHub, which is also the issuer of one of the accounts; that
        // is what the lookup of the current site has to go by.
        rig.windows.setWindows({ { 7, u"GitHub · Connexion — Mozilla Firefox"_s, 42 } });
        model.previousApp = FrontApplication { u"firefox"_s, u"Firefox"_s, 42 };

        // The expected order is also the alphabetical one, so it is the subtitle "pour ce site"
        // that proves GitHub was recognised.
        model.setQuery(u"codes"_s);
        QCOMPARE(rig.titles(),
            (QStringList { u"GitHub · moi"_s, u"Google · moi@gmail.com"_s, u"Vun · hub"_s,
                u"Scanner le QR à l’écran"_s, u"Ajouter un code depuis le presse-papiers"_s }));
        QCOMPARE(model.search().items()[0].subtitle, u"pour ce site · ↵ copie le code"_s);
        QCOMPARE(model.search().items()[1].subtitle, u"↵ copie le code"_s);
        QCOMPARE(model.search().items()[0].symbol, std::optional(u"key.viewfinder"_s));
        QVERIFY(model.search().items()[0].kind == LauncherItem::Kind::code);
        QVERIFY(model.frontSite && model.frontSite->contains(u"GitHub"_s, Qt::CaseInsensitive));

        // The site found stays for this opening, whatever comes to the front.
        rig.windows.setWindows({ { 8, u"Google — Mozilla Firefox"_s, 42 } });
        // Had the new title been read, Google would now come first.
        model.setQuery(u"code"_s);
        QCOMPARE(rig.titles().first(), u"GitHub · moi"_s);

        // Words after "code": only the matching accounts, none "for this site".
        model.setQuery(u"code google"_s);
        QCOMPARE(rig.titles(),
            (QStringList { u"Google · moi@gmail.com"_s, u"Scanner le QR à l’écran"_s,
                u"Ajouter un code depuis le presse-papiers"_s }));
        // Google's window is in front by now, but the subtitle must still not call this account
        // the one for the site.
        QCOMPARE(model.search().items()[0].subtitle, u"↵ copie le code"_s);

        // Copying closes the panel first, then tells the code is there.
        model.search().items()[0].run();
        QCOMPARE(rig.closed, 1);
        // The glance comes after the panel has closed, so it has to be awaited before its title
        // can be read.
        QTRY_VERIFY(rig.rig.assistant->notices().glance());
        QCOMPARE(rig.rig.assistant->notices().glance()->title,
            u"Code de Google · moi@gmail.com copié"_s);
        QCOMPARE(rig.rig.assistant->notices().glance()->body,
            u"Colle-le. Il s’efface du presse-papiers dans 30 s."_s);
        // A missing text counts as an empty one here, so the size of 6 proves both that something
        // was copied and that it has the length of a code.
        QCOMPARE(rig.codeBackends.pasteboard.text().value_or(QString()).size(), 6);
    }

    void codesWithoutAFrontApplication()
    {
        LauncherRig rig;
        saveAccount(rig, u"GitHub"_s, u"moi"_s);
        saveAccount(rig, u"Atlas"_s, u"moi"_s);
        LauncherModel& model = made(rig);
        model.setQuery(u"code"_s);
        // An empty site is not the same as none: it means the lookup was done and found nothing,
        // so it isn't repeated during this opening. The reset below goes back to no value at all.
        QCOMPARE(model.frontSite, std::optional(QString()));
        // Atlas was saved last but comes first, since without a site the accounts are sorted.
        // mid(0, 2) leaves out the import rows that follow them.
        QCOMPARE(rig.titles().mid(0, 2), (QStringList { u"Atlas · moi"_s, u"GitHub · moi"_s }));
        QCOMPARE(model.search().items()[0].subtitle, u"↵ copie le code"_s);
        // A reset forgets the site.
        model.reset(LauncherModel::Mode::search);
        QCOMPARE(model.frontSite, std::nullopt);
    }

    void codeImports()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        // A reference to the rig's own backends, so what is set on it here is what the model's
        // actions work with.
        LauncherCodes& codes = rig.codeBackends;

        // From the clipboard: the outcome in a glance, the account stored.
        codes.pasteboard.setText(u"otpauth://totp/GitHub:moi?secret=JBFHX9CSUMMI2IFV"_s);
        row(model.search().codeActions(), u"Ajouter un code depuis le presse-papiers"_s)->run();
        QCOMPARE(rig.closed, 1);
        QCOMPARE(rig.rig.assistant->notices().glance()->title, u"Codes"_s);
        QVERIFY(!rig.rig.assistant->notices().glance()->body.isEmpty());
        // Read through a new keychain over the same secrets, which shows that the account was
        // stored and not just kept in memory.
        QCOMPARE(OTPKeychain(codes.secrets).entries().size(), 1);

        // From the screens: the panel closes first, the outcome follows the scan.
        codes.grabber.setDisplays({ QImage(8, 8, QImage::Format_RGB32) });
        // The image offered is 8 by 8, smaller than the smallest QR code at 21 modules a side, so
        // nothing can be found and the glance has to report that outcome. The count is noted first
        // because just an increase is checked.
        const int grabs = codes.grabber.grabs();
        // The first import left a glance with the same title, "Codes". If it stayed up, the wait
        // below would succeed before the scan had said anything.
        rig.rig.assistant->notices().dismissGlance(false);
        QVERIFY(!rig.rig.assistant->notices().glance());
        row(model.search().codeActions(), u"Scanner le QR à l’écran"_s)->run();
        // The count runs on through the test: one closing for each import.
        QCOMPARE(rig.closed, 2);
        QTRY_VERIFY(rig.rig.assistant->notices().glance());
        QCOMPARE(rig.rig.assistant->notices().glance()->title, u"Codes"_s);
        QVERIFY(codes.grabber.grabs() > grabs);
    }
};

TAVIO_TEST(LauncherActionsTest)
#include "LauncherActionsTest.moc"
