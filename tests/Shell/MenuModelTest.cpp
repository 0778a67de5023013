// The tray menu's rows over an assistant and a clipboard history on doubles, in a temporary home;
// time moves only when a test says so.
#include "MenuRig.h"

#include "Launch/ClipEntry.h"
#include "Tools/ReportProblem.h"
#include "VunKit/Views/WhatsNewWindow.h"
#include "support/TestMain.h"

#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Builds menu models from a MenuRig's services, compares the rows they return with fixed French
// titles, flags and tooltips, then runs row actions and reads the effect back from the rig:
// recorded launcher calls, shown settings sections, beeps, quit requests, or the assistant's and
// clipboard's own state. Rows are snapshots, so a test asks the model again after a change to see
// new titles. Several tests reach top-level rows by position, such as 4 for the timer or 9 for the
// connections, and depend on the order that listsTheRowsInOrder pins down. Slots ending in _data
// feed the slot of the same name.
QDateTime utc(int hour, int minute)
{
    return QDateTime(QDate(2025, 6, 2), QTime(hour, minute), QTimeZone::utc());
}

// The default date matters to expected titles: an image entry is labelled by its time, so utc(9,
// 5) becomes "Image · 09:05".
ClipEntry clip(ClipEntry::Kind kind, const QString& value, bool pinned = false,
    const std::optional<QString>& app = std::nullopt, const QDateTime& date = utc(9, 5))
{
    // A fresh UUID keeps two entries apart even when they hold the same value.
    ClipEntry entry = ClipEntry::make(QUuid::createUuid(), kind, value, std::nullopt, app, date);
    // The flag is raised after make, which is given no pinned argument; an unpinned entry keeps
    // whatever make set.
    if (pinned)
        entry.pinned = true;
    return entry;
}

ClipEntry text(const QString& value, bool pinned = false)
{
    return clip(ClipEntry::Kind::text, value, pinned);
}

// A desktop that opens nothing.
class RefusingWorkspace final : public Workspace {
public:
    bool open(const QUrl& url) override
    {
        // Keeps the URL of a refused attempt, so a test can tell "tried and failed" from "never
        // tried". The two-argument overload refuses without recording.
        refused.append(url);
        return false;
    }
    bool open(const QUrl&, const QString&) override { return false; }
    std::optional<QString> application(const QString&) const override { return std::nullopt; }
    std::optional<QString> handler(const QString&) const override { return std::nullopt; }
    std::optional<FrontApplication> frontApplication() override { return std::nullopt; }
    bool canReadTitles() override { return false; }
    bool hasApplication(const QString&) override { return false; }
    QStringList applicationsFor(const QString&) override { return {}; }
    QList<QUrl> refused;
};

// Runs a row as a click would, after checking that it exists, is enabled and has an action.
// QVERIFY2 returns from the function it stands in, so a failed check is recorded and leaves
// choose, while the calling test goes on with its next line.
void choose(const QList<MenuRow>& rows, const QString& title)
{
    // The pointer leads into the caller's list. A temporary such as model.rows() lives until the
    // whole call ends, so it still holds when the action runs.
    const MenuRow* row = findRow(rows, title);
    QVERIFY2(row, qPrintable(u"no row "_s + title));
    QVERIFY2(row->enabled && row->action, qPrintable(u"row without action: "_s + title));
    row->action();
}

} // namespace

class MenuModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fixes the layout of a fresh menu: 18 entries, separators included. Inserting or moving a row
    // here shifts the indices used by the other tests.
    void listsTheRowsInOrder()
    {
        MenuRig menu;
        MenuModel model(menu.services());
        const QList<MenuRow> rows = model.rows();
        QCOMPARE(titles(rows),
            QStringList({ u"Tavio "_s + AppBundle::projectVersion()
                    + u" · tout reste sur cet ordinateur"_s,
                u"—"_s, u"Ouvrir le lanceur"_s, u"Aucune notification en attente"_s,
                u"Démarrer le minuteur"_s, u"Rappels"_s, u"Réunion ou démo (rien ne s’affiche)"_s,
                u"Presse-papiers"_s, u"—"_s, u"Orbeline non connecté"_s, u"Réglages…"_s,
                u"Assistant de configuration…"_s, u"Rechercher des mises à jour…"_s,
                u"Quoi de neuf…"_s, u"Signaler un problème…"_s, u"Notification de test"_s, u"—"_s,
                u"Quitter Tavio"_s }));
        QList<bool> enabled;
        for (const MenuRow& row : rows)
            enabled.append(row.enabled);
        // Same positions as the titles above. Separators (1, 8 and 16) count as disabled, as do
        // the header, the empty notification row and the connection line.
        QCOMPARE(enabled,
            QList<bool>({ false, false, true, false, true, true, true, true, false, false, true,
                true, true, true, true, true, false, true }));
        QCOMPARE(rows[2].shortcut, u"Alt+Espace"_s);
        QCOMPARE(rows[10].shortcut, u"Ctrl+,"_s);
        QCOMPARE(rows[17].shortcut, u"Ctrl+Q"_s);
        // The shortcut field is the text shown, while keys holds the real key sequence; the two
        // are separate fields and have to agree.
        QCOMPARE(rows[17].keys, QKeySequence(u"Ctrl+Q"_s));
        QCOMPARE(titles(rows[15].children),
            QStringList({ u"Point (résumé)"_s, u"Coup d'œil"_s, u"Interruption"_s }));
        // The rows that only show something do nothing.
        QVERIFY(!rows[0].action && !rows[3].action && !rows[9].action);
    }

    void headerAndShortcutFollowTheState()
    {
        MenuRig menu;
        // A local copy of the services: overriding a field here leaves what menu.services()
        // returns later untouched, which the project version check further down relies on.
        MenuModel::Services services = menu.services();
        services.version = u"1.4.0"_s;
        // The shortcut comes from a callback, and the launcher row turns its modifier and key
        // label into "Ctrl+K".
        services.launcherShortcut = [] { return Shortcut { 40, Shortcut::control, u"K"_s }; };
        MenuModel model(services);
        QCOMPARE(model.header(), u"Tavio 1.4.0 · tout reste sur cet ordinateur"_s);
        QCOMPARE(model.rows()[2].shortcut, u"Ctrl+K"_s);
        // One interrupt notice puts the assistant's mood on alert, and the second half of the
        // header follows: the same model now asks for attention instead of saying that all stays
        // on this computer.
        menu.assistant.receive(note(u"panne"_s, Level::interrupt));
        QVERIFY(menu.assistant.mood() == Mood::alert);
        QCOMPARE(model.header(), u"Tavio 1.4.0 · j'ai besoin de toi"_s);
        // The build's version unless told otherwise, "dev" without one.
        QCOMPARE(MenuModel(menu.services()).rows().first().title,
            u"Tavio "_s + AppBundle::projectVersion() + u" · j'ai besoin de toi"_s);
        // An explicit nullopt is not the same as leaving the field alone: the default gives the
        // project version, nullopt gives "dev".
        services.version = std::nullopt;
        QCOMPARE(MenuModel(services).rows().first().title, u"Tavio dev · j'ai besoin de toi"_s);
    }

    // Covers the row at index 3, which is either a disabled "nothing waiting" line or an action
    // carrying the unread count.
    void unreadRowMarksAllRead()
    {
        MenuRig menu;
        MenuModel model(menu.services());
        for (int i = 0; i < 12; ++i)
            menu.assistant.receive(note(u"n%1"_s.arg(i), Level::dot));
        QCOMPARE(menu.assistant.notices().inbox().unreadCount(menu.rig.clock), 12);
        // Copied out of the temporary list, so the title and the action stay usable on the
        // following lines.
        const MenuRow row = model.rows()[3];
        QCOMPARE(row.title, u"Tout marquer comme lu (12)"_s);
        QVERIFY(row.enabled);
        row.action();
        QCOMPARE(menu.assistant.notices().inbox().unreadCount(menu.rig.clock), 0);
        // Marking as read keeps the notices: the unread count falls from 12 to 0 while the inbox
        // still holds 12 items.
        QCOMPARE(menu.assistant.notices().inbox().items.size(), 12);
        QCOMPARE(model.rows()[3].title, u"Aucune notification en attente"_s);
        QVERIFY(!model.rows()[3].enabled);
    }

    void timerRowStartsAndStops()
    {
        MenuRig menu;
        // A front application is in place before the timer starts.
        menu.rig.workspace.bringToFront(
            FrontApplication { u"org.libreoffice"_s, u"LibreOffice"_s, 42 });
        MenuModel model(menu.services());
        choose(model.rows(), u"Démarrer le minuteur"_s);
        QVERIFY(menu.assistant.timer().tracker().session());
        // 65 steps of 1000 ms make 65 seconds, shown below as 1:05.
        for (int i = 0; i < 65; ++i)
            menu.rig.advance(1000);
        QCOMPARE(model.rows()[4].title, u"Arrêter le minuteur (1:05)"_s);
        // Start and stop share index 4. The rows are fetched again because the action depends on
        // whether a session is running.
        model.rows()[4].action();
        QVERIFY(!menu.assistant.timer().tracker().session());
        QCOMPARE(model.rows()[4].title, u"Démarrer le minuteur"_s);
    }

    // Covers the submenu with no reminder and with more reminders than it lists. The parent's
    // title counts them all, while the list stops at five.
    void remindersShowTheFirstFive()
    {
        MenuRig menu;
        // Without this the actions at the end would beep instead of reaching the fake launcher and
        // settings.
        menu.giveWindows();
        MenuModel model(menu.services());
        const MenuRow none = model.remindersItem();
        QCOMPARE(titles(none.children),
            QStringList({ u"Aucun rappel"_s, u"—"_s, u"Nouveau rappel…"_s, u"Tout voir…"_s }));
        QVERIFY(!none.children.first().enabled);

        // Added out of order: the menu lists them by due time.
        for (int hour : { 17, 11, 12, 13, 14, 15, 16 })
            QVERIFY(menu.assistant.reminders().add(u"Rappel %1 h"_s.arg(hour), utc(hour, 30)));
        const MenuRow item = model.remindersItem();
        QCOMPARE(item.title, u"Rappels (7)"_s);
        // The parent row merely opens its submenu, so it carries no action of its own.
        QVERIFY(!item.action);
        QCOMPARE(titles(item.children),
            QStringList({ u"aujourd'hui 11:30 — Rappel 11 h"_s,
                u"aujourd'hui 12:30 — Rappel 12 h"_s, u"aujourd'hui 13:30 — Rappel 13 h"_s,
                u"aujourd'hui 14:30 — Rappel 14 h"_s, u"aujourd'hui 15:30 — Rappel 15 h"_s, u"—"_s,
                u"Nouveau rappel…"_s, u"Tout voir…"_s }));

        // Children 0 to 4 are reminders, 5 is the separator, 6 creates one and 7 shows them all.
        // Choosing a reminder leads to the same settings section as "Tout voir…".
        item.children[0].action();
        item.children[7].action();
        QVERIFY(menu.settings.shown
            == QList<SettingsSection>({ SettingsSection::reminders, SettingsSection::reminders }));
        item.children[6].action();
        // The order counts: the launcher is reset to its mode first and presented afterwards.
        QCOMPARE(menu.launcher.calls, QStringList({ u"reset newReminder"_s, u"present"_s }));
        QCOMPARE(menu.beeps, 0);
    }

    void meetingHold_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("title");
        // The end times assume the clock set to 14:00 in the test: 14:00 plus 30 minutes gives
        // 14:30. A change there has to be carried over to these titles.
        QTest::newRow("30 min") << u"30 min"_s << u"Arrêter « Réunion ou démo » jusqu’à 14:30"_s;
        QTest::newRow("1 h") << u"1 h"_s << u"Arrêter « Réunion ou démo » jusqu’à 15:00"_s;
        QTest::newRow("2 h") << u"2 h"_s << u"Arrêter « Réunion ou démo » jusqu’à 16:00"_s;
        // With no end time, the stop row has none to show and its title stops after the closing
        // quote.
        QTest::newRow("until stopped")
            << u"Jusqu’à ce que je l’arrête"_s << u"Arrêter « Réunion ou démo »"_s;
    }
    // Follows one hold from offer to stop and back. The same row is a submenu of durations while
    // no manual hold runs, and a checked row that stops the hold while one does.
    void meetingHold()
    {
        QFETCH(QString, length);
        QFETCH(QString, title);
        MenuRig menu;
        // Set before a length is chosen, since the end time is counted from the clock's present
        // moment.
        menu.rig.clock.set(utc(14, 0));
        MenuModel model(menu.services());
        const MenuRow offer = model.meetingItem();
        QCOMPARE(offer.title, u"Réunion ou démo (rien ne s’affiche)"_s);
        QVERIFY(!offer.checked);
        QCOMPARE(titles(offer.children),
            QStringList({ u"30 min"_s, u"1 h"_s, u"2 h"_s, u"Jusqu’à ce que je l’arrête"_s }));
        choose(offer.children, length);
        QVERIFY(menu.assistant.availability().call().manual(menu.rig.clock.now()));

        // Fetched again: the earlier copy, offer, still describes the state before the hold.
        const MenuRow stop = model.meetingItem();
        QCOMPARE(stop.title, title);
        QVERIFY(stop.checked);
        QVERIFY(stop.children.isEmpty());
        stop.action();
        QVERIFY(!menu.assistant.availability().call().manual(menu.rig.clock.now()));
        // Once stopped, the row is back to its first title, so another hold can be started.
        QCOMPARE(model.meetingItem().title, u"Réunion ou démo (rien ne s’affiche)"_s);
    }

    // A call noticed through the microphone is not a manual hold: the row stays unchecked and
    // keeps its four durations instead of turning into a stop row.
    void detectedCallStillOffersTheHold()
    {
        MenuRig menu;
        menu.rig.microphone.busy = true;
        // A busy microphone has to be sampled startSamples times before it counts as a call, hence
        // the loop rather than a single sample.
        for (int i = 0; i < CallHold::startSamples; ++i)
            menu.assistant.availability().sampleMicrophone();
        QVERIFY(menu.assistant.availability().call().inCall);
        const MenuRow item = MenuModel(menu.services()).meetingItem();
        QCOMPARE(item.title, u"Réunion ou démo (rien ne s’affiche)"_s);
        QVERIFY(!item.checked);
        QCOMPARE(item.children.size(), 4);
    }

    void menuTitle_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("title");
        // The kind travels through the table as an int and is cast back to the enum in the test.
        const int textKind = int(ClipEntry::Kind::text);
        const int filesKind = int(ClipEntry::Kind::files);
        // The limit is 60 characters including the ellipsis: 60 stay whole, while 61 become 59
        // plus "…", which is 60 again.
        QTest::newRow("60 characters whole") << textKind << QString(60, u'a') << QString(60, u'a');
        QTest::newRow("61 characters cut")
            << textKind << QString(61, u'a') << QString(59, u'a') + u"…"_s;
        // Each "e" with its combining accent is one character but two UTF-16 units. Cutting by
        // units would leave about half as many letters and could part a letter from its accent.
        QTest::newRow("characters, not units")
            << textKind << u"e\u0301"_s.repeated(61) << u"e\u0301"_s.repeated(59) + u"…"_s;
        // Spaces, tabs and line breaks alone leave no line to show, so the title is empty.
        QTest::newRow("only blank lines") << textKind << u"\n  \t\n\r\n\u2028 "_s << QString();
        // U+2029, the paragraph separator, ends the line: "suite" is dropped, then the spaces
        // around "Bonjour" are trimmed.
        QTest::newRow("first non-blank line, trimmed")
            << textKind << u" \n\t Bonjour  \u2029suite"_s << u"Bonjour"_s;
        // Next line, vertical tab, form feed and carriage return each end a line, as does U+2028.
        // The blank lines before "Un" are skipped and "deux" falls on a later one.
        QTest::newRow("every line break")
            << textKind << u"\u0085\u000B\u000C\rUn\u2028deux"_s << u"Un"_s;
        QTest::newRow("inner spaces kept") << textKind << u"  a  b  "_s << u"a  b"_s;
        QTest::newRow("one file") << filesKind << u"/home/léa/Rapport final.pdf"_s
                                  << u"Rapport final.pdf"_s;
        // Files are stored one path per line. The blank line is not counted, so three paths give
        // the first name plus 2, not plus 3.
        QTest::newRow("three files")
            << filesKind << u"/a/un.txt\n/b/deux.txt\n\n/c/trois.txt"_s << u"un.txt + 2"_s;
        // The trailing slash is ignored; taking what follows the last slash would give an empty
        // name.
        QTest::newRow("a folder") << filesKind << u"/home/léa/Photos/"_s << u"Photos"_s;
    }
    void menuTitle()
    {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(QString, title);
        QCOMPARE(MenuModel::menuTitle(clip(ClipEntry::Kind(kind), value)), title);
    }

    // Checks the grouping, the two limits of 15, and the rows below the list that act on the
    // history.
    void clipboardListsPinnedThenOthers()
    {
        MenuRig menu;
        MenuModel model(menu.services());
        // An empty history offers neither the keep row nor the clear row, as there is nothing to
        // act on.
        QCOMPARE(titles(model.clipboardItem().children),
            QStringList({ u"Rien de copié pour l'instant"_s, u"—"_s,
                u"Tout l'historique… (Ctrl+S pour garder)"_s }));

        // Newest first: 20 unpinned texts and 20 pinned ones, interleaved, then a pinned image.
        QList<ClipEntry> list;
        // First in the list, so it counts as the last copy, which the keep row acts on below.
        list.append(clip(ClipEntry::Kind::image, u"abc.png"_s, true, u"Gimp"_s));
        for (int i = 0; i < 20; ++i) {
            list.append(text(u"libre %1"_s.arg(i)));
            list.append(text(u"gardé %1"_s.arg(i), true));
        }
        menu.rig.clock.set(utc(10, 0));
        menu.clipboard->commit(list, {});
        QCOMPARE(menu.clipboard->entries().size(), 41);

        const QList<MenuRow> rows = model.clipboardItem().children;
        QStringList expected { u"📌 Image · 09:05"_s };
        // The image and 14 texts make 15 pinned rows out of 21; 15 of the 20 unpinned texts
        // follow. Interleaved input shows that each group keeps its newest-first order.
        for (int i = 0; i < 14; ++i)
            expected.append(u"📌 gardé %1"_s.arg(i));
        for (int i = 0; i < 15; ++i)
            expected.append(u"libre %1"_s.arg(i));
        expected += QStringList({ u"—"_s, u"Ne plus garder la dernière copie"_s,
            u"Tout l'historique… (Ctrl+S pour garder)"_s,
            u"Tout effacer (sauf ce qui est gardé)"_s });
        QCOMPARE(titles(rows), expected);
        QCOMPARE(rows.first().toolTip, u"Copié depuis Gimp"_s);
        // Rows 0 to 14 are pinned, so 15 is the first unpinned one. A text's tooltip starts with
        // the text itself, while the image above has just its application.
        QCOMPARE(rows[15].toolTip, u"libre 0"_s);

        // The last copy is pinned: its row unpins it.
        choose(rows, u"Ne plus garder la dernière copie"_s);
        QVERIFY(!menu.clipboard->entries().first().isPinned());
        // Index 31 is still the keep row: 15 pinned, 15 unpinned and a separator come before it.
        // Unpinning the image leaves 20 pinned and 21 unpinned, so both groups still fill their 15
        // places.
        QCOMPARE(titles(model.clipboardItem().children).mid(31, 1),
            QStringList({ u"Garder la dernière copie"_s }));
        choose(model.clipboardItem().children, u"Tout effacer (sauf ce qui est gardé)"_s);
        // The unpinned image goes with the 20 unpinned texts: 41 less 21 leaves the 20 pinned
        // ones.
        QCOMPARE(menu.clipboard->entries().size(), 20);
    }

    void clipboardSwitchedOffStillLists()
    {
        MenuRig menu;
        menu.giveWindows();
        // Switching the history off adds two rows at the top but does not hide the entries already
        // there, which can still be chosen, kept or cleared.
        menu.rig.defaults.set(u"clipboard.on"_s, false);
        menu.clipboard->commit({ text(u"premier"_s), text(u"second"_s) }, {});
        const QList<MenuRow> rows = MenuModel(menu.services()).clipboardItem().children;
        QCOMPARE(titles(rows),
            QStringList({ u"Historique désactivé"_s, u"Activer dans les Réglages…"_s, u"premier"_s,
                u"second"_s, u"—"_s, u"Garder la dernière copie"_s,
                u"Tout l'historique… (Ctrl+S pour garder)"_s,
                u"Tout effacer (sauf ce qui est gardé)"_s }));
        QVERIFY(!rows[0].enabled);
        rows[1].action();
        QVERIFY(menu.settings.shown == QList<SettingsSection>({ SettingsSection::general }));
        // The two extra rows move the full history row to index 6.
        rows[6].action();
        QCOMPARE(menu.launcher.calls, QStringList({ u"reset clipboard"_s, u"present"_s }));
    }

    void clipToolTip_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("tip");
        const int textKind = int(ClipEntry::Kind::text);
        // Unlike the menu title, the tooltip keeps line breaks.
        QTest::newRow("text") << textKind << u"Bonjour\nà tous"_s << QString()
                              << u"Bonjour\nà tous"_s;
        QTest::newRow("text and app")
            << textKind << u"Bonjour"_s << u"Éditeur"_s << u"Bonjour\n\nCopié depuis Éditeur"_s;
        // Cut at 500 characters with no ellipsis, unlike the title.
        QTest::newRow("500 characters")
            << textKind << QString(501, u'x') << QString() << QString(500, u'x');
        // Files and images show just the source application; their paths stay out of the tooltip,
        // so an image without one has an empty tooltip.
        QTest::newRow("files and app") << int(ClipEntry::Kind::files) << u"/a/b.txt"_s
                                       << u"Fichiers"_s << u"Copié depuis Fichiers"_s;
        QTest::newRow("image alone")
            << int(ClipEntry::Kind::image) << u"abc.png"_s << QString() << QString();
    }
    void clipToolTip()
    {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(QString, app);
        QFETCH(QString, tip);
        // An empty app column stands for an entry with no known application.
        const ClipEntry entry = clip(
            ClipEntry::Kind(kind), value, false, app.isEmpty() ? std::nullopt : std::optional(app));
        QCOMPARE(MenuModel::clipToolTip(entry), tip);
    }

    void restoringFlashesOnlyOnSuccess()
    {
        MenuRig menu;
        // No image file is written for the second entry, so restoring it fails. It is chosen first
        // because a glance left by the successful copy would hide a wrong one.
        menu.clipboard->commit(
            { text(u"à coller"_s), clip(ClipEntry::Kind::image, u"disparu.png"_s) }, {});
        MenuModel model(menu.services());
        // The image's file is gone: nothing is shown.
        choose(model.clipboardItem().children, u"Image · 09:05"_s);
        QVERIFY(!menu.assistant.notices().glance());
        choose(model.clipboardItem().children, u"à coller"_s);
        QCOMPARE(menu.pasteboard.text(), std::optional(u"à coller"_s));
        QVERIFY(menu.assistant.notices().glance());
        QCOMPARE(menu.assistant.notices().glance()->title, u"Copié"_s);
        QCOMPARE(menu.assistant.notices().glance()->body, u"Ctrl+V pour coller"_s);
    }

    void connections_data()
    {
        QTest::addColumn<bool>("hub");
        QTest::addColumn<bool>("google");
        QTest::addColumn<QString>("line");
        QTest::newRow("neither") << false << false << u"Orbeline non connecté"_s;
        QTest::newRow("hub") << true << false << u"Orbeline connecté"_s;
        QTest::newRow("google") << false << true << u"Orbeline non connecté · Google Chat"_s;
        QTest::newRow("both") << true << true << u"Orbeline connecté · Google Chat"_s;
    }
    void connections()
    {
        QFETCH(bool, hub);
        QFETCH(bool, google);
        QFETCH(QString, line);
        MenuRig menu;
        if (hub)
            menu.rig.hubAt.point(QUrl(u"http://127.0.0.1:9/"_s), u"jeton"_s);
        if (google)
            menu.rig.secrets.write(u"tavio"_s, u"google"_s, "1//r", u"Tavio"_s);
        // The assistant is told to look again after the hub and the secret are in place; the line
        // is built from what this refresh finds.
        menu.assistant.connections().refreshConnections();
        const QList<MenuRow> rows = MenuModel(menu.services()).rows();
        QCOMPARE(rows[9].title, line);
        QVERIFY(!rows[9].enabled);
    }

    // Each row that opens a window beeps while that window does not exist, and opens it once
    // it does.
    void windowRows_data()
    {
        // The titles to follow from the top-level menu down to the row to choose.
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QStringList>("launcher");
        // A SettingsSection as an int, or -1 when no settings window is expected.
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("onboarding");
        const QStringList none;
        QTest::newRow("launcher") << QStringList({ u"Ouvrir le lanceur"_s })
                                  << QStringList({ u"reset search"_s, u"present"_s }) << -1 << 0;
        QTest::newRow("settings") << QStringList({ u"Réglages…"_s }) << none
                                  << int(SettingsSection::general) << 0;
        QTest::newRow("onboarding")
            << QStringList({ u"Assistant de configuration…"_s }) << none << -1 << 1;
        QTest::newRow("new reminder")
            << QStringList({ u"Rappels"_s, u"Nouveau rappel…"_s })
            << QStringList({ u"reset newReminder"_s, u"present"_s }) << -1 << 0;
        QTest::newRow("all reminders") << QStringList({ u"Rappels"_s, u"Tout voir…"_s }) << none
                                       << int(SettingsSection::reminders) << 0;
        QTest::newRow("clipboard history")
            << QStringList({ u"Presse-papiers"_s, u"Tout l'historique… (Ctrl+S pour garder)"_s })
            << QStringList({ u"reset clipboard"_s, u"present"_s }) << -1 << 0;
    }
    void windowRows()
    {
        QFETCH(QStringList, path);
        QFETCH(QStringList, launcher);
        QFETCH(int, section);
        QFETCH(int, onboarding);
        MenuRig menu;
        // Built once, before the windows exist. The second choice therefore also shows that the
        // model picks up windows given later.
        MenuModel model(menu.services());
        // Walks down through every title of the path but the last, then chooses that one. A path
        // of one title skips the loop. Rows are fetched anew on each call.
        const auto chooseRow = [&] {
            QList<MenuRow> rows = model.rows();
            for (qsizetype i = 0; i + 1 < path.size(); ++i)
                rows = findRow(rows, path[i])->children;
            choose(rows, path.last());
        };
        chooseRow();
        QCOMPARE(menu.beeps, 1);
        menu.giveWindows();
        chooseRow();
        QCOMPARE(menu.beeps, 1);
        // The whole record is compared, so the first attempt, which beeped, must have left no call
        // behind.
        QCOMPARE(menu.launcher.calls, launcher);
        QCOMPARE(menu.settings.shown.size(), section < 0 ? 0 : 1);
        if (section >= 0)
            QVERIFY(menu.settings.shown.first() == SettingsSection(section));
        QCOMPARE(menu.onboarding.shown, onboarding);
    }

    void launcherRowHidesAVisibleLauncher()
    {
        MenuRig menu;
        menu.giveWindows();
        menu.launcher.visible = true;
        choose(MenuModel(menu.services()).rows(), u"Ouvrir le lanceur"_s);
        // A visible launcher is hidden with no reset or present, so the row works as a toggle.
        QCOMPARE(menu.launcher.calls, QStringList({ u"hide"_s }));
    }

    void problemReportOpensTheForm()
    {
        MenuRig menu;
        MenuModel::Services services = menu.services();
        services.version = u"1.4.0"_s;
        services.os = OSVersion { 6, 1, 0 };
        choose(MenuModel(services).rows(), u"Signaler un problème…"_s);
        QCOMPARE(menu.rig.workspace.opened().size(), 1);
        // The expected address comes from the same function the menu uses: this checks which
        // version and system are passed on, not the form's address itself.
        QCOMPARE(menu.rig.workspace.opened().first().url,
            reportProblemURL(u"1.4.0"_s, OSVersion { 6, 1, 0 }));
        QCOMPARE(menu.beeps, 0);
        // Without a version, the report carries none.
        services.version = std::nullopt;
        choose(MenuModel(services).rows(), u"Signaler un problème…"_s);
        QCOMPARE(menu.rig.workspace.opened().last().url,
            reportProblemURL(std::nullopt, OSVersion { 6, 1, 0 }));

        // A form that cannot be opened gives a beep, and nothing else.
        RefusingWorkspace refusing;
        // The rig takes another workspace for this one model. The beep count was still 0, so the 1
        // below comes from this refusal.
        choose(MenuModel(menu.services(&refusing)).rows(), u"Signaler un problème…"_s);
        QCOMPARE(refusing.refused.size(), 1);
        QCOMPARE(menu.beeps, 1);
    }

    void remainingRows()
    {
        MenuRig menu;
        int activations = 0;
        MenuModel::Services services = menu.services();
        services.activate = [&] { ++activations; };
        // The model is a temporary, gone after this line, while its rows are used to the end of
        // the test. Their actions must therefore not depend on the model object still existing.
        const QList<MenuRow> rows = MenuModel(services).rows();
        choose(rows, u"Rechercher des mises à jour…"_s);
        QCOMPARE(activations, 1);
        QCOMPARE(menu.beeps, 0);

        choose(rows, u"Interruption"_s);
        QCOMPARE(menu.assistant.notices().inbox().items.size(), 1);
        QVERIFY(menu.assistant.notices().inbox().items.first().level == Level::interrupt);
        choose(rows, u"Point (résumé)"_s);
        // The inbox is newest first: the dot notice has taken the front place from the interrupt
        // one.
        QVERIFY(menu.assistant.notices().inbox().items.first().level == Level::dot);

        choose(rows, u"Quoi de neuf…"_s);
        QWidget* window = WhatsNewWindow::current();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // Closed here so that the window does not stay open for the rest of the run.
        window->close();

        QCOMPARE(menu.quits, 0);
        choose(rows, u"Quitter Tavio"_s);
        QCOMPARE(menu.quits, 1);
    }
};

TAVIO_TEST(MenuModelTest)
#include "MenuModelTest.moc"
