// The notch's right-click menu over the real assistant: its rows in order, what they call, and
// the files they open.
#include "MenuRig.h"

#include "Tavio/Shell/MenuBarController.h"
#include "Tavio/Shell/NotchMenu.h"
#include "support/TestMain.h"

#include <QFile>
#include <QMenu>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Checks the rows of NotchMenu in the same way as the tray's, with its configuration files placed
// in the rig's temporary home. Tests build the rows, run actions found by title, and read the
// effect from the assistant, the fake windows, the workspace or the disk. Google sign-in changes
// which rows exist, so the menu is built again after such a change.
NotchMenu::Files files(const MenuRig& menu)
{
    const QString folder = menu.rig.env.support() + u"/Tavio/"_s;
    return { folder + u"sources.json"_s, folder + u"themes.json"_s };
}

// Returns a reference into the given list, which must outlive its use. A missing title ends the
// whole run through qFatal, so there is no null to handle. Unlike choose, it does not check that
// the row is enabled.
const MenuRow& row(const QList<MenuRow>& rows, const QString& title)
{
    const MenuRow* found = findRow(rows, title);
    if (!found)
        qFatal("no row %s", qPrintable(title));
    return *found;
}

} // namespace

class NotchMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsInOrder()
    {
        MenuRig menu;
        // The expected list contains the Google entry, which is there just while signed out.
        QVERIFY(!menu.assistant.connections().googleSignedIn());
        const QList<MenuRow> rows = NotchMenu(menu.services(), files(menu)).rows();
        QCOMPARE(titles(rows),
            (QStringList { u"Notification de test"_s, u"Modifier les sources…"_s,
                u"Connecter Google Chat…"_s, u"Aperçu des humeurs"_s, u"Modifier les thèmes…"_s,
                u"Réglages…"_s, u"Assistant de configuration…"_s, u"Rechercher des mises à jour…"_s,
                u"—"_s, u"Quitter"_s }));
        QCOMPARE(titles(rows.first().children),
            (QStringList { u"Point (résumé)"_s, u"Coup d'œil"_s, u"Interruption"_s }));
        QCOMPARE(titles(rows[3].children),
            (QStringList { u"Là"_s, u"Clignement"_s, u"Content"_s, u"Réfléchit"_s, u"Écoute"_s,
                u"Demande au cloud"_s, u"Enregistre"_s, u"Alerte"_s, u"Dort"_s, u"—"_s,
                u"Humeur réelle"_s }));

        // Once signed in to Google, no entry to connect.
        menu.rig.secrets.write(u"tavio"_s, u"google"_s, "1//r", u"Tavio"_s);
        // Writing the secret is not enough: the assistant has to refresh before it reports being
        // signed in.
        menu.assistant.connections().refreshConnections();
        QVERIFY(menu.assistant.connections().googleSignedIn());
        const QList<MenuRow> signedIn = NotchMenu(menu.services(), files(menu)).rows();
        QVERIFY(!findRow(signedIn, u"Connecter Google Chat…"_s));
        // One row fewer, so nothing else came or went with the Google entry.
        QCOMPARE(signedIn.size(), rows.size() - 1);

        // Built into a menu as the tray's rows are.
        QMenu shown;
        // Uses the signed-out rows, still held from above. Each of the ten top-level rows gives
        // one action, separators and submenu parents included.
        MenuBarController::fill(shown, rows);
        QCOMPARE(shown.actions().size(), rows.size());
        QCOMPARE(shown.actions().last()->text(), u"Quitter"_s);
    }

    void rowsCallTheAssistant()
    {
        MenuRig menu;
        const QList<MenuRow> rows = NotchMenu(menu.services(), files(menu)).rows();
        row(rows, u"Alerte"_s).action();
        // The preview takes the place of the real mood until it is cleared, which is what "Humeur
        // réelle" does.
        QVERIFY(menu.assistant.preview() == Mood::alert);
        QVERIFY(menu.assistant.mood() == Mood::alert);
        row(rows, u"Humeur réelle"_s).action();
        QVERIFY(!menu.assistant.preview());
        QVERIFY(menu.assistant.mood() != Mood::alert);

        row(rows, u"Coup d'œil"_s).action();
        QVERIFY(menu.assistant.notices().glance());
        QVERIFY(menu.assistant.notices().glance()->level == Level::glance);
        // Test notices carry an id starting with "test:".
        QVERIFY(menu.assistant.notices().glance()->id.startsWith(u"test:"_s));

        row(rows, u"Quitter"_s).action();
        QCOMPARE(menu.quits, 1);
    }

    void openersBeepUntilTheirWindowsExist()
    {
        MenuRig menu;
        {
            const QList<MenuRow> rows = NotchMenu(menu.services(), files(menu)).rows();
            row(rows, u"Réglages…"_s).action();
            row(rows, u"Assistant de configuration…"_s).action();
            // One beep for each missing window; neither fake has been shown yet.
            QCOMPARE(menu.beeps, 2);
        }
        menu.giveWindows();
        const QList<MenuRow> rows = NotchMenu(menu.services(), files(menu)).rows();
        row(rows, u"Réglages…"_s).action();
        row(rows, u"Assistant de configuration…"_s).action();
        // A single section and a single onboarding call: the attempts that beeped were not kept
        // and replayed once the windows arrived.
        QCOMPARE(menu.settings.shown, QList<SettingsSection> { SettingsSection::general });
        QCOMPARE(menu.onboarding.shown, 1);
        QCOMPARE(menu.beeps, 2);
    }

    void filesAreWrittenThenOpened()
    {
        MenuRig menu;
        const NotchMenu::Files paths = files(menu);
        // The assistant wrote it at its start; gone since.
        QFile::remove(paths.sources);
        // The paths are passed in, so the menu works on the very files the test removes and reads.
        const QList<MenuRow> rows = NotchMenu(menu.services(), paths).rows();
        row(rows, u"Modifier les sources…"_s).action();
        // A missing file gets its defaults first.
        QVERIFY(QFile::exists(paths.sources));
        // The file is loaded back and compared, so it must hold valid defaults and not merely
        // exist.
        QCOMPARE(SourcesConfig::load(paths.sources), SourcesConfig::defaultConfig());
        QCOMPARE(menu.rig.workspace.opened().last().url, QUrl::fromLocalFile(paths.sources));

        // An unreadable one is opened as it is, never written over.
        QVERIFY(menu.rig.env.writeFile(paths.themes, "[{"));
        row(rows, u"Modifier les thèmes…"_s).action();
        QFile themes(paths.themes);
        QVERIFY(themes.open(QIODevice::ReadOnly));
        QCOMPARE(themes.readAll(), QByteArray("[{"));
        QCOMPARE(menu.rig.workspace.opened().last().url, QUrl::fromLocalFile(paths.themes));
        // Both files were handed to the workspace, so no failure beep was due.
        QCOMPARE(menu.beeps, 0);
    }
};

TAVIO_TEST(NotchMenuTest)
#include "NotchMenuTest.moc"
