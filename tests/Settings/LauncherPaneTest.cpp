/*
 * Tests the launcher pane end to end: clipboard history, window keys, the application and folder
 * for notes, and quick links. The Launcher fixture joins real ClipboardHistory, WindowKeys and
 * LinkStore objects to a fake pasteboard, hot keys and windows, in a temporary home. A test first
 * writes files, defaults and refusals, then calls make(), then works the widgets by object name.
 * Results are checked in the widgets and again in the defaults, the files or the fake hot keys, so
 * a pane that merely looks right does not pass.
 */
#include "SettingsRig.h"

#include "Launch/ClipStore.h"
#include "Tavio/Launch/ClipboardHistory.h"
#include "Tavio/Launch/Notes.h"
#include "Tavio/Launch/WindowKeys.h"
#include "Tavio/Settings/LauncherPane.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Settings/SettingsView.h"
#include "Tavio/Support/ElidedLabel.h"
#include "VunLinks/LinkStore.h"
#include "support/FakeHotKeys.h"
#include "support/FakePasteboard.h"
#include "support/FakeWindows.h"
#include "support/TestMain.h"
#include "support/WidgetLookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Refusing cKey with these modifiers is what the pane reports as "Ctrl+Alt+C", so the two
// constants have to change together with that text.
constexpr quint32 ctrlAlt = 0x1000 | 0x800;
constexpr quint32 cKey = 8;

// The launcher pane over a real clipboard recorder and real window keys on fake hot keys, in a
// temporary home. Files and settings are written before make().
struct Launcher {
    // The order of the members matters. They are destroyed from last to first, so the pane goes
    // before the model, the keys and the clipboard it refers to, and those go before the fakes
    // they were built on.
    SettingsRig rig;
    FakePasteboard pasteboard;
    FakeHotKeys hotKeys;
    FakeWindows windows;
    std::unique_ptr<ClipboardHistory> clipboard;
    std::unique_ptr<WindowKeys> keys;
    std::unique_ptr<SettingsModel> model;
    std::unique_ptr<LauncherPane> pane;
    // What the folder chooser answers, and where it was asked to start.
    std::optional<QString> picked;
    QStringList starts;

    Defaults& defaults() { return rig.base.defaults; }
    QString home() const { return QDir::homePath(); }
    QString linksPath() const { return LinkStore::standard().path(); }

    // Has to run before child(), shown(), text(), help(), answerWith() or grab(), since pane is
    // null until then. defaults(), writeLinks() and the fakes can be used earlier, and that is how
    // a test prepares what the pane finds.
    LauncherPane& make()
    {
        clipboard = std::make_unique<ClipboardHistory>(
            pasteboard, rig.base.workspace, defaults(), rig.base.clock, ClipStore::standard());
        // Puts the stored settings into effect before the pane exists; the tests rely on the
        // history recording as soon as make() returns.
        clipboard->apply();
        keys = std::make_unique<WindowKeys>(hotKeys, windows, rig.base.workspace, defaults());
        // The shell holds the keys from launch on.
        keys->apply();
        model = rig.model(SettingsSection::launcher);
        // The context carries plain pointers; the objects stay owned by this struct and must
        // outlive the pane.
        SettingsContext context = rig.context();
        context.clipboard = clipboard.get();
        context.windowKeys = keys.get();
        // Reads picked at the moment of each click, so a test can change the answer between two
        // clicks. While picked is empty the chooser behaves as cancelled.
        context.pickFolder = [this](QWidget*, const QString& start) {
            starts.append(start);
            return picked;
        };
        pane = std::make_unique<LauncherPane>(*model, *clipboard, *keys, context);
        // On the window's ground, as it is shown.
        pane->setAutoFillBackground(true);
        // Without a ground of its own the pane would be grabbed on the default window colour, and
        // the saved picture would not look like the settings window.
        QPalette ground = pane->palette();
        ground.setColor(QPalette::Window, Palette::panel);
        pane->setPalette(ground);
        // Tall enough to lay the sections out below one another, as there is no scroll area around
        // the pane here.
        pane->resize(640, 1500);
        pane->show();
        return *pane;
    }

    // The :: is needed: a plain child would find this member, which hides the free function.
    template<class T> T* child(const QString& name) const { return ::child<T>(pane.get(), name); }
    bool shown(const QString& name) const { return shows(pane.get(), name); }
    QString text(const QString& name) const { return child<QLabel>(name)->text(); }
    // Unlike text(), which takes the name of a label, this takes the name of a row and reads its
    // help label. Both use the widget unchecked, so the name must exist.
    QString help(const QString& row) const { return child<Row>(row)->helpLabel()->text(); }

    // An entry copied that long before now.
    ClipEntry entry(const QString& value, qint64 secondsAgo, bool pinned = false)
    {
        // The age counts back from the rig's clock, the same one the history was given, so the
        // distances stay exact however long the test takes.
        ClipEntry made = ClipEntry::make(QUuid::createUuid(), ClipEntry::Kind::text, value,
            std::nullopt, std::nullopt, rig.base.clock.now().addSecs(-secondsAgo));
        if (pinned)
            made.pinned = true;
        return made;
    }
    QStringList values() const
    {
        // In the order the history holds them, so comparisons with a list check the order as well
        // as the content.
        QStringList all;
        for (const ClipEntry& each : clipboard->entries())
            all.append(each.value);
        return all;
    }

