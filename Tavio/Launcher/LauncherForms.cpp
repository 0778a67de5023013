// The launcher's short forms: a new reminder, a new quick link, opening links, the import of
// link export files and the notes.

#include "Tavio/Launcher/LauncherForms.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Failure.h"
#include "Launch/ReminderParser.h"
#include "Platform/Pasteboard.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Launch/Notes.h"
#include "Tavio/Launcher/LauncherApps.h"
#include "Tavio/Launcher/LauncherState.h"
#include "Tavio/Tools/UsageRecorder.h"
#include "VunLinks/LinkStore.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

// The due moment starts at the current time as a valid placeholder; startNewReminder replaces it
// with a round hour before the form opens.
LauncherForms::LauncherForms(
    LauncherState& state, const LauncherApps& apps, Services services, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_apps(apps)
    , m_services(services)
    , m_newReminderDue(services.clock.now())
{
}

LauncherForms::~LauncherForms() = default;

void LauncherForms::setPendingLink(const std::optional<QuickLink>& link)
{
    if (m_pendingLink == link)
        return;
    m_pendingLink = link;
    Q_EMIT pendingLinkChanged();
}

// Returns early only when there was no script and none is given. Setting a script again, even the
// same one, drops its arguments and emits, so the bodies rebuild and no old argument carries over.
void LauncherForms::setPendingScript(const std::optional<ScriptCommand>& script)
{
    if (!m_pendingScript && !script)
        return;
    m_pendingScript = script;
    m_pendingScriptArgs.clear();
    Q_EMIT pendingScriptChanged();
}

void LauncherForms::setNewURL(const QString& url)
{
    if (m_newURL == url)
        return;
    m_newURL = url;
    Q_EMIT newURLChanged();
}

// The equality test ends the round trip with the date picker: a moment that comes back unchanged
// emits nothing.
void LauncherForms::setNewReminderDue(const QDateTime& due)
{
    if (m_newReminderDue == due)
        return;
    m_newReminderDue = due;
    Q_EMIT newReminderDueChanged();
}

void LauncherForms::onQueryChanged()
{
    if (m_state.mode() == LauncherMode::newReminder) {
        // Text without a recognisable moment leaves the due moment as it is, so the suggested hour
        // or the one chosen in the picker survives while the user types the rest.
        if (const std::optional<ParsedReminder> reminder
            = parseReminder(m_state.query(), m_services.clock.now(), Calendar::current()))
            setNewReminderDue(reminder->due);
    }
}

void LauncherForms::backToSearch()
{
    setPendingLink(std::nullopt);
    setPendingScript(std::nullopt);
    m_state.setMode(LauncherMode::search);
    m_state.setQuery(QString());
}

QDateTime LauncherForms::nextHour() const
{
    return nextHour(m_services.clock.now(), Calendar::current());
}

QDateTime LauncherForms::nextHour(const QDateTime& now, const Calendar& calendar)
{
    // The half hour of margin keeps the suggestion from being too close. At 10:29 the margin ends
    // at 10:59 and the result is 11:00; at 10:30 it ends at 11:00 exactly, which is not strictly
    // later, so the result is 12:00.
    const QDateTime after = now.addSecs(30 * 60);
    const QDateTime local = after.toTimeZone(calendar.zone);
    // Wall-clock hours as plain numbers, turned back into instants with the offsets in force
    // around them: an hour skipped by a clock change has no instant and the next one is taken;
    // an hour that occurs twice is taken at its first occurrence.
    const QDateTime hour(local.date(), QTime(local.time().hour(), 0), QTimeZone::utc());
    // The second offset is read four hours on, the span the loop covers, so a clock change within
    // it shows up as two different offsets. On other days both are equal and the second pass finds
    // the same instant.
    const int offsets[] = { calendar.zone.offsetFromUtc(after),
        calendar.zone.offsetFromUtc(after.addSecs(4 * 3600)) };
    for (int step = 1; step <= 4; ++step) {
        const QDateTime wall = hour.addSecs(step * 3600);
        std::optional<QDateTime> found;
        for (const int offset : offsets) {
            const QDateTime instant = wall.addSecs(-offset);
            const QDateTime seen = instant.toTimeZone(calendar.zone);
            // Converting back proves that the wall time exists. When clocks jump from 02:00 to
            // 03:00, neither offset turns 02:00 into an instant that reads 02:00 again, so the
            // loop moves on to 03:00.
            if (instant <= after || seen.date() != wall.date() || seen.time() != wall.time())
                continue;
            // When 02:00 occurs twice, both offsets pass the check and the earlier instant is
            // kept.
            if (!found || instant < *found)
                found = instant;
        }
        if (found)
            return *found;
    }
    // Reached when none of the four hours has a matching instant; the result is then still in the
    // future, though not on a full hour.
    return after;
}

void LauncherForms::startNewReminder(const std::optional<QString>& note)
{
    // The due moment is set before the mode, so the form opens on the new suggestion and not on
    // the moment left from an earlier reminder.
    setNewReminderDue(nextHour());
    m_state.setMode(LauncherMode::newReminder);
    m_state.setQuery(QString());
    m_state.setFlash(note);
}

// The text comes from the query, but the moment comes from the model and not from this parse:
// onQueryChanged has already copied a typed moment there, and a later choice in the picker must
// win over it. The clock is read once, so parsing and the check against the past use the same
// instant. The panel closes only if the reminder was added.
void LauncherForms::saveNewReminder()
{
    const QDateTime now = m_services.clock.now();
    const std::optional<ParsedReminder> parsed
        = parseReminder(m_state.query(), now, Calendar::current());
    const QString text = parsed ? parsed->text : m_state.query().trimmed();
    if (text.isEmpty()) {
        m_state.setFlash(u"Écris de quoi te rappeler."_s);
        return;
    }
    if (m_newReminderDue <= now) {
        m_state.setFlash(u"Choisis un moment à venir."_s);
        return;
    }
    if (m_services.assistant.reminders().add(text, m_newReminderDue))
        m_state.close();
}

void LauncherForms::startNewLink()
{
    const QString copied = m_services.pasteboard.text().value_or(QString()).trimmed();
    // The clipboard is used only when its trimmed text starts with "http", which covers https too.
    // Anything else, or an empty clipboard, clears the address left from an earlier link.
    setNewURL(copied.startsWith(u"http"_s) ? copied : QString());
    m_state.setMode(LauncherMode::newLink);
    m_state.setQuery(QString());
    m_state.setFlash(std::nullopt);
}

void LauncherForms::saveNewLink()
{
    const QString name = m_state.query().trimmed();
    const QString address = m_newURL.trimmed();
    if (name.isEmpty()) {
        m_state.setFlash(u"Donne un nom au lien."_s);
        return;
    }
    const QUrl url(address);
    if (!url.isValid() || url.scheme().isEmpty()) {
        m_state.setFlash(u"L'adresse doit commencer par https:// (ou une autre app://)."_s);
        return;
    }
    LinkStore::MergeResult merged;
    try {
        merged = LinkStore::standard().merge({ QuickLink { name, address, std::nullopt } });
    } catch (const Failure& failure) {
        m_state.setFlash(u"links.json illisible, rien n'a été écrit : "_s + failure.description());
        return;
    }
    // Announced before the return to the search, so the list can reload the links before it is
    // shown again. The flash comes last because it reports on the finished form.
    Q_EMIT linksChanged();
    backToSearch();
    // One link was handed to the merge, so a count of 1 means it was new and 0 that the store
    // already had it.
    m_state.setFlash(
        merged.added == 1 ? u"Lien « "_s + name + u" » ajouté."_s : u"Ce lien existe déjà."_s);
}

// The clipboard and the clock are read once and passed to both filled and target, so the text
// shown or recorded and the address opened come from the same values. With closing false the panel
// stays open after a success.
bool LauncherForms::openLink(const QuickLink& link, const QStringList& arguments, bool closing)
{
    Workspace& workspace = m_services.workspace;
    const std::optional<QString> clipboard = m_services.pasteboard.text();
    const QDateTime now = m_services.clock.now();
    const QString text = link.filled(arguments, clipboard, now);
    // Links come from imports too: a local file or a script scheme never opens.
    const std::optional<QuickLink::Target> target = link.target(arguments, clipboard, now,
        [&workspace](const QString& name) { return workspace.application(name); });
    if (!target) {
        m_state.setFlash(u"Adresse invalide : "_s + text);
        return false;
    }
    if (m_services.usage)
        m_services.usage->openedLink(text);
    // The application by its displayed name, accents and case aside, else by its desktop id.
    std::optional<QString> entry;
    // The application named by the link comes first, then the one found with the target. With
    // neither, the workspace opens the address without a given application.
    if (link.app)
        entry = m_apps.entry(*link.app);
    if (!entry)
        entry = target->application;
    const bool opened = entry ? workspace.open(target->url, *entry) : workspace.open(target->url);
    if (!opened) {
        QApplication::beep();
        return false;
    }
    if (closing)
        m_state.close();
    return true;
}

void LauncherForms::importRaycast()
{
    m_state.close();
    // The dialog has no parent because the panel has just been closed; it deletes itself on
    // closing. open returns at once, and the chosen files reach importLinks later through the
    // signal, or not at all on a cancel.
    auto* dialog = new QFileDialog(nullptr, u"Importer des liens Raycast"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Our own dialog, so that the explanation below shows whatever the desktop.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(u"JSON (*.json)"_s);
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (QFileInfo(downloads).isDir())
        dialog->setDirectory(downloads);
    // Adds the explanation as a new last row across all columns. If the dialog's layout is not a
    // grid, the import works the same without the text.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        auto* message
            = new QLabel(u"Choisis le fichier créé par « Export Quicklinks » dans Raycast."_s);
        message->setObjectName(u"importMessage"_s);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    connect(dialog, &QFileDialog::filesSelected, this, &LauncherForms::importLinks);
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

void LauncherForms::importLinks(const QStringList& files)
{
    const LinkStore store = LinkStore::standard();
    const LinkStore::ImportResult imported = store.importFiles(files);
    Q_EMIT linksChanged();
    // Unreadable files take the place of the duplicate count: 3 added and 2 skipped gives "3 liens
    // importés" with "2 doublons ignorés", but one failed file puts its name there instead.
    m_services.assistant.inform(QString::number(imported.added) + u" liens importés"_s,
        imported.failed.isEmpty() ? QString::number(imported.skipped) + u" doublons ignorés"_s
                                  : u"Illisible : "_s + imported.failed.join(u", "_s),
        false);
}

void LauncherForms::makeNote(const QString& title, const QString& body)
{
    Notes notes(m_services.workspace, m_services.defaults, m_services.clock);
    try {
        notes.create(title, body);
    } catch (const Failure& failure) {
        m_state.setFlash(u"Note non créée : "_s + failure.description());
        return;
    }
    m_state.close();
}

void LauncherForms::makeOdrinNote(const QString& title)
{
    Notes notes(m_services.workspace, m_services.defaults, m_services.clock);
    // Two kinds of failure are told apart: an exception means the note could not be written, an
    // empty result that the application is absent. Both leave the panel open, so the flash can be
    // read and the title is still there.
    std::optional<QString> made;
    try {
        made = notes.createInOdrin(title, QString());
    } catch (const Failure& failure) {
        m_state.setFlash(u"Note non créée : "_s + failure.description());
        return;
    }
    if (!made) {
        m_state.setFlash(u"Odrin n'est pas installé sur cet ordinateur."_s);
        return;
    }
    m_state.close();
}
