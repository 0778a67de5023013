/*
 * Runs the launcher's named actions through a ChatRig and checks what each one answers and leaves
 * behind: the sentence returned, the trace lines and buttons on the last chat turn, and the
 * requests that reached the rig's scripted hub and runner servers. Each test builds its own rig,
 * so no cache, timer or queued reply carries over between tests. Files and replies are mostly put
 * in place before make() builds the model; actions then go through perform(). Tests that read the
 * last turn call holdQuestion() first, because the transcript is written only while a question is
 * being asked.
 */
#include "ChatRig.h"

#include "Base/Calendar.h"
#include "Hub/HubPaths.h"
#include "Launch/ReminderWording.h"
#include "Launch/WindowAction.h"
#include "support/TestMain.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;

namespace {

using Arguments = QMap<QString, QString>;

// The leading slash turns the HubPaths result into the absolute path under which the server
// receives and matches the request.
const QString missionsCreate = u"/"_s + HubPaths::api(HubPaths::work(u"missions/create"_s));
const QString tickets = u"/"_s + HubPaths::api(HubPaths::tickets());
const QString homePath = u"/"_s + HubPaths::api(HubPaths::work(u"home"_s));
const QString figuresPath = u"/"_s + HubPaths::api(HubPaths::work(u"figures"_s));
const QString costsPath = u"/api/v1/costs/by-project"_s;
const QString projectsPath = u"/api/v1/projects"_s;

// Shared by window 9 in prepare() and by the model's previousApp. The two must stay equal, so that
// the placement actions find a window belonging to the app that was in front.
constexpr qint64 otherPid = 4242;

} // namespace

