// The launcher's built-in rows: the catalogue of commands, the login codes and the window
// placements.

#include "Tavio/Launcher/LauncherSearch.h"

#include "Tavio/Launcher/LauncherChat.h"
#include "Tavio/Launcher/LauncherForms.h"
#include "Tavio/Launcher/LauncherState.h"

#include "Codes/OTPMatch.h"
#include "Launch/MarkdownNote.h"
#include "Platform/Pasteboard.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Codes/MacCodes.h"
#include "Tavio/Launch/WindowInfo.h"
#include "Tavio/Launch/WindowKeys.h"
#include "Tavio/Launch/WindowManager.h"
#include "VunLinks/LinkStore.h"

#include <QLoggingCategory>
#include <QMap>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcLauncher, "fr.vun.tavio.launcher")

QCoro::Task<> scanScreenForCodes(MacCodes& codes, QPointer<Assistant> assistant)
{
    // The codes are held by reference across the wait, so they must live until the scan ends; the
    // assistant is held weakly, since it may go first.
    QCoro::Task<QString> scan = codes.scanScreen();
    const QString message = co_await scan;
    // The message is shown whatever the scan gave, success or failure; with the assistant gone it
    // is dropped.
    if (assistant)
        assistant->notices().flash(u"Codes"_s, message);
}

// The id and the name are taken by value: they are copied into the coroutine's frame, so they stay
// valid after the row that started the copy has been destroyed. Only the codes are a reference,
// which must outlive the wait.
QCoro::Task<> copyCode(MacCodes& codes, QUuid id, QString name, QPointer<Assistant> assistant)
{
    QCoro::Task<bool> copying = codes.copy(id);
    const bool copied = co_await copying;
    // A copy that gives false ends silently here: no notice is shown.
    if (copied && assistant)
        assistant->notices().flash(u"Code de "_s + name + u" copié"_s,
            u"Colle-le. Il s’efface du presse-papiers dans 30 s."_s);
}

// A row of kind action whose run reaches the list only while it lives.
LauncherItem command(LauncherSearch* model, const QString& title, const QString& subtitle,
    const QString& symbol, std::function<void(LauncherSearch&)> run)
{
    LauncherItem item = LauncherItem::make(LauncherItem::Kind::action, title, subtitle, symbol);
    // The captured pointer replaces the raw one of the same name with a weak one, so a row kept
    // after its list is destroyed does nothing when run. The list is handed to the callback as an
    // argument, which lets the callbacks in actions() capture nothing.
    item.run = [model = QPointer(model), run = std::move(run)] {
        if (model)
            run(*model);
    };
    return item;
}

} // namespace

// Builds the rows anew on each call, in display order: chat, captures, timer and notes, then the
// family questions, the code imports, and last the links, the lists and the desktop. The words in
// each subtitle mix French and English terms for the same command.
QList<LauncherItem> LauncherSearch::actions()
{
    // Read once, when the rows are built: it only picks the title. The row itself toggles, so a
    // timer that started or stopped in between is switched from the state it has then, whatever
    // the title says.
    const bool timing = m_services.assistant.timer().tracker().isRunning();
    QList<LauncherItem> rows {
        command(this, u"Demander à un modèle"_s, u"ia question claude · Tab"_s,
            u"bubble.left.and.text.bubble.right"_s,
            [](LauncherSearch& model) { model.toggleMode(); }),
        command(this, u"Capturer une zone"_s, u"capture écran · sur le Bureau"_s,
            u"camera.viewfinder"_s, [](LauncherSearch& model) { model.m_state.capture(false); }),
        command(this, u"Capturer et demander"_s, u"capture question claude"_s, u"sparkles"_s,
            [](LauncherSearch& model) { model.m_state.capture(true); }),
        command(this, timing ? u"Arrêter le minuteur"_s : u"Lancer le minuteur"_s,
            u"minuteur temps timer"_s, u"timer"_s,
            [](LauncherSearch& model) {
                model.m_services.assistant.timer().toggle();
                model.m_state.close();
            }),
        command(this, u"Nouveau rappel"_s, u"rappel rappeler alarme reminder"_s, u"bell"_s,
            [](LauncherSearch& model) { model.m_forms.startNewReminder(); }),
        command(this, u"Nouvelle note .md"_s,
            u"note markdown md écrire idée · ou tape « note titre »"_s, u"square.and.pencil"_s,
            [](LauncherSearch& model) { model.m_forms.makeNote(u"Note"_s, QString()); }),
        command(this, u"Note .md du presse-papiers"_s, u"note md coller presse-papiers clipboard"_s,
            u"doc.on.clipboard"_s,
            [](LauncherSearch& model) {
                // A clipboard without text counts as empty text, and a text that yields no title
                // gives a note named "Note", so the row always makes a note.
                const QString text = model.m_services.pasteboard.text().value_or(QString());
                QString title = MarkdownNote::title(text);
                if (title.isEmpty())
                    title = u"Note"_s;
                model.m_forms.makeNote(title, text);
            }),
        command(this, u"Nouvelle note dans Odrin"_s,
            u"odrin note bac à sable · ou tape « odrin titre »"_s, u"note.text.badge.plus"_s,
            [](LauncherSearch& model) { model.m_forms.makeOdrinNote(u"Note"_s); }),
    };
    rows.append(familyReads());
    rows.append(codeActions());
    rows.append({
        command(this, u"Créer un lien"_s, u"nouveau lien raccourci quicklink"_s, u"plus"_s,
            [](LauncherSearch& model) { model.m_forms.startNewLink(); }),
        command(this, u"Importer des liens Raycast…"_s, u"import raycast quicklinks json"_s,
            u"square.and.arrow.down"_s,
            [](LauncherSearch& model) { model.m_forms.importRaycast(); }),
        command(this, u"Modifier les liens"_s, u"liens raccourcis links fichier"_s, u"link"_s,
            [](LauncherSearch& model) {
                // Made with the default links when missing, so that there is a file to edit.
                const LinkStore store = LinkStore::standard();
                store.load();
                // Must follow load(), which creates the file when it is missing.
                model.m_services.workspace.open(store.url());
                model.m_state.close();
            }),
        command(this, u"Historique du presse-papiers"_s,
            u"presse-papiers clipboard copier coller historique · Alt+Maj+V"_s, u"list.clipboard"_s,
            [](LauncherSearch& model) { model.enterList(LauncherMode::clipboard); }),
        command(this, u"Rechercher dans les favoris"_s, u"favoris bookmarks signets"_s,
            u"bookmark"_s, [](LauncherSearch& model) { model.enterList(LauncherMode::bookmarks); }),
        command(this, u"Ranger les icônes du Bureau"_s,
            u"bureau icônes ranger nettoyer desktop finder"_s, u"square.grid.3x3"_s,
            [](LauncherSearch& model) {
                model.m_state.close();
                WindowManager::cleanUpDesktop(model.m_services.assistant);
            }),
    });
    return rows;
}

