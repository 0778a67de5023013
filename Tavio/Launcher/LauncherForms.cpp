// The launcher's short forms: a new reminder, a new quick link, opening and deleting links, and
// the import of link export files.

#include "Tavio/Launcher/LauncherModel.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Failure.h"
#include "Base/Fold.h"
#include "Launch/ReminderParser.h"
#include "Platform/Pasteboard.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Tools/UsageRecorder.h"
#include "VunLinks/LinkStore.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QDateTime LauncherModel::nextHour() const
{
    return nextHour(m_services.clock.now(), Calendar::current());
}

QDateTime LauncherModel::nextHour(const QDateTime& now, const Calendar& calendar)
{
    const QDateTime after = now.addSecs(30 * 60);
    const QDateTime local = after.toTimeZone(calendar.zone);
    // Wall-clock hours as plain numbers, turned back into instants with the offsets in force
    // around them: an hour skipped by a clock change has no instant and the next one is taken;
    // an hour that occurs twice is taken at its first occurrence.
    const QDateTime hour(local.date(), QTime(local.time().hour(), 0), QTimeZone::utc());
    const int offsets[] = { calendar.zone.offsetFromUtc(after),
        calendar.zone.offsetFromUtc(after.addSecs(4 * 3600)) };
    for (int step = 1; step <= 4; ++step) {
        const QDateTime wall = hour.addSecs(step * 3600);
        std::optional<QDateTime> found;
        for (const int offset : offsets) {
            const QDateTime instant = wall.addSecs(-offset);
            const QDateTime seen = instant.toTimeZone(calendar.zone);
            if (instant <= after || seen.date() != wall.date() || seen.time() != wall.time())
                continue;
            if (!found || instant < *found)
                found = instant;
        }
        if (found)
            return *found;
    }
    return after;
}

void LauncherModel::startNewReminder(const std::optional<QString>& note)
{
    setNewReminderDue(nextHour());
    setMode(Mode::newReminder);
    setQuery(QString());
    setFlash(note);
}

void LauncherModel::saveNewReminder()
{
    const QDateTime now = m_services.clock.now();
    const std::optional<ParsedReminder> parsed = parseReminder(m_query, now, Calendar::current());
    const QString text = parsed ? parsed->text : m_query.trimmed();
    if (text.isEmpty()) {
        setFlash(u"Écris de quoi te rappeler."_s);
        return;
    }
    if (m_newReminderDue <= now) {
        setFlash(u"Choisis un moment à venir."_s);
        return;
    }
    if (m_services.assistant.reminders().add(text, m_newReminderDue))
        close();
}

void LauncherModel::startNewLink()
{
    const QString copied = m_services.pasteboard.text().value_or(QString()).trimmed();
    setNewURL(copied.startsWith(u"http"_s) ? copied : QString());
    setMode(Mode::newLink);
    setQuery(QString());
    setFlash(std::nullopt);
}

void LauncherModel::saveNewLink()
{
    const QString name = m_query.trimmed();
    const QString address = m_newURL.trimmed();
    if (name.isEmpty()) {
        setFlash(u"Donne un nom au lien."_s);
        return;
    }
    const QUrl url(address);
    if (!url.isValid() || url.scheme().isEmpty()) {
        setFlash(u"L'adresse doit commencer par https:// (ou une autre app://)."_s);
        return;
    }
    LinkStore::MergeResult merged;
    try {
        merged = LinkStore::standard().merge({ QuickLink { name, address, std::nullopt } });
    } catch (const Failure& failure) {
        setFlash(u"links.json illisible, rien n'a été écrit : "_s + failure.description());
        return;
    }
    m_links = LinkStore::standard().load();
    foldSources();
    backToSearch();
    setFlash(merged.added == 1 ? u"Lien « "_s + name + u" » ajouté."_s : u"Ce lien existe déjà."_s);
}

void LauncherModel::deleteSelectedLink()
{
    const LauncherItem* row = selected();
    if (!row || !row->link)
        return;
    const QuickLink link = *row->link;
    try {
        LinkStore::standard().remove(link.name, link.url);
    } catch (const Failure&) {
        setFlash(u"links.json illisible, rien n'a été supprimé."_s);
        return;
    }
    m_links = LinkStore::standard().load();
    foldSources();
    setFlash(u"Lien « "_s + link.name + u" » supprimé."_s);
    rebuild();
}

bool LauncherModel::openLink(const QuickLink& link, const QStringList& arguments, bool closing)
{
    Workspace& workspace = m_services.workspace;
    const std::optional<QString> clipboard = m_services.pasteboard.text();
    const QDateTime now = m_services.clock.now();
    const QString text = link.filled(arguments, clipboard, now);
    // Links come from imports too: a local file or a script scheme never opens.
    const std::optional<QuickLink::Target> target = link.target(arguments, clipboard, now,
        [&workspace](const QString& name) { return workspace.application(name); });
    if (!target) {
        setFlash(u"Adresse invalide : "_s + text);
        return false;
    }
    if (m_services.usage)
        m_services.usage->openedLink(text);
    // The application by its displayed name, accents and case aside, else by its desktop id.
    std::optional<QString> entry;
    if (link.app) {
        const QString wanted = fold(*link.app);
        for (qsizetype i = 0; i < m_apps.size() && !entry; ++i)
            if (m_foldedApps[i] == wanted)
                entry = m_apps[i].url.toLocalFile();
    }
    if (!entry)
        entry = target->application;
    const bool opened = entry ? workspace.open(target->url, *entry) : workspace.open(target->url);
    if (!opened) {
        QApplication::beep();
        return false;
    }
    if (closing)
        close();
    return true;
}

void LauncherModel::importRaycast()
{
    close();
    auto* dialog = new QFileDialog(nullptr, u"Importer des liens Raycast"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Our own dialog, so that the explanation below shows whatever the desktop.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(u"JSON (*.json)"_s);
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (QFileInfo(downloads).isDir())
        dialog->setDirectory(downloads);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        auto* message
            = new QLabel(u"Choisis le fichier créé par « Export Quicklinks » dans Raycast."_s);
        message->setObjectName(u"importMessage"_s);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    connect(dialog, &QFileDialog::filesSelected, this, &LauncherModel::importLinks);
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

void LauncherModel::importLinks(const QStringList& files)
{
    const LinkStore store = LinkStore::standard();
    const LinkStore::ImportResult imported = store.importFiles(files);
    m_links = store.load();
    foldSources();
    m_services.assistant.inform(QString::number(imported.added) + u" liens importés"_s,
        imported.failed.isEmpty() ? QString::number(imported.skipped) + u" doublons ignorés"_s
                                  : u"Illisible : "_s + imported.failed.join(u", "_s),
        false);
}