// Qt Test runs the private slots as tests and feeds a slot with the rows of the one named like it
// plus "_data". Renaming one of a pair without the other cuts the test off from its table.
class LauncherExecutorTest : public QObject {
    Q_OBJECT

private:
    // What a row of the table needs before the call.
    static void prepare(ChatRig& rig, const QStringList& setup)
    {
        // The steps run in this fixed order, whatever their order in the list. "timer" is not
        // handled here, as it needs the assistant: performsEachAction() does it after make(). A
        // failing QVERIFY returns from this helper only; the calling test goes on.
        TempEnv& env = rig.env();
        // Without a file the store offers its starter links.
        QVERIFY(env.writeFile(env.data() + u"/Tavio/links.json"_s,
            setup.contains(u"links"_s) ? ChatFixtures::twoLinks : QByteArray("[]")));
        if (setup.contains(u"app"_s))
            QVERIFY(env.writeFile(
                env.data() + u"/applications/editeur.desktop"_s, ChatFixtures::editorEntry));
        if (setup.contains(u"hub"_s))
            rig.connectHub();
        // A placement needs a window, a screen to place it on and its current frame. The id 9 ties
        // the frame to the window, and a 300 by 300 frame at (100, 100) fills no half of the
        // screen, so placing it is a real change.
        if (setup.contains(u"window"_s)) {
            rig.windows.setWindows({ FocusedWindow { 9, u"Texte"_s, otherPid } });
            rig.windows.setScreens(
                { ScreenArea { QRect(0, 0, 1000, 800), QRect(0, 0, 1000, 800) } });
            rig.windows.setWindowFrame(9, QRect(100, 100, 300, 300));
        }
        // 8 is the length of "project:", so "project:Acme" queues a created project whose client
        // is "Acme" and a bare "project:" queues one with an empty client. Each such step provides
        // one reply, for one creation.
        for (const QString& step : setup)
            if (step.startsWith(u"project:"_s))
                rig.hub.enqueue("POST", missionsCreate,
                    Reply::json(201, ChatFixtures::project(step.mid(8).toUtf8(), {})));
    }

private Q_SLOTS:
    void performsEachAction_data()
    {
        // Every row must stream its values in this order and with these types: name, arguments,
        // setup, result, trace.
        QTest::addColumn<QString>("name");
        QTest::addColumn<Arguments>("arguments");
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("trace"); // empty: none

        // The title comes from the program's own wording, so the placement rows follow if that
        // wording changes.
        const QString window = title(WindowAction::leftHalf);
        QTest::newRow("unknown name") << u"ouvrir"_s << Arguments() << QStringList()
                                      << u"Action inconnue : ouvrir."_s << QString();
        QTest::newRow("no links") << u"liste_liens"_s << Arguments() << QStringList()
                                  << u"Aucun lien rapide."_s << QString();
        QTest::newRow("links in store order")
            << u"liste_liens"_s << Arguments() << QStringList { u"links"_s }
            << u"Liens : Wiki, Recherche"_s << QString();
        // With no links the list after "Liens : " is empty, so the expected sentence ends with
        // that trailing space.
        QTest::newRow("a link among none")
            << u"ouvrir_lien"_s << Arguments { { u"nom"_s, u"wiki"_s } } << QStringList()
            << u"Aucun lien ne correspond à « wiki ». Liens : "_s << QString();
        // Spaces, line break and case are ignored when matching, but the answer and the trace use
        // the stored name: "  wiki\n" gives "Wiki".
        QTest::newRow("a link, trimmed")
            << u"ouvrir_lien"_s << Arguments { { u"nom"_s, u"  wiki\n"_s } }
            << QStringList { u"links"_s } << u"Lien « Wiki » ouvert."_s << u"↳ ouvert : Wiki"_s;
        // A link with a blank to fill is not opened. It is shown for completion, and the trace
        // says "à remplir" where an opened link has "ouvert".
        QTest::newRow("a link asking for text")
            << u"ouvrir_lien"_s << Arguments { { u"nom"_s, u"recherche"_s } }
            << QStringList { u"links"_s }
            << u"Le lien « Recherche » attend du texte : je l'ai affiché, Nilo va le remplir."_s
            << u"↳ à remplir : Recherche"_s;
        // The name asked for has no accent and is only part of the full one, yet it matches; the
        // answer gives the full name.
        QTest::newRow("an app") << u"ouvrir_app"_s << Arguments { { u"nom"_s, u"editeur"_s } }
                                << QStringList { u"app"_s }
                                << u"App « Éditeur de texte » ouverte."_s
                                << u"↳ ouvert : Éditeur de texte"_s;
        QTest::newRow("no such app")
            << u"ouvrir_app"_s << Arguments { { u"nom"_s, u"tableur"_s } }
            << QStringList { u"app"_s } << u"Aucune app installée ne s'appelle « tableur »."_s
            << QString();
        // Without an "action" argument the timer is asked to stop. It is at rest here, so nothing
        // changes and no trace is left.
        QTest::newRow("stop a stopped timer") << u"minuteur"_s << Arguments() << QStringList()
                                              << u"Le minuteur est déjà arrêté."_s << QString();
        // The value is trimmed and compared without case or accents, so " DÉMARRER " counts as
        // "demarrer".
        QTest::newRow("start, any case and accents")
            << u"minuteur"_s << Arguments { { u"action"_s, u" DÉMARRER "_s } } << QStringList()
            << u"Minuteur démarré."_s << u"↳ minuteur démarré"_s;
        QTest::newRow("start a running timer")
            << u"minuteur"_s << Arguments { { u"action"_s, u"demarrer"_s } }
            << QStringList { u"timer"_s } << u"Le minuteur tourne déjà."_s << QString();
        // A value made of spaces counts as a missing one and means stop; the "timer" step has set
        // the timer running first.
        QTest::newRow("blank action stops")
            << u"minuteur"_s << Arguments { { u"action"_s, u"  "_s } } << QStringList { u"timer"_s }
            << u"Minuteur arrêté."_s << u"↳ minuteur arrêté"_s;
        QTest::newRow("reminder not understood")
            << u"rappel"_s
            << Arguments { { u"texte"_s, u"appeler"_s }, { u"quand"_s, u"un jour"_s } }
            << QStringList()
            << u"Je n'ai pas compris « un jour » : j'ai ouvert le formulaire de rappel pour que "
               u"Nilo choisisse le moment."_s
            << u"↳ formulaire de rappel"_s;
        // A moment alone does not make a reminder. Without "texte" the form opens just as for an
        // unreadable moment, and the sentence quotes "quand" all the same.
        QTest::newRow("reminder without its text")
            << u"rappel"_s << Arguments { { u"quand"_s, u"demain à 9h"_s } } << QStringList()
            << u"Je n'ai pas compris « demain à 9h » : j'ai ouvert le formulaire de rappel pour "
               u"que Nilo choisisse le moment."_s
            << u"↳ formulaire de rappel"_s;
        // The title is trimmed before it is tested, so " \n" is empty and the default "Note"
        // replaces it.
        QTest::newRow("note titled by default")
            << u"note"_s << Arguments { { u"titre"_s, u" \n"_s }, { u"contenu"_s, u"idée"_s } }
            << QStringList() << u"Note « Note » créée et ouverte."_s << u"↳ note : Note"_s;
        QTest::newRow("notes app absent")
            << u"note_odrin"_s << Arguments { { u"titre"_s, u"Idée"_s } } << QStringList()
            << u"Odrin n'est pas installé sur cet ordinateur."_s << QString();
        QTest::newRow("placement by raw value")
            << u"fenetre"_s << Arguments { { u"position"_s, u"leftHalf"_s } }
            << QStringList { u"window"_s } << u"Fenêtre placée : "_s + window + u"."_s
            << u"↳ fenêtre : "_s + window;
        // The title is accepted as well as the raw value, and compared without case or accents:
        // "MOITIE gauche" lands on the same placement as "leftHalf".
        QTest::newRow("placement by folded title")
            << u"fenetre"_s << Arguments { { u"position"_s, u"MOITIE gauche"_s } }
            << QStringList { u"window"_s } << u"Fenêtre placée : "_s + window + u"."_s
            << u"↳ fenêtre : "_s + window;
        // A window is present, so the refusal can only come from the position.
        QTest::newRow("unknown placement")
            << u"fenetre"_s << Arguments { { u"position"_s, u"diagonale"_s } }
            << QStringList { u"window"_s } << u"Position inconnue : diagonale."_s << QString();
        // The reverse of the row above: the position is valid and the window is missing.
        QTest::newRow("no window to place")
            << u"fenetre"_s << Arguments { { u"position"_s, u"maximize"_s } } << QStringList()
            << u"Aucune fenêtre à placer (ou Accessibilité non autorisée)."_s << QString();
        QTest::newRow("clipboard list")
            << u"presse_papiers"_s << Arguments() << QStringList()
            << u"Historique du presse-papiers affiché."_s << u"↳ presse-papiers"_s;
        QTest::newRow("file search")
            << u"chercher_fichiers"_s << Arguments { { u"texte"_s, u"rapport"_s } } << QStringList()
            << u"Recherche « rapport » affichée dans le lanceur."_s << u"↳ recherche : rapport"_s;
        // The hub is connected, so the refusal comes from the blank name and not from the
        // connection.
        QTest::newRow("project without a name")
            << u"creer_projet"_s << Arguments { { u"nom"_s, u"  "_s } } << QStringList { u"hub"_s }
            << u"Il me faut le nom du projet."_s << QString();
        QTest::newRow("project without the hub")
            << u"creer_projet"_s << Arguments { { u"nom"_s, u"Site"_s } } << QStringList()
            << u"Tavio n'est pas connecté à Orbeline."_s << QString();
        // The request says "acme" and the hub's reply "Acme"; the sentence and the trace take the
        // reply's spelling.
        QTest::newRow("project for its client")
            << u"creer_projet"_s
            << Arguments { { u"nom"_s, u"Site"_s }, { u"client"_s, u"acme"_s } }
            << QStringList { u"hub"_s, u"project:Acme"_s }
            << u"Projet « Site » créé dans Orbeline pour Acme."_s
            << u"↳ projet créé : Site · Acme"_s;
        // An unmatched client does not undo the creation. The sentence says the client must be
        // attached by hand, and the trace drops the " · client" part.
        QTest::newRow("project, client not found")
            << u"creer_projet"_s
            << Arguments { { u"nom"_s, u"Site"_s }, { u"client"_s, u"Zorg"_s } }
            << QStringList { u"hub"_s, u"project:"_s }
            << u"Projet « Site » créé dans Orbeline (client « Zorg » introuvable ou ambigu dans "
               u"Orbeline : à rattacher à la main)."_s
            << u"↳ projet créé : Site"_s;
        // Same hub reply as the row above. Only the absence of a "client" argument removes the
        // warning.
        QTest::newRow("project, no client asked")
            << u"creer_projet"_s << Arguments { { u"nom"_s, u"Site"_s } }
            << QStringList { u"hub"_s, u"project:"_s } << u"Projet « Site » créé dans Orbeline."_s
            << u"↳ projet créé : Site"_s;
    }
    // Plays one row on a fresh rig: setup, model, timer, front app, held question, then the
    // action. The returned sentence is compared first, then the marks on the chat turn.
    void performsEachAction()
    {
        QFETCH(QString, name);
        // The alias is needed by the macro: written out, the comma in QMap<QString, QString> would
        // split it into two macro arguments.
        QFETCH(Arguments, arguments);
        QFETCH(QStringList, setup);
        QFETCH(QString, trace);
        ChatRig rig;
        prepare(rig, setup);
        LauncherModel& model = rig.make();
        // One toggle from rest leaves the timer running. It comes after make() because the timer
        // is reached through the assistant.
        if (setup.contains(u"timer"_s))
            rig.launcher.rig.assistant->timer().toggle();
        model.previousApp = FrontApplication { u"editeur"_s, u"Éditeur"_s, otherPid };
        // Without a held question the executor leaves the transcript alone, so turns() would be
        // empty and last() below would have nothing to return.
        rig.holdQuestion();

        QTEST(rig.perform(name, arguments), "result");
        const Turn& reply = model.chat().turns().last();
        // An empty trace column means no action line at all, not one empty line. Refusals and
        // plain listings are such rows.
        QCOMPARE(reply.actions, trace.isEmpty() ? QStringList() : QStringList { trace });
        QVERIFY(reply.buttons.isEmpty());
    }