QList<LauncherItem> LauncherSearch::codeActions()
{
    // Used twice: in the middle of actions() and at the end of codeItems(), so a change here shows
    // in both lists.
    return {
        command(this, u"Scanner le QR à l’écran"_s,
            u"code double authentification 2fa qr totp ajouter"_s, u"qrcode.viewfinder"_s,
            [](LauncherSearch& model) {
                // The assistant is taken before the wait: the model may be gone by then.
                const QPointer<Assistant> assistant(&model.m_services.assistant);
                // Bound before the launcher closes, like the assistant: nothing after this reads
                // the model, and the coroutine receives only what it needs.
                MacCodes& codes = model.m_services.codes;
                model.m_state.close();
                // The task is dropped at the end of this callback, which does not stop it: a QCoro
                // coroutine runs at once up to its first wait and then carries on without its task
                // object.
                [[maybe_unused]] QCoro::Task<> scanning = scanScreenForCodes(codes, assistant);
            }),
        command(this, u"Ajouter un code depuis le presse-papiers"_s,
            u"code lien otpauth export google authenticator 2fa"_s, u"doc.on.clipboard"_s,
            [](LauncherSearch& model) {
                model.m_state.close();
                // The clipboard is read within this call, so there is no wait to outlive here; the
                // text returned is the notice itself, for an import that worked or not.
                model.m_services.assistant.notices().flash(
                    u"Codes"_s, model.m_services.codes.addFromClipboard());
            }),
    };
}

// Lists the accounts, finds the site of the front window once, orders the accounts by that site or
// by the query, and ends with the import rows. An empty query puts the accounts for the site
// first; a typed one ranks by its text and ignores the site.
QList<LauncherItem> LauncherSearch::codeItems(const QString& query)
{
    QList<OTPEntry> accounts;
    try {
        // When this throws, the assignment never happens and the list stays empty, so the code
        // below runs as it would with no account at all.
        accounts = m_services.codes.keychain().entries();
    } catch (const OTPKeychainError& failure) {
        // A keyring that cannot list shows no account; the imports stay offered.
        qCInfo(lcLauncher).noquote() << "code accounts not listed:" << failure.description();
    }
    // The site has three states: unset means not found yet, empty means there is no previous
    // application to ask, and a text is the hint found. Only the unset state reads the window, so
    // a found hint is reused by the next calls.
    if (!m_state.frontSite) {
        if (!m_state.previousApp) {
            m_state.frontSite = QString();
        } else if (m_services.windows) {
            const WindowText front = WindowInfo::raw(*m_services.windows, m_state.previousApp->pid);
            // Asked again on the next call while the window gives no hint.
            if (const QString hint = OTPMatch::siteHint(front.title, front.document);
                !hint.isEmpty())
                m_state.frontSite = hint;
        }
    }
    QList<OTPEntry> listed;
    // Filled only for an empty query. With a typed query it stays empty, so no row claims to be
    // for this site.
    QSet<QUuid> matching;
    if (query.isEmpty()) {
        const OTPMatch::Ordered<OTPEntry> ordered
            = OTPMatch::ordered(accounts, m_state.frontSite.value_or(QString()));
        // With accounts A, B and C and a site that matches B, B comes first and is marked as being
        // for this site, then the other two follow with the plain subtitle.
        listed = ordered.matching + ordered.others;
        for (const OTPEntry& account : ordered.matching)
            matching.insert(account.id);
    } else {
        listed = OTPMatch::rank(accounts, query);
    }
    QList<LauncherItem> rows;
    for (const OTPEntry& account : std::as_const(listed)) {
        const QString name = account.displayName();
        LauncherItem item = LauncherItem::make(LauncherItem::Kind::code, name,
            matching.contains(account.id) ? u"pour ce site · ↵ copie le code"_s
                                          : u"↵ copie le code"_s,
            u"key.viewfinder"_s);
        // The row keeps the account's id and name, not the account: the code is asked for by id
        // when the row is run, not when the list is built.
        item.run = [model = QPointer(this), id = account.id, name] {
            if (!model)
                return;
            // The assistant and the codes are taken from the model before closing, because the
            // copy goes on after this callback and must not reach back into the model.
            const QPointer<Assistant> assistant(&model->m_services.assistant);
            MacCodes& codes = model->m_services.codes;
            model->m_state.close();
            [[maybe_unused]] QCoro::Task<> copying = copyCode(codes, id, name, assistant);
        };
        rows.append(item);
    }
    // Added even when no account is listed, so an empty or unreadable keyring still offers a way
    // to add a code.
    rows.append(codeActions());
    return rows;
}

