/*
 * Checks the launcher view's texts, geometry, pixels and reactions, with a real model behind it
 * and fakes for sound and speech. Tests of the whole view build a ViewRig, which writes
 * applications, a script and a link into a temporary environment before it makes the model and
 * then the view. They change the model or the voice, or send clicks and keys, then look widgets up
 * by object name and compare. Geometry and pixels are read after settle() or grab(), because
 * layout and deferred deletions need a turn of the event loop. Tests of the list alone use a
 * LauncherList without a rig.
 */
#include "LauncherRig.h"
#include "LauncherViewFixtures.h"

#include "Launch/QueryFilter.h"
#include "Tavio/Launcher/LauncherChips.h"
#include "Tavio/Launcher/LauncherPalette.h"
#include "Tavio/Launcher/LauncherRow.h"
#include "Tavio/Launcher/LauncherView.h"
#include "Tavio/Notch/AvatarView.h"
#include "Tavio/Voice/Voice.h"
#include "support/FakeAudioCapture.h"
#include "support/FakeAudioOut.h"
#include "support/FakeRecognizer.h"
#include "support/FakeSpeechEngineHost.h"
#include "support/FakeSystemVoice.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A launcher view over a real model and a voice over a fake microphone, shown offscreen.
struct ViewRig {
    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The voice is constructed from the fakes and from the launcher's defaults and clock,
    // so it follows them, and the view, made over the model and the voice, is destroyed first.
    LauncherRig launcher;
    FakeAudioCapture capture;
    FakeRecognizer recognizer;
    FakeSystemVoice system;
    FakeAudioOut out;
    FakeSpeechEngineHost engine;
    Voice voice { { capture, recognizer, system, out, engine, launcher.rig.defaults,
        launcher.rig.clock, std::nullopt } };
    std::unique_ptr<LauncherView> view;

    ViewRig()
    {
        TempEnv& env = launcher.rig.env;
        // Points at a folder that nothing here creates, so that applications installed on the
        // machine do not mix with the ones written below.
        env.setVariable("XDG_DATA_DIRS", env.path(u"none"_s).toUtf8());
        // Titles are padded to two digits and file names are not: n = 1 gives outil1.desktop with
        // the title "Outil 01". The shared word lets the query "outil" match several rows.
        for (int n = 1; n <= 14; ++n)
            env.writeFile(env.data() + u"/applications/outil%1.desktop"_s.arg(n),
                u"[Desktop Entry]\nType=Application\nName=Outil %1\nExec=true\n"_s
                    .arg(n, 2, 10, QChar(u'0'))
                    .toUtf8());
        // The script, its folder setting and the link are in place before make(), so the model has
        // them from the start; textsOfEachMode() counts on exactly one script and one link.
        const QString scripts = env.path(u"scripts"_s);
        env.writeFile(scripts + u"/publier.sh"_s, LauncherViewFixtures::optionalScript);
        launcher.rig.defaults.set(u"scripts.folders"_s, QStringList { scripts });
        env.writeFile(env.data() + u"/Tavio/links.json"_s, LauncherViewFixtures::namedLink);
        launcher.voice = &voice;
        launcher.make();
        model().reset(LauncherModel::Mode::search);
        view = std::make_unique<LauncherView>(model(), voice);
        view->show();
        settle();
    }
    LauncherModel& model() { return *launcher.model; }

    void settle()
    {
        // Widgets handed to deleteLater() go first: processEvents() alone does not destroy them
        // here, and they would still be found by name. The size is then fitted to what remains,
        // and the last call delivers the resulting layout events.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view->adjustSize();
        QCoreApplication::processEvents();
    }
    template<typename T = QWidget> T* child(const QString& name) const
    {
        // Searches the whole tree below the view and gives null when no descendant has both this
        // name and this type. Callers that use the result directly, such as text(), need the
        // widget to exist.
        return view->findChild<T*>(name);
    }
    QString text(const QString& name) const { return child<QLabel>(name)->text(); }
    QStringList visibleTexts(const QString& name) const
    {
        // Buttons come before labels, whatever their place on screen. isVisibleTo() asks whether a
        // widget would show if the view did, so a hidden parent in between counts as hidden.
        QStringList texts;
        for (const QAbstractButton* button : view->findChildren<QAbstractButton*>(name))
            if (button->isVisibleTo(view.get()))
                texts.append(button->text());
        for (const QLabel* label : view->findChildren<QLabel*>(name))
            if (label->isVisibleTo(view.get()))
                texts.append(label->text());
        return texts;
    }
    // The view as drawn; kept as launcher-<name>.png in the temporary folder when
    // TAVIO_KEEP_GRABS is set, to be looked at.
    QImage grab(const QString& name)
    {
        settle();
        // The format keeps an alpha channel, which the checks on the transparent corners read.
        const QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        if (qEnvironmentVariableIsSet("TAVIO_KEEP_GRABS"))
            image.save(QDir::temp().filePath(u"launcher-%1.png"_s.arg(name)));
        return image;
    }
    void listen()
    {
        // The final words are ignored, as the tests look at the view and not at what is sent. The
        // scheduler is then run by hand, so that the voice is listening by the time this returns.
        voice.startListening([](const QString&) {});
        voice.scheduler().runDue();
    }
};