    // Checks the effects behind the sentences, on a single rig. The order matters: the search must
    // clear the link left pending just before it, and the second timer call stops what the first
    // started. No question is held, so these effects do not depend on one.
    void actionsLeaveTheirMark()
    {
        ChatRig rig;
        prepare(rig, { u"links"_s, u"app"_s, u"window"_s });
        LauncherModel& model = rig.make();
        model.previousApp = FrontApplication { u"editeur"_s, u"Éditeur"_s, otherPid };
        Assistant& assistant = *rig.launcher.rig.assistant;

        rig.perform(u"ouvrir_lien"_s, { { u"nom"_s, u"wiki"_s } });
        QCOMPARE(rig.workspace().opened().last().url, QUrl(u"https://wiki.vun.fr/"_s));
        // Opening a link from the chat must not close the launcher.
        QCOMPARE(rig.launcher.closed, 0);
        rig.perform(u"ouvrir_app"_s, { { u"nom"_s, u"éditeur"_s } });
        QVERIFY(rig.workspace().opened().last().desktopEntry->endsWith(u"/editeur.desktop"_s));

        // This link waits for its text: the launcher goes into argument mode and keeps the link as
        // pending.
        rig.perform(u"ouvrir_lien"_s, { { u"nom"_s, u"recherche"_s } });
        QVERIFY(model.mode() == LauncherMode::argument);
        QCOMPARE(model.forms().pendingLink()->name, u"Recherche"_s);

        rig.perform(u"chercher_fichiers"_s, { { u"texte"_s, u"rapport"_s } });
        QVERIFY(model.mode() == LauncherMode::search);
        QCOMPARE(model.query(), u"rapport"_s);
        // Moving to the search has to drop the pending link, or the field would still belong to
        // "Recherche".
        QCOMPARE(model.forms().pendingLink(), std::nullopt);
        rig.perform(u"presse_papiers"_s);
        QVERIFY(model.mode() == LauncherMode::clipboard);

        rig.perform(u"minuteur"_s, { { u"action"_s, u"demarrer"_s } });
        QVERIFY(assistant.timer().tracker().isRunning());
        rig.perform(u"minuteur"_s);
        QVERIFY(!assistant.timer().tracker().isRunning());

        rig.perform(u"fenetre"_s, { { u"position"_s, u"leftHalf"_s } });
        QCOMPARE(rig.windows.placed().size(), 1);

        // The folder setting is changed after make(), so the action has to read it when the note
        // is written. It points inside the rig's temporary environment.
        const QString folder = rig.env().path(u"notes"_s);
        rig.launcher.rig.defaults.set(u"notes.folder"_s, folder);
        rig.perform(u"note"_s, { { u"titre"_s, u"Courses"_s }, { u"contenu"_s, u"pain"_s } });
        const QStringList notes = QDir(folder).entryList(QDir::Files);
        QCOMPARE(notes.size(), 1);
        // The leading space shows that the file name carries something before the title, so only
        // its end is compared.
        QVERIFY(notes.first().endsWith(u" Courses.md"_s));

        // The fallback puts the text in the field; the phrase read is "quand", then "texte".
        rig.perform(u"rappel"_s, { { u"texte"_s, u"appeler"_s }, { u"quand"_s, u"un jour"_s } });
        QCOMPARE(model.query(), u"appeler"_s);
        QVERIFY(model.mode() == LauncherModel::Mode::newReminder);
        QCOMPARE(model.flash(),
            std::optional(u"Je n'ai pas compris quand. Choisis le moment, puis ↵."_s));
        // Falling back to the form must not store a reminder as well.
        QVERIFY(assistant.reminders().all().isEmpty());
    }

