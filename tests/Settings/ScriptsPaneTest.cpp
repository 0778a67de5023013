/*
 * Exercises the scripts pane over a temporary home: the folders it lists, the scripts found in
 * them, the switch for asking before a run, and the log of earlier runs. A Pane carries the
 * environment, the settings and a scripted folder chooser. Tests usually prepare files and
 * settings first and then call make(), since the pane reads them as it is built; later changes
 * come in through clicks. The settings outlive a pane, so a second make() shows what was really
 * stored. Several checks also ask ScriptCommand and ScriptRunner, which must read the stored
 * settings the same way.
 */
#include "SettingsRig.h"

#include "Base/Defaults.h"
#include "Base/TavioHome.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/ScriptsPane.h"
#include "Tavio/Settings/SettingsView.h"
#include "Tavio/Tools/ScriptRunner.h"
#include "Tools/ScriptCommand.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"
#include "support/WidgetLookup.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The macro must expand to a string literal, as QStringLiteral accepts nothing else. The folder
// holds "scripts" and script-runs.json.
const QString fixtures = QStringLiteral(SCRIPTS_FIXTURES);

// A missing label gives "<absent>" and an empty one gives "", so a failed comparison tells the two
// apart instead of crashing.
QString text(QWidget* root, const QString& name)
{
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : u"<absent>"_s;
}

// A pane over a temporary home whose first default folder holds the fixture scripts, with a
// folder chooser that answers what the test puts in chosen.
struct Pane {
    // Declared first because the settings file's path comes from it, and destroyed last, after the
    // pane and the settings that use it.
    TempEnv env;
    Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
    // Empty stands for a cancelled chooser, which is also the state a new Pane starts in.
    std::optional<QString> chosen;
    // The folder each chooser was asked to open at, one entry per call, so its size also counts
    // the calls.
    QStringList starts;
    std::unique_ptr<ScriptsPane> pane;

    // Drops the "~" and keeps the slash: with the home "/h", "~/x" becomes "/h" + "/x". Anything
    // else, a bare "~" included, comes back unchanged.
    QString expanded(const QString& folder) const
    {
        return folder.startsWith(u"~/") ? env.home() + folder.mid(1) : folder;
    }
    // The first default folder, filled with the fixture scripts; the others stay missing.
    QString fillDefault() const
    {
        const QString folder = expanded(ScriptCommand::defaultFolders().first());
        // QVERIFY contains a plain return, which does not compile in a function that returns a
        // value, so it is wrapped in a lambda. A failure is still recorded, but it leaves just the
        // lambda.
        [&] { QVERIFY(QDir().mkpath(folder)); }();
        // QFile::copy() refuses to overwrite, so this can be called once per Pane.
        for (const QString& name : QDir(fixtures + u"/scripts"_s).entryList(QDir::Files))
            [&] { QVERIFY(QFile::copy(fixtures + u"/scripts/"_s + name, folder + u'/' + name)); }();
        return folder;
    }
    void writeLog() const
    {
        // Puts the fixture log where the application keeps its own. A fixture that cannot be
        // opened yields an empty file. A pane that already exists shows the log after "refresh".
        QVERIFY(env.writeFile(TavioHome::file(u"script-runs.json"_s), [] {
            QFile file(fixtures + u"/script-runs.json"_s);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }()));
    }
    ScriptsPane& make()
    {
        SettingsContext context;
        // Replaces the system dialog. It captures this, so a Pane has to stay where it was built
        // for as long as its ScriptsPane lives.
        context.pickFolder = [this](QWidget*, const QString& start) {
            starts.append(start);
            return chosen;
        };
        // A second call replaces the pane but keeps the same settings, which is how tests check
        // what was stored.
        pane = std::make_unique<ScriptsPane>(defaults, context);
        // The settings window's dark ground, for the pictures.
        QPalette dark = pane->palette();
        dark.setColor(QPalette::Window, Palette::panel);
        dark.setColor(QPalette::WindowText, Palette::text);
        dark.setColor(QPalette::Button, QColor(58, 52, 46));
        dark.setColor(QPalette::ButtonText, Palette::text);
        pane->setPalette(dark);
        pane->setAutoFillBackground(true);
        pane->resize(640, 900);
        // Shown, so that clicks land on laid-out controls.
        pane->show();
        // Wrapped for the same reason as in fillDefault(): this function returns a reference.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(pane.get())); }();
        return *pane;
    }
    QStringList shownFolders() const
    {
        QStringList texts;
        for (QWidget* row : pane->findChildren<QWidget*>(u"folderRow"_s))
            texts.append(text(row, u"folder"_s));
        return texts;
    }
    // Looked up on every call, because a change of folders can replace the rows. An index out of
    // range gives null.
    QWidget* folderRow(int index) const
    {
        return pane->findChildren<QWidget*>(u"folderRow"_s).value(index);
    }
    // "scripts.folders" as stored; one "<absent>" entry without it.
    QStringList storedFolders() const
    {
        // Keeps a setting that was not stored apart from a stored empty list, which gives an empty
        // result.
        const auto stored = defaults.list(u"scripts.folders"_s);
        if (!stored)
            return { u"<absent>"_s };
        QStringList texts;
        for (const QVariant& item : *stored)
            texts.append(item.toString());
        return texts;
    }
    QString header(const QString& section) const
    {
        QWidget* found = pane->findChild<QWidget*>(section);
        return found ? text(found, u"sectionHeader"_s) : u"<absent>"_s;
    }
    // Searches the whole pane unless given a widget to stay inside, which is needed where a name
    // repeats, as "remove" does in each folder row. A missing button fails the test but leaves
    // just this function, so the caller's next line still runs.
    void click(const QString& name, QWidget* inside = nullptr) const
    {
        auto* button = (inside ? inside : pane.get())->findChild<QAbstractButton*>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void grab(const QString& name) const
    {
        const QString shots = env.path(u"grabs"_s);
        QVERIFY(QDir().mkpath(shots));
        // The scroll views show or hide their bars on a queued call.
        QCoreApplication::processEvents();
        const QImage image = pane->grab().toImage();
        QVERIFY(!image.isNull());
        // Not blank: the rows' texts leave more than the ground's colour.
        QSet<QRgb> colours;
        // Every fourth pixel each way is enough: 640 by 900 gives 160 × 225 = 36,000 samples at
        // one pixel per unit. A set keeps each colour once, so its size is the number of different
        // colours.
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        QVERIFY(colours.size() > 4);
        QVERIFY(image.save(shots + u'/' + name + u".png"_s));
    }
};

} // namespace

class ScriptsPaneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultFolders()
    {
        Pane p;
        // The scripts must be in place before the pane is built and scans the folders.
        p.fillDefault();
        p.make();
        const QStringList defaults = ScriptCommand::defaultFolders();
        // With a single default folder the loop below would have no missing folder to check.
        QVERIFY(defaults.size() >= 2);
        QCOMPARE(p.shownFolders(), defaults);
        // The first is there; the others are marked, and stay listed.
        QVERIFY(!shows(p.folderRow(0), u"missing"_s));
        for (int i = 1; i < defaults.size(); ++i) {
            QVERIFY(shows(p.folderRow(i), u"missing"_s));
            QCOMPARE(text(p.folderRow(i), u"missing"_s), u"introuvable"_s);
            QCOMPARE(p.folderRow(i)
                         ->findChild<QLabel*>(u"missing"_s)
                         ->palette()
                         .color(QPalette::WindowText),
                Palette::amber);
        }
        // The button shows an icon, so its accessible name has to say which folder it removes.
        QCOMPARE(p.folderRow(0)->findChild<QPushButton*>(u"remove"_s)->accessibleName(),
            u"Retirer "_s + defaults.first());
        QVERIFY(!p.folderRow(0)->findChild<QPushButton*>(u"remove"_s)->icon().isNull());
        QVERIFY(shows(p.pane.get(), u"addFolder"_s));
        // Going back to the defaults is not offered while the list already equals them.
        QVERIFY(!shows(p.pane.get(), u"defaultFolders"_s));
        QCOMPARE(p.header(u"scriptsSection"_s), u"5 scripts trouvés"_s);
        QVERIFY(!shows(p.pane.get(), u"none"_s));
        // A setting that is no list of texts reads as the defaults.
        p.defaults.set(u"scripts.folders"_s, QVariantList { 3, u"~/x"_s });
        // A new pane reads the changed setting. One wrong entry spoils the whole list: the 3 is
        // not skipped to keep "~/x", the defaults are used instead.
        p.make();
        QCOMPARE(p.shownFolders(), defaults);
        QCOMPARE(p.pane->scripts().size(), 5);
        p.grab(u"folders"_s);
    }

    // Removing takes every equal entry; "Par défaut" then stores the defaults explicitly.
    void removeThenDefaults()
    {
        Pane p;
        const QString first = ScriptCommand::defaultFolders().first();
        p.fillDefault();
        // The same folder at both ends with another between them, so that removing one row shows
        // what happens to its twin.
        p.defaults.set(u"scripts.folders"_s, QStringList { first, u"/nulle/part"_s, first });
        p.make();
        QCOMPARE(p.shownFolders(), (QStringList { first, u"/nulle/part"_s, first }));
        QVERIFY(shows(p.pane.get(), u"defaultFolders"_s));
        // A folder listed twice is scanned twice, as the launcher does.
        QCOMPARE(p.header(u"scriptsSection"_s), u"10 scripts trouvés"_s);

        // Clicking row 2 must take row 0 along, as the two texts are equal, and leave the one in
        // the middle.
        p.click(u"remove"_s, p.folderRow(2));
        QCOMPARE(p.shownFolders(), QStringList { u"/nulle/part"_s });
        QCOMPARE(p.storedFolders(), QStringList { u"/nulle/part"_s });
        QCOMPARE(p.header(u"scriptsSection"_s), u"0 scripts trouvés"_s);
        QVERIFY(shows(p.pane.get(), u"none"_s));
        QCOMPARE(text(p.pane.get(), u"none"_s),
            u"Aucun script avec un en-tête « @raycast.title » dans ces dossiers."_s);
        // Script rows are named by full path, so the "~" has to be expanded before the lookup.
        QVERIFY(!p.pane->findChild<QWidget*>(u"script:"_s + p.expanded(first) + u"/nu.sh"_s));
        p.grab(u"none"_s);

        p.click(u"defaultFolders"_s);
        // The defaults are written out as a list; the setting is not simply removed, or this would
        // read "<absent>".
        QCOMPARE(p.storedFolders(), ScriptCommand::defaultFolders());
        QCOMPARE(p.shownFolders(), ScriptCommand::defaultFolders());
        // The button follows the content of the list and not whether a setting exists: the
        // defaults are stored now, and it hides all the same.
        QVERIFY(!shows(p.pane.get(), u"defaultFolders"_s));
        QCOMPARE(p.header(u"scriptsSection"_s), u"5 scripts trouvés"_s);
        // The launcher reads the same setting.
        QCOMPARE(ScriptCommand::folders(p.defaults), ScriptCommand::defaultFolders());
    }

    // Only a leading home folder, followed by "/" or the end, becomes "~".
    void addFolder_data()
    {
        QTest::addColumn<QString>("picked"); // <home> stands for the home folder
        QTest::addColumn<QString>("stored");
        QTest::newRow("inside home") << u"<home>/Projets/outils"_s << u"~/Projets/outils"_s;
        QTest::newRow("home itself") << u"<home>"_s << u"~"_s;
        // With the home "/t/al", the folder "/t/alice/outils" begins with the same letters but
        // lies outside it. Matching letters alone would store "~ice/outils".
        QTest::newRow("a longer name") << u"<home>ice/outils"_s << u"<home>ice/outils"_s;
        // Just the leading home is shortened: "/t/al/copie/t/al" becomes "~/copie/t/al".
        QTest::newRow("a later occurrence") << u"<home>/copie<home>"_s << u"~/copie<home>"_s;
        QTest::newRow("outside home") << u"/srv<home>"_s << u"/srv<home>"_s;
        // The closing slash is dropped, so a folder is stored in the same form however the chooser
        // spells it.
        QTest::newRow("a trailing slash") << u"<home>/outils/"_s << u"~/outils"_s;
    }
    void addFolder()
    {
        QFETCH(QString, picked);
        QFETCH(QString, stored);
        Pane p;
        // A home such as "/…/al", beside which "/…/alice" lies.
        const QString home = p.env.path(u"al"_s);
        QVERIFY(QDir().mkpath(home));
        // Has to happen before make(), so the pane works with this home. The settings file's path
        // was fixed when p was built and does not move.
        p.env.setVariable("HOME", home.toUtf8());
        // Takes its argument by value because replace() edits in place, so the row's own text
        // stays as fetched.
        const auto fill = [&](QString path) { return path.replace(u"<home>"_s, home); };
        p.chosen = fill(picked);
        p.make();
        p.click(u"addFolder"_s);
        QCOMPARE(p.starts, QStringList { home });
        const QString expected = fill(stored);
        QCOMPARE(p.shownFolders().last(), expected);
        // Adding to unsaved defaults stores the complete list, defaults included. Storing the new
        // folder alone would drop the others.
        QCOMPARE(p.storedFolders(), QStringList(ScriptCommand::defaultFolders()) << expected);
        QVERIFY(shows(p.pane.get(), u"defaultFolders"_s));
    }

    void addTwiceAndCancel()
    {
        Pane p;
        const QString folder = p.env.home() + u"/Outils"_s;
        // Creates the folder along with the script; this one header line is enough for it to count
        // as a script.
        QVERIFY(p.env.writeFile(folder + u"/hop.sh"_s, "# @raycast.title Hop\n"));
        p.make();
        // Cancelling changes nothing, and stores nothing.
        p.click(u"addFolder"_s);
        QCOMPARE(p.shownFolders(), ScriptCommand::defaultFolders());
        // Checks the setting itself, because writing out the defaults on a cancel would look the
        // same on screen.
        QVERIFY(!p.defaults.contains(u"scripts.folders"_s));

        p.chosen = folder;
        p.click(u"addFolder"_s);
        p.click(u"addFolder"_s);
        QCOMPARE(p.storedFolders(),
            QStringList(ScriptCommand::defaultFolders()) << u"~/Outils"_s << u"~/Outils"_s);
        QCOMPARE(p.shownFolders().size(), ScriptCommand::defaultFolders().size() + 2);
        // The last row is the second copy of a folder that exists, so it must not be marked.
        QVERIFY(!shows(p.folderRow(p.shownFolders().size() - 1), u"missing"_s));
        // Both entries are scanned, as the launcher would.
        QCOMPARE(p.header(u"scriptsSection"_s), u"2 scripts trouvés"_s);
    }

    // In scan order: without a package first, then by package and title.
    void scriptRows_data()
    {
        // The index is the place in the pane's scripts(), while the other columns are read from
        // the row found by path.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("subtitle");
        // The subtitle joins package, file and mode with " · ". Without a package that part goes,
        // separator included, as here and in the next row.
        QTest::newRow("three letters")
            << 0 << u"mot.sh"_s << u"Mot"_s << u"›"_s << u"mot.sh · fullOutput"_s;
        QTest::newRow("no icon") << 1 << u"nu.sh"_s << u"Nu"_s << u"›"_s << u"nu.sh · inline"_s;
        QTest::newRow("two emoji")
            << 2 << u"fusee.sh"_s << u"Fusée"_s << u"🚀✨"_s << u"Outils · fusee.sh · compact"_s;
        // A thumb and a skin tone, each two UTF-16 units, make one visible sign. Counting units
        // would measure 4 here and 3 for the rocket with sparkles, so length is no guide to how
        // many signs are seen.
        QTest::newRow("one emoji of four units")
            << 3 << u"pouce.sh"_s << u"Pouce"_s << u"👍🏽"_s << u"Outils · pouce.sh · silent"_s;
        QTest::newRow("risky name") << 4 << u"deploy-site.sh"_s << u"Mettre en ligne"_s << u"›"_s
                                    << u"Site · deploy-site.sh · silent"_s;
    }
    void scriptRows()
    {
        QFETCH(int, index);
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QFETCH(QString, subtitle);
        Pane p;
        const QString folder = p.fillDefault();
        p.make();
        QCOMPARE(p.pane->scripts().value(index).fileName(), file);
        QWidget* row = p.pane->findChild<QWidget*>(u"script:"_s + folder + u'/' + file);
        QVERIFY(row);
        QCOMPARE(text(row, u"title"_s), title);
        QCOMPARE(text(row, u"icon"_s), icon);
        // The width is the same for every icon, one sign or two, so the titles line up.
        QCOMPARE(row->findChild<QLabel*>(u"icon"_s)->width(), 22);
        QCOMPARE(text(row, u"subtitle"_s), subtitle);
        QCOMPARE(row->findChild<QCheckBox*>(u"ask"_s)->text(), u"Demander avant"_s);
    }

    // The switch shows the stored choice, else the runner's guess, and stores through it.
    void askBefore()
    {
        Pane p;
        const QString folder = p.fillDefault();
        // Choices are keyed by the script's full path, with the folder expanded.
        p.defaults.set(u"scripts.confirm"_s, QVariantMap { { folder + u"/mot.sh"_s, true } });
        p.make();
        // Fetches the switch anew on each call, since a rescan or a new pane replaces the rows.
        // Gives null when the script has no row.
        const auto box = [&](const QString& file) {
            QWidget* row = p.pane->findChild<QWidget*>(u"script:"_s + folder + u'/' + file);
            return row ? row->findChild<QCheckBox*>(u"ask"_s) : nullptr;
        };
        QVERIFY(box(u"mot.sh"_s)->isChecked()); // stored
        QVERIFY(box(u"deploy-site.sh"_s)->isChecked()); // guessed from the name
        QVERIFY(!box(u"nu.sh"_s)->isChecked());
        QVERIFY(
            box(u"nu.sh"_s)->toolTip().startsWith(u"« Ça déploie en production : lancer ? »"_s));

        QTest::mouseClick(box(u"deploy-site.sh"_s), Qt::LeftButton);
        QTest::mouseClick(box(u"nu.sh"_s), Qt::LeftButton);
        // Positions 4 and 1 follow from the scan order checked in scriptRows().
        const ScriptCommand deploy = p.pane->scripts().value(4);
        const ScriptCommand nu = p.pane->scripts().value(1);
        QVERIFY(!ScriptRunner::asks(deploy, p.defaults));
        QVERIFY(ScriptRunner::asks(nu, p.defaults));
        // Switching off stores an explicit false. Removing the entry instead would let the guess
        // from the name switch it on again.
        QCOMPARE(p.defaults.dictionary(u"scripts.confirm"_s)->value(deploy.path), QVariant(false));

        // A rescan keeps the switches as changed.
        p.chosen = u"/nulle/part"_s;
        // Adding a folder, even one that does not exist, makes the pane scan again and gives the
        // switches a chance to lose their state.
        p.click(u"addFolder"_s);
        QVERIFY(!box(u"deploy-site.sh"_s)->isChecked());
        QVERIFY(box(u"nu.sh"_s)->isChecked());
        // So does a new pane, from the setting.
        p.make();
        QVERIFY(!box(u"deploy-site.sh"_s)->isChecked());
        QVERIFY(box(u"nu.sh"_s)->isChecked());
        QVERIFY(box(u"mot.sh"_s)->isChecked());
    }

    void runs()
    {
        Pane p;
        p.writeLog();
        p.make();
        QCOMPARE(p.header(u"runsSection"_s), u"Derniers lancements"_s);
        QVERIFY(!shows(p.pane.get(), u"noRuns"_s));
        struct Expected {
            QString id, mark, exit, ended;
            QColor colour;
            QString tail;
        };
        // Expected in the order shown: a success, a failure and a stopped run. The success alone
        // has its mark in amber, and the stopped run left no output.
        const QList<Expected> expected {
            { u"6F1C2B0E-4E2A-4C55-9D0B-1A2B3C4D5E01"_s, u"✓"_s, u"code 0"_s, u"2 juin 12:05"_s,
                Palette::amber, u"compte à rebours\ndécollage"_s },
            { u"6F1C2B0E-4E2A-4C55-9D0B-1A2B3C4D5E02"_s, u"✗"_s, u"code 2"_s, u"1 juin 18:30"_s,
                Palette::quiet, u"envoi…\nerreur : pas de jeton"_s },
            { u"6F1C2B0E-4E2A-4C55-9D0B-1A2B3C4D5E03"_s, u"■"_s, u"arrêté"_s, u"15 janv. 09:45"_s,
                Palette::quiet, QString() },
        };
        // Matches the start of the name, so it finds one widget per run and none of the labels
        // within.
        const QList<QWidget*> groups = p.pane->findChildren<QWidget*>(
            QRegularExpression(u"^run:"_s), Qt::FindChildrenRecursively);
        QCOMPARE(groups.size(), 3);
        for (int i = 0; i < expected.size(); ++i) {
            const Expected& e = expected[i];
            QWidget* group = groups[i];
            QCOMPARE(group->objectName(), u"run:"_s + e.id);
            QCOMPARE(text(group, u"mark"_s), e.mark);
            QLabel* mark = group->findChild<QLabel*>(u"mark"_s);
            // Asks the label for its own foreground role, as the colour counts where the label
            // takes it from.
            QCOMPARE(mark->palette().color(mark->foregroundRole()), e.colour);
            QCOMPARE(text(group, u"exit"_s), e.exit);
            QCOMPARE(text(group, u"ended"_s), e.ended);
            QCOMPARE(text(group, u"tail"_s), e.tail);
            // Closed at first; its line opens it.
            QVERIFY(!shows(group, u"tailScroll"_s));
            p.click(u"header"_s, group);
            // Holds for the third run too: a run without output opens just like the others.
            QVERIFY(shows(group, u"tailScroll"_s));
            QCOMPARE(text(group, u"arrow"_s), u"▾"_s);
        }
        QCOMPARE(text(groups[2], u"title"_s), u"Longue tâche"_s);
        const QFont tail = groups[0]->findChild<QLabel*>(u"tail"_s)->font();
        // QFontInfo describes the font really in use, so this also fails when a requested
        // fixed-width font was replaced by a proportional one.
        QVERIFY(QFontInfo(tail).fixedPitch());
        QCOMPARE(tail.pixelSize(), 11);
        // Caps the height at 220, so that long output scrolls instead of pushing the other runs
        // away.
        QVERIFY(groups[0]->findChild<QWidget*>(u"tailScroll"_s)->maximumHeight() == 220);
        p.grab(u"runs"_s);
        // A second click on the same line closes the run again.
        p.click(u"header"_s, groups[0]);
        QVERIFY(!shows(groups[0], u"tailScroll"_s));
    }

    void refreshAndClear()
    {
        Pane p;
        // Built before any log exists, so the empty state comes first and the log appears under a
        // pane that is already shown.
        p.make();
        QVERIFY(shows(p.pane.get(), u"noRuns"_s));
        QCOMPARE(text(p.pane.get(), u"noRuns"_s), u"Aucun lancement pour l'instant."_s);
        // With nothing to clear the button is not offered; it comes and goes with the runs.
        QVERIFY(!shows(p.pane.get(), u"clear"_s));

        // A run that ends while the pane shows is listed after "Actualiser".
        p.writeLog();
        // The pane does not notice the new file by itself, which is why the next click is needed.
        QVERIFY(!shows(p.pane.get(), u"run:6F1C2B0E-4E2A-4C55-9D0B-1A2B3C4D5E01"_s));
        p.click(u"refresh"_s);
        QCOMPARE(p.pane->runs().size(), 3);
        QVERIFY(shows(p.pane.get(), u"run:6F1C2B0E-4E2A-4C55-9D0B-1A2B3C4D5E01"_s));
        QVERIFY(!shows(p.pane.get(), u"noRuns"_s));
        QVERIFY(shows(p.pane.get(), u"clear"_s));

        p.click(u"clear"_s);
        // Clearing removes the file, rather than leaving an empty list in it.
        QVERIFY(!QFile::exists(TavioHome::file(u"script-runs.json"_s)));
        QVERIFY(p.pane->runs().isEmpty());
        QVERIFY(shows(p.pane.get(), u"noRuns"_s));
        QVERIFY(!shows(p.pane.get(), u"clear"_s));
        QVERIFY(p.pane->findChildren<QWidget*>(QRegularExpression(u"^run:"_s)).isEmpty());

        // An unreadable log reads as no runs.
        QVERIFY(p.env.writeFile(TavioHome::file(u"script-runs.json"_s), "{ pas une liste"));
        // Content that is not valid JSON must end in the same empty state as a missing log.
        p.click(u"refresh"_s);
        QVERIFY(shows(p.pane.get(), u"noRuns"_s));
    }

    // The settings window builds this pane for the scripts section.
    void inTheWindow()
    {
        SettingsRig rig;
        auto model = rig.model(SettingsSection::scripts);
        SettingsView view(*model, rig.context());
        // The test takes ownership of the returned pane. Declared after the view, it is destroyed
        // before the view, the model and the rig.
        std::unique_ptr<QWidget> pane(view.pane(SettingsSection::scripts));
        // The cast gives null for any other kind of widget, and the failure then ends the test
        // before the pointer is used.
        QVERIFY(qobject_cast<ScriptsPane*>(pane.get()));
        QCOMPARE(
            qobject_cast<ScriptsPane*>(pane.get())->folders(), ScriptCommand::defaultFolders());
    }
};

TAVIO_TEST(ScriptsPaneTest)
#include "ScriptsPaneTest.moc"