// One row for each placement, with the label of its global key in the subtitle when it has one.
// The order is that of allWindowActions(), not that of the key table.
QList<LauncherItem> LauncherSearch::windowActions()
{
    QMap<WindowAction, QString> labels;
    // Turns the key table around, from placement to label. If two rows shared a placement, the
    // later label would replace the earlier one.
    for (const WindowKeys::Row& key : WindowKeys::shortcuts())
        labels.insert(key.placement, key.label);
    QList<LauncherItem> rows;
    for (const WindowAction placement : allWindowActions()) {
        // A placement without a key gives an empty label, and the subtitle then leaves out the
        // separator too.
        const QString label = labels.value(placement);
        LauncherItem item = LauncherItem::make(LauncherItem::Kind::action, title(placement),
            label.isEmpty() ? u"fenêtre window"_s : u"fenêtre window · "_s + label, u"macwindow"_s);
        item.run = [model = QPointer(this), placement] {
            if (!model)
                return;
            // Closing comes before the placement, because perform() only acts when the focused
            // window belongs to the application it is given, and it refuses this process's own
            // windows.
            model->m_state.close();
            // Without a window backend the launcher just closes. The model is passed as the
            // context: if it is destroyed while the placement waits, the task stops reading the
            // windows and gives false. The result is not used, so a placement that fails stays
            // silent, except for the notice perform() gives outside X11.
            if (Windows* windows = model->m_services.windows) [[maybe_unused]]
                QCoro::Task<bool> placing = WindowManager::perform(*windows, placement,
                    model->m_state.previousApp, &model->m_services.assistant, model);
        };
        rows.append(item);
    }
    return rows;
}

namespace {

// A read question: its title, its action, its search words and its symbol.
struct ReadQuestion {
    QString title;
    // Passed to quickAnswer() with the title; it is an identifier, not text for display.
    QString action;
    // Shown as the row's subtitle.
    QString words;
    QString symbol;
};

const QList<ReadQuestion>& readQuestions()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. The rows appear in this order.
    static const QList<ReadQuestion> questions {
        { u"Tâches du jour"_s, u"taches_du_jour"_s,
            u"tâches odrin aujourd'hui retard à faire todo"_s, u"checklist"_s },
        { u"Mes messages en attente"_s, u"messages_en_attente"_s,
            u"messages nyra whatsapp instagram répondre"_s, u"bubble.left.and.bubble.right"_s },
        { u"Tickets ouverts"_s, u"tickets_ouverts"_s, u"tickets support nyra clients"_s,
            u"lifepreserver"_s },
        { u"Bugs à traiter"_s, u"bugs_a_traiter"_s, u"bugs quennel signalements"_s, u"ant"_s },
        { u"Devis à relancer"_s, u"devis_a_relancer"_s, u"devis relancer garno chiffres"_s,
            u"doc.text"_s },
        { u"Factures en retard"_s, u"factures_en_retard"_s,
            u"factures retard impayés garno chiffres"_s, u"eurosign"_s },
        { u"Coût IA du mois"_s, u"cout_ia_du_mois"_s, u"coût ia ruddo agents tokens euros"_s,
            u"cpu"_s },
    };
    return questions;
}

} // namespace

QList<LauncherItem> LauncherSearch::familyReads()
{
    QList<LauncherItem> rows;
    for (const ReadQuestion& question : readQuestions()) {
        LauncherItem item = LauncherItem::make(
            LauncherItem::Kind::action, question.title, question.words, question.symbol);
        // The title and the action are copied into the callback, so the row depends on nothing but
        // the model, which it checks before use.
        item.run = [model = QPointer(this), title = question.title, action = question.action] {
            if (model)
                model->m_chat.quickAnswer(title, action);
        };
        rows.append(item);
    }
    return rows;
}