    // A readable moment creates the reminder at once. The sentence and the trace are rebuilt here
    // from the rig clock's now and the current calendar, so both sides word the date from the same
    // instant.
    void remindersReadWhenThenText()
    {
        ChatRig rig;
        LauncherModel& model = rig.make();
        rig.holdQuestion();
        const QDateTime now = rig.launcher.rig.clock.now();
        const Calendar calendar = Calendar::current();
        // "quand" empty: the time inside "texte" still counts.
        const QString result = rig.perform(u"rappel"_s,
            { { u"texte"_s, u"appeler la banque à 15h"_s }, { u"quand"_s, QString() } });
        QCOMPARE(rig.launcher.rig.assistant->reminders().all().size(), 1);
        const QDateTime due = rig.launcher.rig.assistant->reminders().all().first().due;
        // "à 15h" must come out as 15:00 once converted to UTC, so the local time the phrase is
        // read in has to be UTC here.
        QCOMPARE(due.toUTC().time(), QTime(15, 0));
        // The moment was found inside the text, and the text is kept whole: "à 15h" stays in the
        // reminder's name.
        QCOMPARE(result,
            u"Rappel « appeler la banque à 15h » créé pour "_s + reminderSpoken(due, now, calendar)
                + u"."_s);
        QCOMPARE(model.chat().turns().last().actions,
            QStringList {
                u"↳ rappel : appeler la banque à 15h · "_s + reminderWhen(due, now, calendar) });
    }