// At the panel's width neither footer side is cut: the note whole on its lines, two at most;
// of the hints, whole ones in their order, the Return and esc ones among them.
void footerIsWhole(const ViewRig& rig)
{
    // A failed QVERIFY returns from this helper alone: the test is marked as failed, but the
    // calling test function goes on to its next line.
    const auto* left = rig.child<QLabel>(u"footerLeft"_s);
    const auto* right = rig.child<QLabel>(u"footerRight"_s);
    QVERIFY(left->wordWrap());
    // heightForWidth() is the height the wrapped text needs at the label's present width, so a
    // label at least that tall cuts no line.
    QVERIFY(left->height() >= left->heightForWidth(left->width()));
    QVERIFY(left->heightForWidth(left->width()) <= 2 * left->fontMetrics().lineSpacing());
    QVERIFY(right->width() >= right->fontMetrics().horizontalAdvance(right->text()));
    QVERIFY(left->geometry().right() < right->geometry().left());
    // Keeps a margin at the right edge: in a view 720 pixels wide, the hints may end at x = 702 at
    // the latest.
    QVERIFY(right->geometry().right() <= rig.view->width() - 18);
    const QStringList hints = LauncherView::footerRight(*rig.launcher.model).split(u" · "_s);
    const QStringList shown = right->text().split(u" · "_s);
    // Position of the last hint matched, starting before the first. Searching from the next
    // position proves both presence and order: with the hints "↑↓", "↵ ouvrir", "esc", showing "↵
    // ouvrir", "esc" gives 1 then 2, while the reverse order gives 2 then -1 and fails.
    qsizetype after = -1;
    for (const QString& hint : shown) {
        const qsizetype at = hints.indexOf(hint, after + 1);
        QVERIFY2(at > after, qPrintable(hint));
        after = at;
    }
    QCOMPARE(shown.constLast(), hints.constLast());
    for (const QString& hint : hints)
        if (hint.startsWith(u"↵"_s))
            QVERIFY(shown.contains(hint));
}

LauncherModel::Mode modeNamed(const QString& name)
{
    using Mode = LauncherModel::Mode;
    // An unknown name yields the enum's zero value and no error, so a new row in a data table
    // needs its mode listed here too.
    static const QHash<QString, Mode> modes { { u"search"_s, Mode::search },
        { u"ask"_s, Mode::ask }, { u"argument"_s, Mode::argument },
        { u"confirmScript"_s, Mode::confirmScript }, { u"newLink"_s, Mode::newLink },
        { u"newReminder"_s, Mode::newReminder }, { u"clipboard"_s, Mode::clipboard },
        { u"bookmarks"_s, Mode::bookmarks } };
    return modes.value(name);
}

QColor at(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

// Subtitle and symbol are the same for each item made here, so that tests vary just the kind and
// the title.
LauncherItem item(LauncherItem::Kind kind, const QString& title)
{
    return LauncherItem::make(kind, title, u"sous-titre"_s, u"magnifyingglass"_s);
}

} // namespace