    void writeLinks(const QByteArray& json) { QVERIFY(rig.base.env.writeFile(linksPath(), json)); }
    // Sets all three fields and saves nothing. Every field is overwritten, so an empty argument
    // clears what was there.
    void fill(const QString& name, const QString& address, const QString& app)
    {
        child<QLineEdit>(u"linkName"_s)->setText(name);
        child<QLineEdit>(u"linkAddress"_s)->setText(address);
        child<QLineEdit>(u"linkApp"_s)->setText(app);
    }
    // Clicks the button of the confirmation that has this text.
    void answerWith(const QString& choice)
    {
        // The choice is copied into the callback, which runs at the next confirmation. The
        // question is stored before the click, so asked can be checked afterwards even if no
        // button carries the text.
        pane->setAnswer([choice, this](QMessageBox& box) {
            asked = box.text();
            for (QAbstractButton* each : box.buttons())
                if (each->text() == choice)
                    each->click();
        });
    }
    // The text of the last confirmation answered through answerWith(); empty as long as none was
    // shown.
    QString asked;

    void grab(const QString& name) const
    {
        // Saved in the temporary environment of the rig, so each test has a folder of its own.
        const QString shots = rig.base.env.path(u"grabs"_s);
        QVERIFY(QDir().mkpath(shots));
        const QImage image = pane->grab().toImage();
        QVERIFY(!image.isNull());
        // Something is drawn: the picture is not one flat colour.
        bool varied = false;
        for (int y = 0; y < image.height() && !varied; y += 7)
            for (int x = 0; x < image.width() && !varied; x += 7)
                varied = image.pixel(x, y) != image.pixel(0, 0);
        QVERIFY(varied);
        QVERIFY(image.save(shots + u'/' + name + u".png"_s));
    }
};

// Link 0 has no application and link 1 has one, so both forms of a row are covered. The refusal
// tests compare the file with these exact bytes, so any rewrite shows, even one that changes
// nothing but the spacing.
const QByteArray twoLinks
    = "[\n"
      "  {\"name\": \"Agenda\", \"url\": \"https://calendar.example.org\"},\n"
      "  {\"name\": \"Wiki\", \"url\": \"https://wiki.example.org/{argument}\", "
      "\"app\": \"firefox\"}\n"
      "]\n";

} // namespace

class LauncherPaneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Shortening the period drops the old unpinned entries at once and writes; lengthening it
    // writes nothing.
    void retentionPrunesOnlyWhenShortened()
    {
        Launcher l;
        l.make();
        // Ages of 2 days, 40 days, 1 hour and 6 days. The pinned one is older than any period
        // offered except three months, so its survival can only come from the pin.
        l.clipboard->commit(
            { l.entry(u"hier"_s, 2 * 86400), l.entry(u"épinglé"_s, 40 * 86400, true),
                l.entry(u"récent"_s, 3600), l.entry(u"la semaine"_s, 6 * 86400) },
            {});
        auto* days = l.child<QComboBox>(u"clipboardDays"_s);
        QCOMPARE(
            entries(days), (QStringList { u"1 jour"_s, u"7 jours"_s, u"30 jours"_s, u"3 mois"_s }));
        QCOMPARE(days->currentText(), u"30 jours"_s);

        const QString file = l.clipboard->store().url;
        // Removed on purpose: if the file is there again later, something has written it since.
        QVERIFY(QFile::remove(file));
        QSignalSpy changed(l.clipboard.get(), &ClipboardHistory::changed);
        // From 30 days to 90. No entry can become too old by this, so the setting is stored while
        // the history stays silent and the file stays absent.
        days->setCurrentIndex(3);
        QCOMPARE(l.defaults().integer(u"clipboard.days"_s), std::optional<qint64>(90));
        QCOMPARE(changed.size(), 0);
        QVERIFY(!QFileInfo::exists(file));

        // With one day as the limit, the entries of 2 and 6 days go, the one of 1 hour stays, and
        // the pinned one stays in spite of its 40 days.
        days->setCurrentIndex(0);
        QCOMPARE(l.defaults().integer(u"clipboard.days"_s), std::optional<qint64>(1));
        // One signal for the whole pruning, although two entries were dropped.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(l.values(), (QStringList { u"épinglé"_s, u"récent"_s }));
        QVERIFY(QFileInfo::exists(file));
        // Loaded again from disk, to prove that the file holds the pruned list and not the earlier
        // four entries.
        QCOMPARE(ClipStore::standard().load().size(), 2);

        // A stored period is shown as such.
        Launcher stored;
        // Set before make(), because this part checks what a newly built pane selects.
        stored.defaults().set(u"clipboard.days"_s, 7);
        stored.make();
        QCOMPARE(stored.child<QComboBox>(u"clipboardDays"_s)->currentText(), u"7 jours"_s);
    }

    void switchExcludedAppsAndClear()
    {
        Launcher l;
        l.make();
        // One entry is pinned because clearing, unlike shortening the period, must remove pinned
        // entries too.
        l.clipboard->commit({ l.entry(u"un"_s, 60), l.entry(u"gardé"_s, 120, true) }, {});
        QVERIFY(l.clipboard->isRecording());

        // Off stops recording and keeps what is stored; on starts it again.
        auto* on = l.child<QCheckBox>(u"clipboardOn"_s);
        QVERIFY(on->isChecked());
        on->click();
        QCOMPARE(l.defaults().boolean(u"clipboard.on"_s), std::optional(false));
        QVERIFY(!l.clipboard->isRecording());
        QCOMPARE(l.values().size(), 2);
        on->click();
        QVERIFY(l.clipboard->isRecording());

        // Every keystroke is stored, and the recorder reads it for the next copy.
        auto* excluded = l.child<QLineEdit>(u"clipboardExcluded"_s);
        QCOMPARE(excluded->text(), ClipboardHistory::excludedDefault());
        excluded->clear();
        // Typed key by key instead of set at once, so the field goes through its editing signals
        // as it does for a user.
        QTest::keyClicks(excluded, u"Gimp, Pass"_s);
        QCOMPARE(l.defaults().string(u"clipboard.excluded"_s), std::optional(u"Gimp, Pass"_s));
        // The stored text keeps what was typed, while the recorder splits it at the commas, trims
        // it and lowers the case: "Gimp, Pass" becomes gimp and pass.
        QCOMPARE(l.clipboard->excluded(), (QStringList { u"gimp"_s, u"pass"_s }));

        // Cancelled: nothing goes.
        l.answerWith(u"Annuler"_s);
        l.child<QPushButton>(u"clearClipboard"_s)->click();
        QCOMPARE(l.asked, u"Effacer tout l'historique du presse-papiers ?"_s);
        QCOMPARE(l.values().size(), 2);
        // A cancelled clearing must not announce anything either.
        QVERIFY(!l.model->message());

        l.answerWith(u"Tout effacer"_s);
        l.child<QPushButton>(u"clearClipboard"_s)->click();
        QVERIFY(l.values().isEmpty());
        // The file itself goes, so no empty list is left on disk.
        QVERIFY(!QFileInfo::exists(l.clipboard->store().url));
        QCOMPARE(l.model->message(), std::optional(u"Historique du presse-papiers effacé."_s));
        // Clearing is not the same as switching off: the next copy must still be recorded.
        QVERIFY(l.clipboard->isRecording());
    }

    // Turning the switch stores "windows.keys" and registers or lets go of the keys; the keys
    // another program holds are named while the switch is on.
    void windowKeysSwitchAndRefusals()
    {
        Launcher l;
        // Refused before make(), as the keys are registered in there and the refusal has to be met
        // at that moment.
        l.hotKeys.refuse(cKey, ctrlAlt);
        l.make();
        auto* on = l.child<QCheckBox>(u"windowKeys"_s);
        QVERIFY(on->isChecked());
        // Nothing is stored, yet the switch is on: an absent value means on, and showing the pane
        // must not write one.
        QVERIFY(!l.defaults().boolean(u"windows.keys"_s).has_value());
        QVERIFY(l.shown(u"failedKeys"_s));
        QCOMPARE(l.text(u"failedKeys"_s), u"Pris par une autre app : Ctrl+Alt+C"_s);
        // There are 16 window keys; one refused leaves 15 registered, so one refusal does not stop
        // the others.
        QCOMPARE(l.hotKeys.keys.size(), size_t(15));
        QCOMPARE(l.help(u"windowKeysRow"_s),
            u"Rangent la fenêtre de l'app au premier plan. Aussi dans le lanceur : tape « fenêtre »."_s);

        on->click();
        QCOMPARE(l.defaults().boolean(u"windows.keys"_s), std::optional(false));
        QVERIFY(l.hotKeys.keys.empty());
        // With the switch off no key is wanted, so the refusal is no longer worth a line even
        // though the other program still holds its key.
        QVERIFY(!l.shown(u"failedKeys"_s));

        // The earlier refusal still stands, so switching on again meets two of them: 16 less 2
        // leaves 14, and both are named, in one line.
        l.hotKeys.refuse(0x7c, 0x1000 | 0x800 | 0x100);
        on->click();
        QCOMPARE(l.defaults().boolean(u"windows.keys"_s), std::optional(true));
        QCOMPARE(l.hotKeys.keys.size(), size_t(14));
        QCOMPARE(
            l.text(u"failedKeys"_s), u"Pris par une autre app : Ctrl+Alt+C, Ctrl+Alt+Super+→"_s);
        QVERIFY(l.shown(u"failedKeys"_s));

        // A stored false starts the switch off.
        Launcher off;
        // The explicit false has to win over the default, and make() must then register nothing at
        // all.
        off.defaults().set(u"windows.keys"_s, false);
        off.make();
        QVERIFY(!off.child<QCheckBox>(u"windowKeys"_s)->isChecked());
        QVERIFY(off.hotKeys.keys.empty());
    }

    void windowKeyLinesAndTrust()
    {
        Launcher l;
        // Set before make(), so the warning has to be right from the start and not only after a
        // refresh.
        l.rig.base.workspace.setCanReadTitles(false);
        l.make();
        QVERIFY(l.shown(u"untrusted"_s));
        QCOMPARE(l.text(u"untrusted"_s),
            u"Il faut l'accès Accessibilité (Confidentialité) pour déplacer les fenêtres."_s);
        // Read again when the window becomes key.
        l.rig.base.workspace.setCanReadTitles(true);
        // Changing the fake alone tells the pane nothing; the refresh is what makes it read the
        // permission again and hide the line.
        l.model->refreshStatus();
        QVERIFY(!l.shown(u"untrusted"_s));

        // Searched below the "windows" section by the "key:" prefix, so the count covers the
        // shortcut lines and no other widget.
        const QList<QWidget*> lines = l.child<QWidget>(u"windows"_s)
                                          ->findChildren<QWidget*>(QRegularExpression(u"^key:"_s));
        QCOMPARE(lines.size(), 16);
        // Gives the texts of one line in the order of its labels, the title and then the shortcut,
        // so a swapped or extra label fails as well.
        const auto shownLine = [&](WindowAction placement) {
            QStringList parts;
            for (QLabel* label :
                l.child<QWidget>(u"key:"_s + toString(placement))->findChildren<QLabel*>())
                parts.append(label->text());
            return parts;
        };
        QCOMPARE(shownLine(WindowAction::leftHalf),
            (QStringList { title(WindowAction::leftHalf), u"Ctrl+Alt+←"_s }));
        QCOMPARE(shownLine(WindowAction::maximize),
            (QStringList { title(WindowAction::maximize), u"Ctrl+Alt+↩"_s }));
        QCOMPARE(shownLine(WindowAction::nextScreen),
            (QStringList { title(WindowAction::nextScreen), u"Ctrl+Alt+Super+→"_s }));
        // In the order the keys are registered.
        QCOMPARE(lines.first()->objectName(), u"key:leftHalf"_s);
        QCOMPARE(lines.at(4)->objectName(), u"key:maximize"_s);
        QCOMPARE(lines.last()->objectName(), u"key:nextScreen"_s);
        QCOMPARE(l.text(u"bookmarksHelp"_s),
            u"« favoris » dans le lanceur cherche dans Chrome, Chromium, Brave, Edge et Firefox. Ils sont aussi dans la recherche normale."_s);
    }

    void conflictingToolHelp_data()
    {
        QTest::addColumn<QStringList>("running");
        QTest::addColumn<QString>("help");
        // The usual help, expected whenever no known tool is running; an unrelated program in the
        // list must not change it.
        const QString standard
            = u"Rangent la fenêtre de l'app au premier plan. Aussi dans le lanceur : tape « fenêtre »."_s;
        QTest::newRow("none running") << QStringList() << standard;
        QTest::newRow("others only") << QStringList { u"org.gnome.Nautilus"_s } << standard;
        QTest::newRow("one running")
            << QStringList { u"org.gnome.Nautilus"_s, u"org.example.Tiler"_s }
            << u"Tiler est ouvert : mieux vaut garder un seul outil pour ces raccourcis."_s;
        // Two known tools are open and one sentence comes out, about Snap. The name shown is the
        // map's value "Snap Pro", not a part of the identifier.
        QTest::newRow("first running wins")
            << QStringList { u"org.example.Snap"_s, u"org.example.Tiler"_s }
            << u"Snap Pro est ouvert : mieux vaut garder un seul outil pour ces raccourcis."_s;
    }
    void conflictingToolHelp()
    {
        QFETCH(QStringList, running);
        QFETCH(QString, help);
        // The function takes the known tools and the running programs as arguments, so the table
        // needs neither a pane nor a workspace.
        const QMap<QString, QString> tools { { u"org.example.Tiler"_s, u"Tiler"_s },
            { u"org.example.Snap"_s, u"Snap Pro"_s } };
        QCOMPARE(LauncherPane::windowKeysHelp(tools, running), help);
    }

    void notesApplications_data()
    {
        // The first entry of the list is the choice in force when nothing is stored: Odrin if it
        // is installed, otherwise the default application of the computer.
        QTest::addColumn<bool>("odrin");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("current");
        QTest::newRow("without Odrin") << false << QString()
                                       << QStringList { u"App par défaut de l'ordinateur"_s,
                                              u"Éditeur de texte"_s, u"Marktext"_s }
                                       << u"App par défaut de l'ordinateur"_s;
        QTest::newRow("with Odrin")
            << true << QString()
            << QStringList { u"Odrin (par défaut)"_s, u"App par défaut de l'ordinateur"_s,
                   u"Éditeur de texte"_s, u"Marktext"_s }
            << u"Odrin (par défaut)"_s;
        // Beside Odrin, an empty value already means Odrin, so the computer's default needs the
        // explicit value "default".
        QTest::newRow("default chosen")
            << true << u"default"_s
            << QStringList { u"Odrin (par défaut)"_s, u"App par défaut de l'ordinateur"_s,
                   u"Éditeur de texte"_s, u"Marktext"_s }
            << u"App par défaut de l'ordinateur"_s;
        QTest::newRow("an app chosen") << false << u"com.github.marktext"_s
                                       << QStringList { u"App par défaut de l'ordinateur"_s,
                                              u"Éditeur de texte"_s, u"Marktext"_s }
                                       << u"Marktext"_s;
    }
    void notesApplications()
    {
        QFETCH(bool, odrin);
        QFETCH(QString, stored);
        QFETCH(QStringList, labels);
        QFETCH(QString, current);
        Launcher l;
        FakeWorkspace& workspace = l.rig.base.workspace;
        // The order here is the order expected in the list. Odrin is added last further down and
        // must still come out first.
        QStringList ids { u"org.gnome.TextEditor"_s, u"com.github.marktext"_s };
        // Writes a desktop entry and registers it under its identifier; the Name in that file is
        // what has to appear in the list.
        const auto entry = [&](const QString& id, const QByteArray& name) {
            const QString path = l.rig.base.env.path(u"apps/"_s + id + u".desktop"_s);
            QVERIFY(l.rig.base.env.writeFile(
                path, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=x\n"));
            workspace.install(id, path);
        };
        entry(u"org.gnome.TextEditor"_s, "Éditeur de texte");
        entry(u"com.github.marktext"_s, "Marktext");
        if (odrin) {
            entry(Notes::odrinID(), "Odrin");
            ids.append(Notes::odrinID());
        }
        // Both types are given the same applications, and the expected labels hold each one once:
        // an application offered for both must not be listed twice.
        workspace.setApplicationsFor(u"text/markdown"_s, ids);
        workspace.setApplicationsFor(u"text/plain"_s, ids);
        // Skipped for an empty value, so those rows test a setting that was never stored rather
        // than one stored as empty.
        if (!stored.isEmpty())
            l.defaults().set(u"notes.app"_s, stored);
        l.make();
        auto* app = l.child<QComboBox>(u"notesApp"_s);
        QCOMPARE(entries(app), labels);
        QCOMPARE(app->currentText(), current);
        // Odrin may appear as "Odrin (par défaut)" but not a second time under its plain name.
        QVERIFY(!entries(app).contains(u"Odrin"_s));
        // "default" is offered only beside Odrin.
        QCOMPARE(app->findData(u"default"_s) >= 0, odrin);

        // Found by its label because the position moves: 1 without Odrin, 2 with it.
        app->setCurrentIndex(labels.indexOf(u"Éditeur de texte"_s));
        QCOMPARE(l.defaults().string(u"notes.app"_s), std::optional(u"org.gnome.TextEditor"_s));
        app->setCurrentIndex(0);
        // Going back to the first entry stores an empty string, whichever application that entry
        // stands for on this computer.
        QCOMPARE(l.defaults().string(u"notes.app"_s), std::optional(QString()));
    }

    // Only a leading home folder followed by "/" or the end is written "~". "@" stands for the
    // home folder.
    void notesFolderShown_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // If the home folder is /tmp/h, the stored value is /tmp/h/Notes and the label must read
        // ~/Notes.
        QTest::newRow("under home") << u"@/Notes"_s << u"~/Notes"_s;
        QTest::newRow("home itself") << u"@"_s << u"~"_s;
        // With /tmp/h as home, /tmp/h/copie/tmp/h must show as ~/copie/tmp/h: the second
        // occurrence stays written out.
        QTest::newRow("home again inside") << u"@/copie@"_s << u"~/copie@"_s;
        // /tmp/h-old/Notes begins with the same characters as /tmp/h but is not inside it, so a
        // plain prefix test would wrongly shorten it.
        QTest::newRow("a sibling of home") << u"@-old/Notes"_s << u"@-old/Notes"_s;
        QTest::newRow("elsewhere") << u"/srv/notes"_s << u"/srv/notes"_s;
        QTest::newRow("relative, as typed") << u"notes"_s << u"notes"_s;
    }
    void notesFolderShown()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        Launcher l;
        // Replaced here and not in the table, because the home folder to put in is the one in
        // force once the Launcher exists.
        l.defaults().set(u"notes.folder"_s, QString(stored).replace(u'@', l.home()));
        l.make();
        QCOMPARE(
            l.child<ElidedLabel>(u"notesFolder"_s)->text(), QString(shown).replace(u'@', l.home()));
        // A stored folder, whichever it is, brings up the button that returns to the automatic
        // one.
        QVERIFY(l.shown(u"defaultFolder"_s));
    }

    void notesFolderChosenAndReset()
    {
        Launcher l;
        l.make();
        auto* folder = l.child<ElidedLabel>(u"notesFolder"_s);
        // Remembered to compare with after the reset. Only its two ends are checked, so the test
        // does not depend on the folder in between.
        const QString automatic = folder->text();
        QVERIFY2(automatic.startsWith(u"~/"_s) && automatic.endsWith(u"/Notes"_s),
            qPrintable(automatic));
        QVERIFY(!l.shown(u"defaultFolder"_s));

        // A cancelled chooser changes nothing.
        l.child<QPushButton>(u"chooseFolder"_s)->click();
        // The chooser was opened, so the unchanged setting below comes from its empty answer and
        // not from a click that did nothing.
        QCOMPARE(l.starts.size(), 1);
        QVERIFY(l.starts.first().endsWith(u"/Notes"_s));
        // Still absent, not stored as the automatic folder: a cancelled choice must not pin the
        // current path.
        QVERIFY(!l.defaults().string(u"notes.folder"_s).has_value());

        l.picked = l.home() + u"/Choisi"_s;
        l.child<QPushButton>(u"chooseFolder"_s)->click();
        QCOMPARE(l.defaults().string(u"notes.folder"_s), l.picked);
        QCOMPARE(folder->text(), u"~/Choisi"_s);
        QVERIFY(l.shown(u"defaultFolder"_s));
        // A second click, to see that the chooser now starts from the chosen folder. The full path
        // is handed over, not the "~" form of the label.
        l.child<QPushButton>(u"chooseFolder"_s)->click();
        QCOMPARE(l.starts.last(), *l.picked);

        l.child<QPushButton>(u"defaultFolder"_s)->click();
        // The reset stores an empty string instead of removing the key, so an empty value has to
        // keep meaning the automatic folder.
        QCOMPARE(l.defaults().string(u"notes.folder"_s), std::optional(QString()));
        QCOMPARE(folder->text(), automatic);
        QVERIFY(!l.shown(u"defaultFolder"_s));
    }

    void linkRowsEditAndDelete()
    {
        Launcher l;
        l.writeLinks(twoLinks);
        l.make();
        QVERIFY(!l.shown(u"linkForm"_s));
        // Rows are named by their place in the file, counted from 0, so "link:1" is the Wiki
        // entry.
        QWidget* wiki = l.child<QWidget>(u"link:1"_s);
        QCOMPARE(wiki->findChild<QLabel*>(u"name"_s)->text(), u"Wiki"_s);
        // The application is appended after " · "; link 0 has none and must show its bare address,
        // without a trailing separator.
        QCOMPARE(wiki->findChild<ElidedLabel*>(u"address"_s)->text(),
            u"https://wiki.example.org/{argument} · firefox"_s);
        QCOMPARE(l.child<QWidget>(u"link:0"_s)->findChild<ElidedLabel*>(u"address"_s)->text(),
            u"https://calendar.example.org"_s);
        QCOMPARE(
            wiki->findChild<QPushButton*>(u"deleteLink"_s)->accessibleName(), u"Supprimer Wiki"_s);

        // An edit replaces the link in place, under its new name.
        l.child<QWidget>(u"link:0"_s)->findChild<QPushButton*>(u"editLink"_s)->click();
        QVERIFY(l.shown(u"linkForm"_s));
        QCOMPARE(l.child<QWidget>(u"linkForm"_s)->findChild<QLabel*>(u"sectionHeader"_s)->text(),
            u"Modifier le lien"_s);
        QCOMPARE(l.child<QLineEdit>(u"linkName"_s)->text(), u"Agenda"_s);
        QCOMPARE(l.child<QLineEdit>(u"linkAddress"_s)->text(), u"https://calendar.example.org"_s);
        QCOMPARE(l.child<QLineEdit>(u"linkApp"_s)->text(), QString());
        // The blanks around the name are there to be trimmed: "Agenda perso" is what must reach
        // the file.
        l.child<QLineEdit>(u"linkName"_s)->setText(u"  Agenda perso "_s);
        l.child<QPushButton>(u"saveLink"_s)->click();
        QVERIFY(!l.shown(u"linkForm"_s));
        // Reads the file again, so the checks cover what was saved and the place of each link in
        // it.
        const QList<QuickLink> stored = LinkStore::standard().loadStrict();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).name, u"Agenda perso"_s);
        QCOMPARE(stored.at(1).name, u"Wiki"_s);
        // Retried because the rows may follow the save a little later. The row is looked up anew
        // at each attempt, as the earlier widget may have been replaced.
        QTRY_COMPARE(l.child<QWidget>(u"link:0"_s)->findChild<QLabel*>(u"name"_s)->text(),
            u"Agenda perso"_s);

        // Saving an edit unchanged succeeds.
        l.child<QWidget>(u"link:1"_s)->findChild<QPushButton*>(u"editLink"_s)->click();
        QCOMPARE(l.child<QLineEdit>(u"linkApp"_s)->text(), u"firefox"_s);
        // Return in a field has to do the same as the save button. The link keeps its own address
        // here, so an edited link must not count as a duplicate of itself.
        QTest::keyClick(l.child<QLineEdit>(u"linkAddress"_s), Qt::Key_Return);
        QVERIFY(!l.shown(u"linkForm"_s));
        QCOMPARE(LinkStore::standard().loadStrict(), stored);

        // A new link; an application of blanks is none.
        l.child<QPushButton>(u"addLink"_s)->click();
        QCOMPARE(l.child<QWidget>(u"linkForm"_s)->findChild<QLabel*>(u"sectionHeader"_s)->text(),
            u"Nouveau lien"_s);
        // The application is two blanks, which must be stored as no application at all and not as
        // a name made of spaces.
        l.fill(u"Tickets"_s, u"https://tickets.example.org/{argument}"_s, u"  "_s);
        l.child<QPushButton>(u"saveLink"_s)->click();
        QVERIFY(!l.shown(u"linkForm"_s));
        QCOMPARE(LinkStore::standard().loadStrict().last(),
            (QuickLink {
                u"Tickets"_s, u"https://tickets.example.org/{argument}"_s, std::nullopt }));

        // The bin deletes at once, without asking.
        QTRY_VERIFY(l.pane->findChild<QWidget*>(u"link:2"_s));
        // The wait above makes sure the new third row exists first, so the click falls on the
        // current rows and not on ones about to be replaced.
        l.child<QWidget>(u"link:1"_s)->findChild<QPushButton*>(u"deleteLink"_s)->click();
        QStringList names;
        for (const QuickLink& link : LinkStore::standard().loadStrict())
            names.append(link.name);
        QCOMPARE(names, (QStringList { u"Agenda perso"_s, u"Tickets"_s }));
        // Removing link 1 of three moves Tickets from place 2 to place 1, so "link:2" must
        // disappear and "link:1" change its name.
        QTRY_VERIFY(!l.pane->findChild<QWidget*>(u"link:2"_s));
        QCOMPARE(
            l.child<QWidget>(u"link:1"_s)->findChild<QLabel*>(u"name"_s)->text(), u"Tickets"_s);
    }

    // A refused save keeps the form open with the message, and writes nothing.
    void linkRefusals_data()
    {
        // Each row has one fault, so the message shows which check answered. Blanks count as empty
        // for both the name and the address.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name")
            << u"  "_s << u"https://a.example.org"_s << u"Donne un nom au lien."_s;
        QTest::newRow("no address") << u"A"_s << u" "_s << u"Indique une adresse."_s;
        QTest::newRow("no scheme")
            << u"A"_s << u"pas une adresse"_s
            << u"L'adresse doit commencer par https:// (ou nom-de-app://)."_s;
        // This address does have a scheme, so it passes the check for a missing one and must be
        // stopped by the rule on the scheme itself.
        QTest::newRow("forbidden scheme") << u"A"_s << u"javascript:alert(1)"_s
                                          << u"Les liens « javascript: » ne sont pas autorisés."_s;
        QTest::newRow("no site") << u"A"_s << u"https://"_s
                                 << u"Il manque le nom du site après https://."_s;
        // The name differs from the stored one and the address differs from it only by case, so
        // the address decides, without regard to capitals in the scheme and the host.
        QTest::newRow("duplicate in another case")
            << u"Agenda 2"_s << u"HTTPS://Calendar.Example.org"_s << u"Ce lien existe déjà."_s;
    }
    void linkRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, message);
        Launcher l;
        l.writeLinks(twoLinks);
        // The links are on disk before the pane is made, so the duplicate row has something to
        // collide with.
        l.make();
        l.child<QPushButton>(u"addLink"_s)->click();
        l.fill(name, address, QString());
        l.child<QPushButton>(u"saveLink"_s)->click();
        QVERIFY(l.shown(u"linkForm"_s));
        QVERIFY(l.shown(u"linkError"_s));
        QCOMPARE(l.text(u"linkError"_s), message);
        // The colour is checked too, since the message has to stand out from the ordinary help
        // texts of the form.
        QCOMPARE(
            l.child<QLabel>(u"linkError"_s)->palette().color(QPalette::WindowText), Palette::amber);
        QCOMPARE(l.rig.base.env.readFile(l.linksPath()), twoLinks);
        // The refusal belongs to the form; the message of the whole window stays empty.
        QVERIFY(!l.model->message());
    }

    void unreadableLinksAreNeverOverwritten()
    {
        Launcher l;
        // JSON cut off in the middle. Treating it as an empty list would let the next save replace
        // whatever the user could still have rescued from it.
        l.writeLinks("[{\"name\": ");
        l.make();
        // No rows are shown, yet the form can still be opened, so the save itself has to refuse.
        QVERIFY(!l.pane->findChild<QWidget*>(u"link:0"_s));
        l.child<QPushButton>(u"addLink"_s)->click();
        l.fill(u"Agenda"_s, u"https://calendar.example.org"_s, QString());
        l.child<QPushButton>(u"saveLink"_s)->click();
        QVERIFY(l.shown(u"linkForm"_s));
        QCOMPARE(l.text(u"linkError"_s), u"links.json est illisible : rien n'a été écrit."_s);
        // The broken content is still there byte for byte.
        QCOMPARE(l.rig.base.env.readFile(l.linksPath()), QByteArray("[{\"name\": "));
    }

    // "Annuler" after a refusal hides the form; a new link then starts empty, with no message.
    void cancelAfterRefusalThenAdd()
    {
        Launcher l;
        l.writeLinks(twoLinks);
        l.make();
        l.child<QPushButton>(u"addLink"_s)->click();
        // Every field is filled, application included, so that any value left over in the next
        // form would be seen.
        l.fill(u"Agenda"_s, u"https://calendar.example.org"_s, u"firefox"_s);
        l.child<QPushButton>(u"saveLink"_s)->click();
        QCOMPARE(l.text(u"linkError"_s), u"Ce lien existe déjà."_s);
        l.child<QPushButton>(u"cancelLink"_s)->click();
        QVERIFY(!l.shown(u"linkForm"_s));
        // Return in a hidden form saves nothing.
        l.pane->save();
        // save() was called directly on the pane while the filled form was hidden, and the file
        // must not have changed.
        QCOMPARE(l.rig.base.env.readFile(l.linksPath()), twoLinks);

        l.child<QPushButton>(u"addLink"_s)->click();
        QVERIFY(l.shown(u"linkForm"_s));
        QVERIFY(!l.shown(u"linkError"_s));
        for (const QString& field : { u"linkName"_s, u"linkAddress"_s, u"linkApp"_s })
            QCOMPARE(l.child<QLineEdit>(field)->text(), QString());
        // "Agenda" is now the hint of an empty field, not the text typed before: the loop above
        // found text() empty.
        QCOMPARE(l.child<QLineEdit>(u"linkName"_s)->placeholderText(), u"Agenda"_s);
    }

    // The window makes the pane from its context, shows its message in the bar and lends the
    // import its chooser.
    void inTheWindow()
    {
        Launcher l;
        l.writeLinks(twoLinks);
        l.make();
        // A fresh context without clipboard or window keys, unlike the one built in make(). The
        // window must then give some other widget for this section instead of a launcher pane.
        SettingsContext context = l.rig.context();
        SettingsView bare(*l.model, context);
        // The widget returned has no other owner here, so the smart pointer deletes it at the end
        // of the test.
        const std::unique_ptr<QWidget> empty(bare.pane(SettingsSection::launcher));
        QVERIFY(!qobject_cast<LauncherPane*>(empty.get()));
        context.clipboard = l.clipboard.get();
        context.windowKeys = l.keys.get();
        // Same model, but with both pointers filled in, so this window can build the real pane.
        // That pane is separate from l.pane, though both work on the same history and links.
        SettingsView view(*l.model, context);
        view.resize(680, 520);
        view.show();
        auto* pane = view.form()->findChild<LauncherPane*>();
        QVERIFY(pane);
        QCOMPARE(pane->objectName(), u"pane:launcher"_s);
        l.model->window = &view;

        pane->setAnswer([](QMessageBox& box) {
            for (QAbstractButton* each : box.buttons())
                if (each->text() == u"Tout effacer")
                    each->click();
        });
        pane->findChild<QPushButton*>(u"clearClipboard"_s)->click();
        // The message is set by the pane and must come out in the bar of the window, which shows
        // that the two are connected through the model.
        QVERIFY(view.findChild<QWidget*>(u"messageBar"_s)->isVisibleTo(&view));
        QCOMPARE(view.findChild<QLabel*>(u"message"_s)->text(),
            u"Historique du presse-papiers effacé."_s);

        // The import reads the address from "link", whereas the program's own file uses "url".
        const QString raycast = l.rig.base.env.path(u"Downloads/raycast.json"_s);
        QVERIFY(l.rig.base.env.writeFile(
            raycast, "[{\"name\": \"Tickets\", \"link\": \"https://tickets.example.org\"}]"));
        // This is the rig's list of files for the import, not the fixture's own picked, which
        // answers the folder chooser.
        l.rig.picked = { raycast };
        pane->findChild<QPushButton*>(u"importLinks"_s)->click();
        // Retried because the result may arrive after the click has returned. The file has one
        // link and its address is not among the two stored, hence 1 imported and 0 duplicates.
        QTRY_COMPARE(view.findChild<QLabel*>(u"message"_s)->text(),
            u"1 liens importés, 0 doublons ignorés."_s);
        // The imported link is added after the two existing ones, so its row is number 2.
        QTRY_VERIFY(pane->findChild<QWidget*>(u"link:2"_s));
    }

    // Every line that can show, shown at once.
    void picture()
    {
        Launcher l;
        l.writeLinks(twoLinks);
        // Each line needs a cause of its own: the refused key gives the failed keys, the missing
        // permission the warning, the stored folder its reset button, and the empty address the
        // error in the form.
        l.hotKeys.refuse(cKey, ctrlAlt);
        l.rig.base.workspace.setCanReadTitles(false);
        l.defaults().set(u"notes.folder"_s, l.home() + u"/Documents/Mes notes"_s);
        l.make();
        l.child<QPushButton>(u"addLink"_s)->click();
        l.fill(u"Sans adresse"_s, QString(), QString());
        l.child<QPushButton>(u"saveLink"_s)->click();
        // Makes sure the three conditional lines really show before the picture is taken, as the
        // picture check itself would accept any pane that is not one flat colour.
        QVERIFY(l.shown(u"failedKeys"_s) && l.shown(u"untrusted"_s) && l.shown(u"linkError"_s));
        QCOMPARE(l.help(u"windowKeysRow"_s).isEmpty(), false);
        l.grab(u"launcher"_s);
    }
};

TAVIO_TEST(LauncherPaneTest)
#include "LauncherPaneTest.moc"