    // The same rig is used before and after holdQuestion(). The first call returns its sentence
    // and leaves no turn; the later ones write on the held turn.
    void theTranscriptIsTouchedOnlyWhileAsking()
    {
        ChatRig rig;
        rig.connectHub();
        LauncherModel& model = rig.make();
        // Not asking: the text comes back, the transcript stays.
        QCOMPARE(
            rig.perform(u"minuteur"_s, { { u"action"_s, u"demarrer"_s } }), u"Minuteur démarré."_s);
        QVERIFY(model.chat().turns().isEmpty());

        // Both calls below read the figures path, so one 404 is queued for each.
        rig.hub.enqueue("GET", figuresPath, Reply::text(404, u"non"_s));
        rig.hub.enqueue("GET", figuresPath, Reply::text(404, u"non"_s));
        rig.holdQuestion();
        const QString missing
            = u"Orbeline ne donne pas encore « Mes chiffres » : regarde dans Garno."_s;
        QCOMPARE(rig.perform(u"devis_a_relancer"_s), missing);
        QCOMPARE(rig.perform(u"factures_en_retard"_s), missing);
        // The same button once, however many calls bring it.
        const Turn& reply = model.chat().turns().last();
        QCOMPARE(reply.buttons.size(), 1);
        QCOMPARE(reply.buttons.first().title, u"Ouvrir Garno"_s);
        QVERIFY(reply.buttons.first().app == VunApp::garno);
        // A failed read may offer a button, but it leaves no "lu" line, since nothing was read.
        QVERIFY(reply.actions.isEmpty());
    }