// Holds no state: each test builds its own rig or list and relies on nothing another left behind.
// Qt Test runs a slot ending in _data first, to fill the table for the slot of the same name
// without the suffix.
class LauncherViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textsOfEachMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("tab");
        // Expected on the left in search and in the forms alike; ask, clipboard and bookmarks have
        // notes of their own.
        const QString search = u"Liens : links.json · Recherche locale, hors ligne OK"_s;
        QTest::newRow("search") << u"search"_s << u"Rechercher une app, un fichier, un lien…"_s
                                << search
                                << u"↑↓ · ↵ ouvrir · Ctrl+↵ gestionnaire de fichiers · Ctrl+P "
                                   "épingler le lien · Ctrl+⌫ supprimer · esc"_s
                                << u"Tab · demander"_s;
        QTest::newRow("ask") << u"ask"_s << u"Pose ta question…"_s
                             << u"Sur cet ordinateur : rien ne sort"_s
                             << u"↵ envoyer · maintiens Alt+Maj+Espace pour parler · Ctrl+1 "
                                "Ctrl+2 modèle · esc"_s
                             << u"Tab · rechercher"_s;
        QTest::newRow("clipboard") << u"clipboard"_s << u"Chercher dans ce que tu as copié…"_s
                                   << u"Historique gardé sur cet ordinateur · Alt+Maj+V"_s
                                   << u"↑↓ · ↵ copier · Ctrl+S garder · Ctrl+⌫ supprimer · esc "
                                      "retour"_s
                                   << u"Tab · demander"_s;
        QTest::newRow("bookmarks") << u"bookmarks"_s << u"Chercher dans les favoris…"_s
                                   << u"Favoris de tes navigateurs, lus sur cet ordinateur"_s
                                   << u"↑↓ · ↵ ouvrir · esc retour"_s << u"Tab · demander"_s;
        QTest::newRow("newLink") << u"newLink"_s << u"Nom du lien"_s << search
                                 << u"Tab champ suivant · ↵ enregistrer · esc annuler"_s
                                 << u"Tab · demander"_s;
        QTest::newRow("newReminder") << u"newReminder"_s << u"De quoi te rappeler ?"_s << search
                                     << u"↵ enregistrer · esc annuler"_s << u"Tab · demander"_s;
        QTest::newRow("script argument")
            << u"argument"_s << u"Publier : projet | note (facultatif)"_s << search
            << u"↵ lancer · esc retour"_s << u"Tab · demander"_s;
        // linkArgument names a way in and not a mode: the test runs the rig's link, then expects
        // the same argument mode that the script reaches. The title and the two argument names
        // come from the link's address template.
        QTest::newRow("link argument")
            << u"linkArgument"_s << u"Ticket : projet | numéro"_s << search
            << u"↵ ouvrir · esc retour"_s << u"Tab · demander"_s;
        QTest::newRow("confirmScript") << u"confirmScript"_s << QString() << search
                                       << u"↵ lancer · esc annuler"_s << u"Tab · demander"_s;
    }
    void textsOfEachMode()
    {
        QFETCH(QString, mode);
        ViewRig rig;
        LauncherModel& model = rig.model();
        if (mode == u"newLink")
            model.forms().startNewLink();
        else if (mode == u"newReminder")
            model.forms().startNewReminder();
        else if (mode == u"argument" || mode == u"confirmScript") {
            QCOMPARE(model.search().scripts().size(), 1);
            // The script is set to ask first, so that filling its arguments stops at the
            // confirmation, which the confirmScript row needs.
            ScriptRunner::setAsks(
                model.search().scripts().first(), true, rig.launcher.rig.defaults);
            model.forms().scriptItem(model.search().scripts().first()).run();
            if (mode == u"confirmScript") {
                // The query stands for the script's argument. The second argument is declared
                // optional, so one value is enough to go on to the confirmation. fillScript()
                // takes the pending script, which exists because the item was run just before.
                model.setQuery(u"tavio"_s);
                model.forms().fillScript(*model.forms().pendingScript());
            }
        } else if (mode == u"linkArgument") {
            QCOMPARE(model.search().links().size(), 1);
            model.search().linkItem(model.search().links().first()).run();
        } else
            model.reset(modeNamed(mode));
        QVERIFY(model.mode() == modeNamed(mode == u"linkArgument" ? u"argument"_s : mode));

        rig.grab(mode);
        QTEST(rig.child<QLineEdit>(u"query"_s)->placeholderText(), "placeholder");
        QTEST(rig.text(u"footerLeft"_s), "left");
        // The full list of hints is compared here, not the label, because the label may leave some
        // out for lack of width. footerIsWhole() then checks the label against this same list.
        QTEST(LauncherView::footerRight(model), "right");
        footerIsWhole(rig);
        QTEST(rig.text(u"tabHint"_s), "tab");
        // The list modes show the list, the others a body of their own.
        QCOMPARE(rig.child(u"searchBody"_s)->isVisibleTo(rig.view.get()), model.isList());
        // Each form and the chat have a body of their own, shown in their mode only.
        const QList<std::pair<LauncherMode, QString>> bodies { { LauncherMode::ask, u"askBody"_s },
            { LauncherMode::argument, u"argumentBody"_s },
            { LauncherMode::confirmScript, u"confirmBody"_s },
            { LauncherMode::newLink, u"newLinkBody"_s },
            { LauncherMode::newReminder, u"newReminderBody"_s } };
        // Checks the hidden bodies as well as the shown one, so two bodies left visible together
        // would fail. In the list modes, such as clipboard, the five must be hidden.
        for (const auto& [shownIn, name] : bodies) {
            QWidget* body = rig.child(name);
            QVERIFY2(body, qPrintable(name));
            QCOMPARE(body->isVisibleTo(rig.view.get()), shownIn == model.mode());
        }
        QCOMPARE(rig.child(u"filterBar"_s)->isVisibleTo(rig.view.get()),
            model.mode() == LauncherModel::Mode::search);
    }

    void askTextsFollowTheConversation()
    {
        ViewRig rig;
        LauncherModel& model = rig.model();
        model.reset(LauncherModel::Mode::ask);
        // The texts are read with no settle() in between: the view has to follow a change of the
        // chat at once, not at the next turn of the event loop.
        model.chat().setLastFromVoice(true);
        QCOMPARE(rig.text(u"footerLeft"_s),
            u"Voix transcrite sur cet ordinateur · Sur cet ordinateur : rien ne sort"_s);
        model.chat().setLastFromVoice(false);
        model.chat().setProvider(Provider::claude);
        QCOMPARE(rig.text(u"footerLeft"_s),
            u"Envoyé à Claude : le texte de la conversation, rien d'autre"_s);
        // Nothing here writes capture.png: the note depends on an attachment being set, not on the
        // picture's content.
        model.chat().setAttachment(
            QUrl::fromLocalFile(rig.launcher.rig.env.path(u"capture.png"_s)));
        QCOMPARE(rig.text(u"footerLeft"_s),
            u"Envoyé à Claude : le texte de la conversation et la capture, rien d'autre"_s);
        // The note has just grown longer, so the layout must catch up before its lines are
        // measured.
        rig.settle();
        footerIsWhole(rig);

        // The face follows the provider.
        QVERIFY(rig.child<AvatarView>(u"face"_s)->mood() == Mood::cloud);
        model.chat().setProvider(Provider::local);
        QVERIFY(rig.child<AvatarView>(u"face"_s)->mood() == Mood::idle);

        // A first answer turns the prompt and the Return hint into a follow-up's.
        model.chat().quickAnswer(u"Mon agenda"_s, u"my_day"_s);
        // The answer may arrive after the call returns, so the turns are polled before the prompt
        // and the hints are read.
        QTRY_VERIFY(!model.chat().turns().isEmpty());
        QCOMPARE(rig.child<QLineEdit>(u"query"_s)->placeholderText(), u"Ta réponse…"_s);
        QVERIFY(rig.text(u"footerRight"_s).startsWith(u"↵ relancer · "_s));
    }

    void frameSizesAndPixels()
    {
        ViewRig rig;
        LauncherModel& model = rig.model();
        model.setQuery(u"outil"_s);
        QVERIFY(model.search().items().size() >= 2);
        QCOMPARE(model.search().selection(), 0);
        const QImage image = rig.grab(u"search"_s);
        QCOMPARE(rig.view->width(), 720);
        QCOMPARE(image.width(), 720);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: a footer at y = 400
        // and 40 high has its bottom at 439 and fits a view of 440 with nothing below it.
        QCOMPARE(rig.view->height(), rig.child(u"footer"_s)->geometry().bottom() + 1);
        // No gap: the divider lies under the filter bar and the list under the divider.
        QCOMPARE(rig.child(u"divider"_s)->y(), rig.child(u"filterBar"_s)->geometry().bottom() + 1);
        QCOMPARE(rig.child(u"list"_s)->y(), rig.child(u"divider"_s)->y() + 1);
        // The bottom of the list is mapped into the view's coordinates, because y() is relative to
        // a widget's own parent and the list may be nested deeper than the footer.
        QCOMPARE(rig.child(u"footer"_s)->y(),
            rig.child(u"list"_s)
                ->mapTo(rig.view.get(), QPoint(0, rig.child(u"list"_s)->height()))
                .y());
        // Nothing reaches past the frame, however long its text.
        for (const QWidget* child : rig.view->findChildren<QWidget*>())
            if (child->isVisible() && !child->isWindow())
                QVERIFY2(rig.view->rect().contains(
                             QRect(child->mapTo(rig.view.get(), QPoint()), child->size())),
                    qPrintable(child->objectName()));
        QCOMPARE(rig.child(u"divider"_s)->height(), 1);
        QCOMPARE(rig.child(u"face"_s)->size(), QSize(40, 24));
        const QWidget* footer = rig.child(u"footer"_s);
        QCOMPARE(footer->geometry().bottom(), rig.view->height() - 1);

        // Outside the rounded corner nothing is drawn; inside, the panel, the outline on top.
        QCOMPARE(at(image, 0, 0).alpha(), 0);
        QCOMPARE(at(image, 2, rig.view->height() - 2).alpha(), 0);
        QCOMPARE(at(image, 8, 40), LauncherPalette::panel);
        // The samples sit on the one-pixel edge, away from the rounded corners: 360 is the middle
        // of the 720-pixel top side, and x = 0 is the left side.
        QCOMPARE(at(image, 360, 0), LauncherPalette::line);
        QCOMPARE(at(image, 0, 100), LauncherPalette::line);
        QCOMPARE(at(image, 40, footer->geometry().center().y()), LauncherPalette::footer);

        // The first row is selected: its fill and its Return mark; the second is clear.
        const QList<LauncherRow*> rows = rig.view->findChildren<LauncherRow*>();
        QVERIFY(rows.at(0)->selected());
        QVERIFY(!rows.at(1)->selected());
        // Sampled 4 pixels in and at half height, where the row's background is expected without
        // symbol or text over it.
        const QPoint first = rows.at(0)->mapTo(rig.view.get(), QPoint(4, rows.at(0)->height() / 2));
        const QPoint second
            = rows.at(1)->mapTo(rig.view.get(), QPoint(4, rows.at(1)->height() / 2));
        QCOMPARE(at(image, first.x(), first.y()), LauncherPalette::selectedRow);
        QCOMPARE(at(image, second.x(), second.y()), LauncherPalette::panel);
    }

    void headersAtEachChangeOfKind()
    {
        using Kind = LauncherItem::Kind;
        LauncherList list;
        // The kinds come back on purpose: a second run of apps after the link must get its own
        // header, so the list neither sorts nor groups what it is given. Four items in three runs
        // make seven entries.
        list.setItems({ item(Kind::app, u"A"_s), item(Kind::app, u"B"_s), item(Kind::link, u"C"_s),
                          item(Kind::app, u"D"_s) },
            0, u"Rien trouvé"_s);
        QStringList order;
        // Reads the direct children in the order they were added, which puts headers and rows into
        // one sequence to compare.
        for (const QObject* child : list.widget()->children())
            if (const auto* label = qobject_cast<const QLabel*>(child))
                order.append(label->text());
            else if (const auto* row = qobject_cast<const LauncherRow*>(child))
                order.append(row->item().title);
        QCOMPARE(order,
            (QStringList { u"APPS"_s, u"A"_s, u"B"_s, u"LIENS"_s, u"C"_s, u"APPS"_s, u"D"_s }));
    }

    void emptyListTexts_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        // An empty clipboard has a text of its own while nothing is typed; once there is a query,
        // the general text takes over, as the next row checks.
        QTest::newRow("clipboard, nothing typed")
            << u"clipboard"_s << QString() << u"Rien de copié pour l'instant."_s;
        QTest::newRow("clipboard, a query") << u"clipboard"_s << u"zzqx"_s << u"Rien trouvé"_s;
        QTest::newRow("bookmarks") << u"bookmarks"_s << QString() << u"Rien trouvé"_s;
        QTest::newRow("search") << u"search"_s << u"zzqx"_s << u"Rien trouvé"_s;
    }
    void emptyListTexts()
    {
        QFETCH(QString, mode);
        QFETCH(QString, query);
        ViewRig rig;
        rig.model().reset(modeNamed(mode));
        rig.model().setQuery(query);
        QVERIFY(rig.model().search().items().isEmpty());
        rig.settle();
        // Joining the texts makes a second visible label show up as "a/b", so the comparison also
        // fails when two messages are displayed together.
        QTEST(rig.visibleTexts(u"emptyList"_s).join(u"/"_s), "text");
    }

    void selectionScrollsIntoView()
    {
        // Twenty rows with a change of kind at the eleventh are enough to pass the height cap, and
        // they put a header among the rows to be scrolled.
        QList<LauncherItem> items;
        for (int n = 0; n < 20; ++n)
            items.append(item(
                n < 10 ? LauncherItem::Kind::app : LauncherItem::Kind::file, u"Ligne %1"_s.arg(n)));
        LauncherList list;
        list.setItems(items, 0, QString());
        list.resize(720, list.height());
        list.show();
        // The list stops growing: past its height it scrolls.
        QCOMPARE(list.height(), LauncherList::maxHeight);
        QCOMPARE(list.verticalScrollBar()->value(), 0);
        const QList<LauncherRow*>& rows = list.rows();
        // A row counts as shown when its whole rectangle lies inside the viewport; a row cut at an
        // edge does not.
        auto shown = [&](int index) {
            const QRect row(
                rows.at(index)->mapTo(list.viewport(), QPoint()), rows.at(index)->size());
            return list.viewport()->rect().contains(row);
        };
        // Row 15 has to start out of sight, or the scrolling check that follows would prove
        // nothing.
        QVERIFY(!shown(15));

        list.setSelection(15, true);
        QVERIFY(shown(15));
        QVERIFY(rows.at(15)->selected());
        // Brought just into view, not to the top.
        QCOMPARE(rows.at(15)->mapTo(list.viewport(), QPoint()).y() + rows.at(15)->height(),
            list.viewport()->height());

        // An index outside the list marks no row and leaves the scroll where it was.
        const int scrolled = list.verticalScrollBar()->value();
        list.setSelection(int(rows.size()) + 3, true);
        QCOMPARE(list.verticalScrollBar()->value(), scrolled);
        for (const LauncherRow* row : rows)
            QVERIFY(!row->selected());
        list.setSelection(-1, true);
        QCOMPARE(list.verticalScrollBar()->value(), scrolled);
    }

    void modelSelectionMarksTheRow()
    {
        ViewRig rig;
        LauncherModel& model = rig.model();
        model.setQuery(u"outil"_s);
        rig.settle();
        // Fetched after settle(), so that rows replaced by the new query are gone. The same
        // pointers are read again after the selection changes, so the existing rows must be the
        // ones that get marked.
        const QList<LauncherRow*> rows = rig.view->findChildren<LauncherRow*>();
        QVERIFY(rows.size() >= 3);
        model.search().setSelection(2);
        QVERIFY(rows.at(2)->selected());
        QVERIFY(!rows.at(0)->selected());
        // A list under the height cap shows every row without scrolling.
        auto* list = rig.child<LauncherList>(u"list"_s);
        // Being strictly under the cap shows that the rows set the height; a scroll maximum of 0
        // then means that nothing is left out of sight.
        QVERIFY(list->height() < LauncherList::maxHeight);
        QCOMPARE(list->verticalScrollBar()->maximum(), 0);
    }

    void rowClickRunsItsItem()
    {
        int ran = 0;
        LauncherItem runs = item(LauncherItem::Kind::action, u"Agir"_s);
        runs.run = [&ran] { ++ran; };
        LauncherItem plain = item(LauncherItem::Kind::action, u"Autre"_s);
        plain.symbol.reset();
        LauncherList list;
        // Index 5 names neither of the two items, so neither is given as the selected one.
        list.setItems({ runs, plain }, 5, QString());
        list.resize(600, 200);
        list.show();
        QTest::mouseClick(list.rows().at(0), Qt::LeftButton);
        QCOMPARE(ran, 1);
        // Without a symbol the row still draws its circle, in the accent.
        const QImage drawn = list.rows().at(1)->grab().toImage();
        bool accent = false;
        const QColor hue = LauncherPalette::accent;
        // Looks through a band 28 pixels wide near the left edge and stops at the first pixel
        // close to the accent. The three channel differences are summed, which leaves room for
        // smoothed edges: 10 off in each gives 30 and passes, 20 off in each gives 60 and does
        // not.
        for (int x = 8; x < 36 && !accent; ++x)
            for (int y = 0; y < drawn.height() && !accent; ++y) {
                const QColor pixel = drawn.pixelColor(x, y);
                accent = qAbs(pixel.red() - hue.red()) + qAbs(pixel.green() - hue.green())
                        + qAbs(pixel.blue() - hue.blue())
                    < 60;
            }
        QVERIFY(accent);
    }

    void chipsComeFromTheQuery()
    {
        ViewRig rig;
        LauncherModel& model = rig.model();
        rig.view->activateWindow();
        // "pdf" and "cette semaine" are read as filters and "rapport" stays plain text, so two
        // chips are expected.
        model.setQuery(u"rapport pdf cette semaine"_s);
        QCOMPARE(model.search().parsed().kind, std::optional(FileKind::pdf));
        rig.grab(u"chips"_s);
        QCOMPARE(rig.visibleTexts(u"chip"_s),
            (QStringList { u"Type : PDF"_s, u"Date : cette semaine"_s }));
        QVERIFY(rig.child(u"filterMenu"_s)->isVisibleTo(rig.view.get()));
        QCOMPARE(
            rig.visibleTexts(u"filterHint"_s), QStringList { u"compris depuis ta recherche"_s });
        const auto chips = rig.view->findChildren<LauncherChip*>(u"chip"_s);
        QCOMPARE(chips.first()->toolTip(), u"Retirer ce filtre"_s);
        QCOMPARE(chips.first()->accessibleName(), u"Retirer le filtre Type : PDF"_s);
        // Chips sit before the menu, in the order kind then date.
        QVERIFY(chips.at(0)->x() < chips.at(1)->x());
        QVERIFY(chips.at(1)->x() < rig.child(u"filterMenu"_s)->x());

        // Focus is taken away first, so that the later focused() check shows that removing a chip
        // gives it back to the field.
        rig.child<QLineEdit>(u"query"_s)->clearFocus();
        // The capsule is the hit shape: its square corner is not the chip.
        QTest::mouseClick(chips.first(), Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(model.query(), u"rapport pdf cette semaine"_s);
        QTest::mouseClick(chips.first(), Qt::LeftButton, {}, chips.first()->rect().center());
        // Just the words behind the clicked chip leave the query, without a double space where
        // they stood, and the date filter is still read from the rest.
        QCOMPARE(model.query(), u"rapport cette semaine"_s);
        QVERIFY(!model.search().parsed().kind);
        // Chips are looked up again by name from here on, since those in the earlier list may be
        // deleted by now.
        rig.settle();
        QCOMPARE(rig.visibleTexts(u"chip"_s), QStringList { u"Date : cette semaine"_s });
        QCOMPARE(rig.child<QLineEdit>(u"query"_s)->text(), u"rapport cette semaine"_s);
        QVERIFY(rig.view->focused());

        // Clipboard and bookmarks show no filter bar, whatever the query says.
        model.reset(LauncherModel::Mode::clipboard);
        // In search mode these words would give a kind and a date; here they must leave the bar
        // hidden.
        model.setQuery(u"pdf hier"_s);
        rig.settle();
        QVERIFY(!rig.child(u"filterBar"_s)->isVisibleTo(rig.view.get()));
    }

    void filterMenuAddsToTheQuery()
    {
        ViewRig rig;
        LauncherModel& model = rig.model();
        model.setQuery(u"rapport pdf"_s);
        rig.settle();
        QVERIFY(rig.visibleTexts(u"filterHint"_s).size() == 1);
        auto* face = rig.child<QAbstractButton>(u"filterMenu"_s);
        QCOMPARE(face->text(), u"+ Filtre"_s);
        auto* menu = rig.view->findChild<QMenu*>(u"filterMenuPopup"_s);
        QTest::mouseClick(face, Qt::LeftButton);
        QTRY_VERIFY(menu->isVisible());
        QStringList sections;
        QStringList entries;
        // A titled section of a QMenu is a separator action that carries text, so isSeparator()
        // tells the headings from the entries that can be chosen.
        for (const QAction* action : menu->actions())
            (action->isSeparator() ? sections : entries).append(action->text());
        QCOMPARE(sections, (QStringList { u"Type"_s, u"Date"_s }));
        QCOMPARE(entries,
            (QStringList { u"PDF"_s, u"Image"_s, u"Vidéo"_s, u"Document"_s, u"Tableur"_s,
                u"Dossier"_s, u"Aujourd'hui"_s, u"Hier"_s, u"Cette semaine"_s, u"Ce mois"_s,
                u"Cette année"_s }));

        // A kind replaces the kind already read; a date comes beside it.
        rig.child<QLineEdit>(u"query"_s)->clearFocus();
        // The action is triggered directly and not clicked, which leaves the popup open; hence the
        // close() after the loop.
        for (QAction* action : menu->actions())
            if (action->text() == u"Image")
                action->trigger();
        menu->close();
        // The expected word is taken from QueryFilter, so the test follows whatever word stands
        // for the kind. "pdf" must be gone, as a query holds one kind at a time.
        QCOMPARE(model.query(), u"rapport "_s + QueryFilter::kind(FileKind::image).word());
        QVERIFY(model.search().parsed().kind == FileKind::image);
        QVERIFY(rig.view->focused());
        // Triggering works on the closed menu too, as an action does not need its menu to be
        // visible.
        for (QAction* action : menu->actions())
            if (action->text() == u"Hier")
                action->trigger();
        QVERIFY(model.search().parsed().date == DateFilter::yesterday);
        QVERIFY(model.search().parsed().kind == FileKind::image);
        rig.settle();
        QCOMPARE(
            rig.visibleTexts(u"chip"_s), (QStringList { u"Type : Image"_s, u"Date : hier"_s }));
    }

    void dictationFollowsTheVoice()
    {
        ViewRig rig;
        auto* button = rig.child<QAbstractButton>(u"voice"_s);
        QVERIFY(!rig.child(u"dictation"_s)->isVisibleTo(rig.view.get()));
        QCOMPARE(button->toolTip(), u"Parler à Tavio : j'envoie dès que tu t'arrêtes"_s);
        QCOMPARE(button->accessibleName(), u"Parler à Tavio"_s);

        rig.listen();
        QVERIFY(rig.voice.listening());
        QVERIFY(rig.child(u"dictation"_s)->isVisibleTo(rig.view.get()));
        auto* text = rig.child<QLabel>(u"dictationText"_s);
        QCOMPARE(text->text(), u"J'écoute… parle, j'envoie dès que tu t'arrêtes."_s);
        // The colour tells the waiting text from words really heard, which the check after the
        // report expects in another colour.
        QCOMPARE(text->palette().color(QPalette::WindowText), LauncherPalette::quiet);
        QCOMPARE(button->toolTip(), u"Envoyer maintenant"_s);
        QCOMPARE(button->accessibleName(), u"Arrêter et envoyer"_s);
        QImage image = rig.grab(u"listening"_s);
        const QPoint centre = button->mapTo(rig.view.get(), button->rect().center());
        // The stop disc is red around its square.
        QCOMPARE(at(image, centre.x() - 6, centre.y()), LauncherPalette::recording);

        // Words heard replace the waiting text, in ink, three lines at most.
        QString words;
        // Sixty times 16 characters makes 960, far more than one line holds. The label must keep
        // the whole text while its height stays within the cap.
        for (int n = 0; n < 60; ++n)
            words += u"encore des mots "_s;
        rig.recognizer.report(words);
        QCOMPARE(text->text(), words);
        QCOMPARE(text->palette().color(QPalette::WindowText), LauncherPalette::ink);
        rig.grab(u"dictation"_s);
        QVERIFY(text->height() <= 3 * text->fontMetrics().lineSpacing());
        QVERIFY(text->height() > text->fontMetrics().lineSpacing());

        // The button ends the capture.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!rig.voice.listening());
        QVERIFY(!rig.child(u"dictation"_s)->isVisibleTo(rig.view.get()));
    }

    void bodiesOfTheirModes()
    {
        ViewRig rig;
        LauncherModel& model = rig.model();
        // Created without a parent and handed to the view. It is later found below the body
        // widget, so it is destroyed with that tree and the test must not delete it.
        auto* ask = new QWidget;
        ask->setObjectName(u"askBody"_s);
        ask->setFixedHeight(200);
        rig.view->setBody(LauncherModel::Mode::ask, ask);
        rig.settle();
        QVERIFY(!ask->isVisibleTo(rig.view.get()));
        QVERIFY(rig.child(u"searchBody"_s)->isVisibleTo(rig.view.get()));

        model.reset(LauncherModel::Mode::ask);
        // The search by name must return this very widget, so a body previously set for the mode
        // may not come up in its place.
        QCOMPARE(rig.child(u"body"_s)->findChild<QWidget*>(u"askBody"_s), ask);
        QVERIFY(ask->isVisibleTo(rig.view.get()));
        QVERIFY(!rig.child(u"searchBody"_s)->isVisibleTo(rig.view.get()));
        const int before = rig.view->height();
        // A body that grows by itself makes the view grow with it.
        ask->setFixedHeight(260);
        QTRY_COMPARE(rig.view->height(), before + 60);
        rig.grab(u"ask"_s);
        QCOMPARE(rig.view->height(), rig.child(u"footer"_s)->geometry().bottom() + 1);

        // A form without a body of its own yet shows nothing between header and footer.
        model.forms().startNewLink();
        rig.settle();
        QVERIFY(!ask->isVisibleTo(rig.view.get()));
        QVERIFY(!rig.child(u"searchBody"_s)->isVisibleTo(rig.view.get()));
    }

    void flashLineAndFocus()
    {
        ViewRig rig;
        LauncherModel& model = rig.model();
        QVERIFY(rig.view->focused());
        QVERIFY(!rig.child(u"flash"_s)->isVisibleTo(rig.view.get()));
        model.setFlash(u"Lien enregistré."_s);
        QVERIFY(rig.child(u"flash"_s)->isVisibleTo(rig.view.get()));
        QCOMPARE(rig.text(u"flash"_s), u"Lien enregistré."_s);
        // The field is bound both ways.
        auto* field = rig.child<QLineEdit>(u"query"_s);
        // Typed into an empty field, so the model must end up with exactly these letters; the
        // opposite direction follows, where a query set on the model replaces the field's text.
        QTest::keyClicks(field, u"wi"_s);
        QCOMPARE(model.query(), u"wi"_s);
        model.setQuery(u"outil"_s);
        QCOMPARE(field->text(), u"outil"_s);
        // No value, as opposed to an empty text, is what takes the line away.
        model.setFlash(std::nullopt);
        QVERIFY(!rig.child(u"flash"_s)->isVisibleTo(rig.view.get()));
    }
};

TAVIO_TEST(LauncherViewTest)
#include "LauncherViewTest.moc"