    // Calls the executor through the ActionPerformer interface with a callback, as a caller
    // outside the chat does, instead of through the rig's perform().
    void theConnectorGetsTheResult()
    {
        ChatRig rig;
        prepare(rig, {});
        LauncherModel& model = rig.make();
        ActionPerformer& performer = model.executor();
        std::optional<QString> answered;
        // Kept apart from the answer, because an empty optional would look the same as a callback
        // that never ran.
        bool called = false;
        performer.perform(u"liste_liens"_s, {}, [&](std::optional<QString> result) {
            called = true;
            answered = result;
        });
        // Keeps the event loop turning until the callback has run, so the test holds whether the
        // answer comes at once or later.
        QVERIFY(QTest::qWaitFor([&] { return called; }));
        QCOMPARE(answered, std::optional(u"Aucun lien rapide."_s));
    }

    // The address comes from the hub's reply. Only http and https ones are opened; the project is
    // announced as created in every row.
    void projectAddressesOpenOnlyOnTheWeb_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QByteArray("https://hub.vun.fr/projets/7") << true;
        QTest::newRow("http") << QByteArray("http://hub.vun.fr/projets/7") << true;
        QTest::newRow("a file") << QByteArray("file:///etc/passwd") << false;
        QTest::newRow("another scheme") << QByteArray("odrin://open?file=x") << false;
    }
    void projectAddressesOpenOnlyOnTheWeb()
    {
        QFETCH(QByteArray, url);
        ChatRig rig;
        rig.connectHub();
        // The client is left empty, so the sentence is the same for all rows and only the address
        // varies.
        rig.hub.enqueue("POST", missionsCreate, Reply::json(201, ChatFixtures::project({}, url)));
        rig.make();
        QCOMPARE(rig.perform(u"creer_projet"_s, { { u"nom"_s, u"Site"_s } }),
            u"Projet « Site » créé dans Orbeline."_s);
        QTEST(!rig.workspace().opened().isEmpty(), "opened");
        // Rows that open nothing have an empty list, on which last() must not be called.
        if (!rig.workspace().opened().isEmpty())
            QCOMPARE(rig.workspace().opened().last().url, QUrl(QString::fromUtf8(url)));
    }

    // With no connection, each hub read answers from the launcher alone. The request count at the
    // end proves that nothing was sent.
    void readsWithoutTheHubSendNothing()
    {
        ChatRig rig;
        rig.make();
        for (const QString& name : { u"tickets_ouverts"_s, u"messages_en_attente"_s,
                 u"bugs_a_traiter"_s, u"devis_a_relancer"_s, u"factures_en_retard"_s })
            QCOMPARE(rig.perform(name), u"Tavio n'est pas connecté à Orbeline."_s);
        QCOMPARE(rig.perform(u"fiche_client"_s, { { u"client"_s, u"Acme"_s } }),
            u"Tavio n'est pas connecté à Orbeline."_s);
        // Neither a name nor a connection here: the missing name is reported, so it is checked
        // before the hub.
        QCOMPARE(rig.perform(u"fiche_client"_s), u"Il me faut le nom du client."_s);
        QCOMPARE(rig.hub.requestCount(), 0);
    }

    // When the ticket list fails, the tickets of the home digest are used instead. The answer,
    // trace and button do not show that a fallback took place.
    void ticketsFallBackToTheDigest()
    {
        ChatRig rig;
        rig.connectHub();
        rig.hub.always("GET", tickets, Reply::text(500, u"panne"_s));
        rig.hub.enqueue("GET", homePath, Reply::json(200, ChatFixtures::home));
        rig.hub.enqueue("GET", homePath, Reply::text(503, u"panne"_s));
        LauncherModel& model = rig.make();
        rig.holdQuestion();

        QCOMPARE(rig.perform(u"tickets_ouverts"_s), u"1 ticket ouvert :\n- #T-3 · Imprimante"_s);
        const Turn& reply = model.chat().turns().last();
        QCOMPARE(reply.actions, QStringList { u"↳ lu : tickets ouverts"_s });
        const QList<FamilyButton> nyra { FamilyButton { u"Ouvrir Nyra"_s, VunApp::nyra } };
        QCOMPARE(reply.buttons, nyra);

        // HubClient caches the digest: a fresh client reads the failing one.
        ChatRig other;
        // Both sources fail here, with 500 for the list and 403 for the digest. The sentence words
        // the 403, so the last failure is the one reported.
        other.connectHub();
        other.hub.always("GET", tickets, Reply::text(500, u"panne"_s));
        other.hub.always("GET", homePath, Reply::text(403, u"non"_s));
        other.make();
        QCOMPARE(other.perform(u"tickets_ouverts"_s),
            u"Tickets illisibles : Orbeline refuse : ce compte n'a pas le droit de faire ça."_s);
    }

    // Only a 404, meaning the hub does not serve the figures yet, sends the user to Garno with a
    // button. A 403 has its own sentence, and the 500 row gives the status code.
    void figuresFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("buttons");
        QTest::newRow("404")
            << 404 << u"Orbeline ne donne pas encore « Mes chiffres » : regarde dans Garno."_s << 1;
        QTest::newRow("403") << 403
                             << u"« Mes chiffres » sont réservés aux associés dans Orbeline."_s
                             << 0;
        QTest::newRow("500") << 500 << u"Chiffres illisibles : Orbeline a répondu 500."_s << 0;
    }
    void figuresFailures()
    {
        QFETCH(int, status);
        QFETCH(int, buttons);
        ChatRig rig;
        rig.connectHub();
        rig.hub.always("GET", figuresPath, Reply::fixed(status));
        LauncherModel& model = rig.make();
        rig.holdQuestion();
        QTEST(rig.perform(u"factures_en_retard"_s), "result");
        QCOMPARE(model.chat().turns().last().buttons.size(), buttons);
        QVERIFY(model.chat().turns().last().actions.isEmpty());
    }

    // Three states of the runner in turn: no key, an unreadable answer, a good one.
    void aiCostFromTheRunner()
    {
        ChatRig rig;
        rig.make();
        // No key file: no request.
        QCOMPARE(rig.perform(u"cout_ia_du_mois"_s),
            u"Ruddo n'est pas sur cet ordinateur : pas de coût IA à lire."_s);
        QCOMPARE(rig.runner.requestCount(), 0);

        // Written after make() and effective on the next call, so the key file is looked up when
        // the action runs and not at start.
        rig.writeKey();
        // Status 200 is not enough: a body that is not JSON is reported as a runner that does not
        // answer.
        rig.runner.enqueue("GET", costsPath, Reply::fixed(200, "pas du json", "text/plain"));
        QVERIFY(rig.perform(u"cout_ia_du_mois"_s).startsWith(u"Ruddo ne répond pas : "_s));
        QCOMPARE(rig.runner.lastRequest().header("authorization"), QByteArray("Bearer cle-runner"));

        rig.runner.enqueue("GET", costsPath, Reply::json(200, ChatFixtures::costs));
        rig.holdQuestion();
        QVERIFY(rig.perform(u"cout_ia_du_mois"_s).startsWith(u"Coût IA estimé ce mois-ci : "_s));
        QCOMPARE(
            rig.model().chat().turns().last().actions, QStringList { u"↳ lu : coût IA du mois"_s });
    }

    // Each app has its own sources: quennel the runner, marjolet the hub, elvane both. The two
    // counts at the end of a row are the requests expected on each server.
    void openProjectAsksOnlyItsSources_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("runnerCalls");
        QTest::addColumn<int>("hubCalls");
        // App and name are both wrong, and the app is the one reported, so it is checked first and
        // nothing is requested.
        QTest::newRow("unknown app before the name")
            << u"tavio"_s << QString() << u"App inconnue : choisis marjolet, elvane ou quennel."_s
            << 0 << 0;
        QTest::newRow("no name") << u"Élvane"_s << QString() << u"Il me faut le nom du projet."_s
                                 << 0 << 0;
        QTest::newRow("quennel never asks the hub")
            << u"quennel"_s << u"inconnu"_s
            << u"Aucun projet ne s'appelle « inconnu » dans Ruddo."_s << 1 << 0;
        QTest::newRow("marjolet never asks the runner")
            << u"marjolet"_s << u"inconnu"_s
            << u"Aucun projet ne s'appelle « inconnu » dans tes projets Orbeline."_s << 0 << 1;
        // Both servers answer 500, and the sentence still only says that the project was not
        // found, naming the sources that were asked.
        QTest::newRow("elvane asks both, failures are silent")
            << u"ELVANE"_s << u"inconnu"_s
            << u"Aucun projet ne s'appelle « inconnu » dans Ruddo ni dans Orbeline."_s << 1 << 1;
        // The project is looked up before the app: the runner gets its request even though the app
        // turns out not to be installed.
        QTest::newRow("found, app not installed")
            << u"quennel"_s << u"tavio"_s << u"Quennel n'est pas installé sur cet ordinateur."_s
            << 1 << 0;
    }
    void openProjectAsksOnlyItsSources()
    {
        QFETCH(QString, app);
        QFETCH(QString, name);
        ChatRig rig;
        rig.connectHub();
        rig.writeKey();
        // Only the "found" row asks for this name, so it alone gets a real project list. In the
        // first row "tavio" is the app, not the name.
        if (name == u"tavio"_s)
            rig.runner.always("GET", projectsPath, Reply::json(200, ChatFixtures::projects));
        else
            rig.runner.setDefaultReply(Reply::fixed(500));
        rig.hub.setDefaultReply(Reply::fixed(500));
        rig.make();
        QTEST(rig.perform(u"ouvrir_projet"_s, { { u"nom"_s, name }, { u"app"_s, app } }), "result");
        QTEST(rig.runner.requestCount(), "runnerCalls");
        QTEST(rig.hub.requestCount(), "hubCalls");
    }

    // Proves by timing that the digest and the other reads do not wait for each other.
    void myDayReadsBothAtOnce()
    {
        ChatRig rig;
        rig.connectHub();
        // Every reply is held for 300 ms. Reads made one after the other would then arrive at
        // least 300 ms apart, while the limit below is 250. The lists are empty, so "Point équipe"
        // has to come from the digest.
        rig.hub.setDefaultReply(Reply::json(200, QByteArray(R"({"data": []})")).delayed(300));
        rig.hub.always("GET", homePath, Reply::json(200, ChatFixtures::home).delayed(300));
        rig.calendar.setAccess(CalendarSource::Access::denied); // the day takes the hub's events
        LauncherModel& model = rig.make();
        rig.holdQuestion();
        QVERIFY(rig.perform(u"ma_journee"_s).contains(u"Point équipe"_s));
        QCOMPARE(model.chat().turns().last().actions, QStringList { u"↳ lu : ma journée"_s });
        // The digest and the first of the waiting reads went out together.
        QVERIFY(rig.hub.requestCount() >= 2);
        const QList<HttpServer::Request>& sent = rig.hub.requests();
        QStringList paths { sent.at(0).path, sent.at(1).path };
        // The two requests may arrive in either order, so the paths are sorted and the expected
        // list is written in sorted order. The time gap is absolute for the same reason.
        paths.sort();
        QCOMPARE(paths,
            QStringList({ u"/api/index.php/v1/interactions/chat/conversations"_s, homePath }));
        QVERIFY(qAbs(sent.at(1).receivedMs - sent.at(0).receivedMs) < 250);

        // Without the hub the day is still told.
        ChatRig alone;
        alone.make();
        QVERIFY(!alone.perform(u"ma_journee"_s).isEmpty());
        QCOMPARE(alone.hub.requestCount(), 0);
    }

    // When the hub answers 500 to everything, the card is reported as unreadable and no line
    // claims that it was read.
    void companyCards()
    {
        ChatRig rig;
        rig.connectHub();
        rig.hub.setDefaultReply(Reply::fixed(500));
        LauncherModel& model = rig.make();
        rig.holdQuestion();
        QVERIFY(rig.perform(u"fiche_client"_s, { { u"client"_s, u"Acme"_s } })
                    .startsWith(u"Fiche illisible : "_s));
        QVERIFY(model.chat().turns().last().actions.isEmpty());
    }
};

// The .moc include must stay after the class: Q_OBJECT is used in a .cpp, so the generated
// meta-object code has to be compiled here, where the class is visible.
TAVIO_TEST(LauncherExecutorTest)
#include "LauncherExecutorTest.moc"
