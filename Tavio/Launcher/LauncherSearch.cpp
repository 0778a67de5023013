// From the typed query to the ranked rows: rebuilt at once on every keystroke from the sources
// in memory, the file search started after a calm.

#include "Tavio/Launcher/LauncherSearch.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Failure.h"
#include "Base/Fold.h"
#include "Base/Text.h"
#include "Launch/AppShortcutList.h"
#include "Launch/ClipHistory.h"
#include "Launch/Fuzzy.h"
#include "Launch/ReminderParser.h"
#include "Launch/ReminderWording.h"
#include "Platform/FileSearch.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Launch/ClipboardHistory.h"
#include "Tavio/Launch/Notes.h"
#include "Tavio/Launch/Pins.h"
#include "Tavio/Launcher/LauncherForms.h"
#include "Tavio/Launcher/LauncherState.h"
#include "VunLinks/LinkStore.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QStringList words(const QString& folded)
{
    return folded.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
}

template<typename T> QList<T> first(const QList<T>& list, qsizetype count)
{
    return list.mid(0, count);
}

// Whether every folded term occurs in an already folded text.
bool holds(const QString& folded, const QStringList& terms)
{
    return std::all_of(terms.begin(), terms.end(),
        [&folded](const QString& term) { return folded.contains(term); });
}

} // namespace

LauncherSearch::LauncherSearch(LauncherState& state, const LauncherApps& apps, LauncherForms& forms,
    LauncherChat& chat, Services services, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_apps(apps)
    , m_forms(forms)
    , m_chat(chat)
    , m_services(services)
    , m_searchTimer(new QTimer(this))
{
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(fileSearchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, &LauncherSearch::searchFiles);
}

LauncherSearch::~LauncherSearch() = default;

void LauncherSearch::setItems(QList<LauncherItem> items)
{
    // Rows carry fresh ids at each build: a rebuild is always a change.
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}

void LauncherSearch::setSelection(int selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    Q_EMIT selectionChanged();
}

void LauncherSearch::setParsed(const ParsedQuery& parsed)
{
    if (m_parsed == parsed)
        return;
    m_parsed = parsed;
    Q_EMIT parsedChanged();
}

void LauncherSearch::loadSources()
{
    m_links = LinkStore::standard().load();
    m_scripts = ScriptCommand::scan(ScriptCommand::folders(m_services.defaults));
    m_recents = RecentRefs::standard().load();
    m_services.bookmarks.recheck();
    m_tasks.clear();
    const QDateTime now = m_services.clock.now();
    if (const std::optional<OdrinTasks> export_ = OdrinTasks::load(OdrinTasks::fileURL());
        export_ && export_->isCurrent(now, Calendar::current().zone))
        m_tasks = export_->tasks;
    foldSources();
}

void LauncherSearch::pruneClipboard()
{
    ClipboardHistory& history = m_services.clipboard;
    const ClipHistory::Change pruned
        = ClipHistory::prune(history.entries(), history.maxAge(), m_services.clock.now());
    if (!pruned.dropped.isEmpty())
        history.commit(pruned.list, pruned.dropped);
}

void LauncherSearch::enterList(LauncherMode mode)
{
    if (mode == LauncherMode::clipboard)
        pruneClipboard();
    m_state.setMode(mode);
    m_state.setQuery(QString());
    setSelection(0);
    m_state.setFlash(std::nullopt);
    refresh();
}

void LauncherSearch::toggleMode()
{
    m_state.setMode(
        m_state.mode() == LauncherMode::search ? LauncherMode::ask : LauncherMode::search);
    if (m_state.mode() == LauncherMode::search)
        refresh();
}

void LauncherSearch::foldSources()
{
    m_foldedURLs.clear();
    for (const QuickLink& link : std::as_const(m_links))
        m_foldedURLs.append(fold(link.url));
    m_linkKeys = FuzzyKeys::of(m_links, [](const QuickLink& link) { return link.name; });
    m_scriptKeys
        = FuzzyKeys::of(m_scripts, [](const ScriptCommand& script) { return script.title; });
    m_foldedScriptWords.clear();
    for (const ScriptCommand& script : std::as_const(m_scripts))
        m_foldedScriptWords.append(
            fold(script.packageName.value_or(QString()) + u' ' + script.fileName() + u" script"_s));
    m_taskKeys = FuzzyKeys::of(m_tasks, [](const OdrinTasks::Item& task) { return task.text; });
    m_recentKeys = FuzzyKeys::of(m_recents, [](const RecentRef& recent) {
        return recent.title.value_or(QString()) + u' ' + recent.ref.description();
    });
}

void LauncherSearch::reloadLinks()
{
    m_links = LinkStore::standard().load();
    // The search ranks the links by keys folded with them.
    foldSources();
}

void LauncherSearch::onQueryChanged()
{
    if (m_state.isList()) {
        setSelection(0);
        refresh();
    }
}

bool LauncherSearch::fileSearchPending() const
{
    return m_searchTimer->isActive();
}

void LauncherSearch::refresh()
{
    setParsed(parseQuery(m_state.query()));
    m_fileResults.clear();
    rebuild();
    m_searchTimer->stop();
    m_services.files.stop();
    if (m_state.mode() == LauncherMode::search && !m_parsed.isEmpty()
        && Text::length(m_state.query()) >= 2 && !shortcutsQuery(m_state.query())) {
        m_searchQuery = m_parsed;
        m_searchTimer->start();
    }
}

void LauncherSearch::searchFiles()
{
    m_services.files.run(m_searchQuery, [model = QPointer(this)](const QList<QUrl>& urls) {
        if (!model)
            return;
        model->m_fileResults = urls;
        model->rebuild();
    });
}

void LauncherSearch::rebuild()
{
    setItems(m_state.mode() == LauncherMode::clipboard || m_state.mode() == LauncherMode::bookmarks
            ? listRows()
            : searchRows());
    clampSelection();
}

void LauncherSearch::clampSelection()
{
    setSelection(std::min(m_selection, std::max(int(m_items.size()) - 1, 0)));
}

QList<LauncherItem> LauncherSearch::listRows()
{
    // The kind and date words are plain words here.
    const QStringList terms = words(fold(m_state.query()));
    QList<LauncherItem> rows;
    if (m_state.mode() == LauncherMode::clipboard) {
        for (const ClipEntry& entry : ClipHistory::ordered(m_services.clipboard.entries())) {
            QString text
                = entry.kind == ClipEntry::Kind::image ? u"image"_s : entry.value.left(2000);
            text += u' ' + entry.app.value_or(QString());
            if (matches(text, terms))
                rows.append(clipItem(entry));
        }
        return rows;
    }
    for (const BrowserBookmarks::Item& item : m_services.bookmarks.search(terms, 50))
        rows.append(bookmarkItem(item));
    return rows;
}

QList<LauncherItem> LauncherSearch::searchRows()
{
    QList<LauncherItem> rows;
    const QDateTime now = m_services.clock.now();
    const QString q = fold(m_state.query()).trimmed();

    std::optional<LauncherItem> reminder;
    if (const std::optional<ParsedReminder> parsed
        = parseReminder(m_state.query(), now, Calendar::current())) {
        reminder
            = LauncherItem::make(LauncherItem::Kind::action, u"Me le rappeler — "_s + parsed->text,
                reminderWhen(parsed->due, now, Calendar::current()), u"bell"_s);
        reminder->run = [model = QPointer(this), text = parsed->text, due = parsed->due] {
            if (model && model->m_services.assistant.reminders().add(text, due))
                model->m_state.close();
        };
        if (q.startsWith(u"rappel"_s)) {
            rows.append(*reminder);
            reminder.reset();
        }
    }

    if (const std::optional<ShortcutsQuery> sheet = shortcutsQuery(m_state.query()))
        return shortcutItems(*sheet);

    // Login codes alone, those matching the words after "code" when there are any.
    if (q == u"code"_s || q == u"codes"_s || q.startsWith(u"code "_s)) {
        const qsizetype space = q.indexOf(QRegularExpression(u"\\s"_s));
        return codeItems(space < 0 ? QString() : q.mid(space + 1).trimmed());
    }

    // The text after the query's first word, as typed.
    const auto rest = [this] {
        const QString typed = m_state.query().trimmed();
        const qsizetype space = typed.indexOf(QRegularExpression(u"\\s"_s));
        return space < 0 ? QString() : typed.mid(space + 1).trimmed();
    };
    if (q.startsWith(u"note "_s) || q.startsWith(u"md "_s)) {
        if (const QString title = rest(); !title.isEmpty()) {
            const QString folder
                = Notes(m_services.workspace, m_services.defaults, m_services.clock)
                      .folder()
                      .value_or(QString());
            LauncherItem note = LauncherItem::make(LauncherItem::Kind::action,
                u"Créer la note « "_s + title + u" »"_s,
                u"fichier .md · "_s + QFileInfo(folder).fileName(), u"square.and.pencil"_s);
            note.run = [model = QPointer(this), title] {
                if (model)
                    model->m_forms.makeNote(title, QString());
            };
            rows.append(note);
        }
    }
    if (q.startsWith(u"odrin "_s)) {
        if (const QString title = rest(); !title.isEmpty()) {
            LauncherItem note = LauncherItem::make(LauncherItem::Kind::action,
                u"Créer « "_s + title + u" » dans Odrin"_s, u"note perso · Bac à sable"_s,
                u"note.text.badge.plus"_s);
            note.run = [model = QPointer(this), title] {
                if (model)
                    model->m_forms.makeOdrinNote(title);
            };
            rows.append(note);
        }
    }

    const QStringList terms = m_parsed.terms;
    const QString text = terms.join(u' ');

    if (m_parsed.isEmpty()) {
        const QList<RecentRef> resumed = RecentRefs::resume(m_recents, 3);
        for (const RecentRef& recent : resumed)
            rows.append(resumeItem(recent));
        qsizetype room = std::max<qsizetype>(5 - resumed.size(), 0);
        for (const RecentRef& recent : m_recents) {
            if (room == 0)
                break;
            const bool taken = std::any_of(resumed.begin(), resumed.end(),
                [&recent](const RecentRef& other) { return other.ref == recent.ref; });
            if (taken)
                continue;
            rows.append(recentItem(recent, std::nullopt, u"clock.arrow.circlepath"_s));
            --room;
        }
    }

    // Every action for an empty query, else those whose title and search words hold the terms.
    if (m_parsed.isEmpty()) {
        rows.append(actions());
    } else if (!terms.isEmpty()) {
        for (const LauncherItem& action : actions())
            if (matches(action.title + u' ' + action.subtitle, terms))
                rows.append(action);
    }

    if (terms.isEmpty() && m_parsed.isEmpty()) {
        for (const QuickLink& link : first(m_links, 4))
            rows.append(linkItem(link));
    } else if (!terms.isEmpty()) {
        qsizetype apps = 0;
        for (const LauncherApp& app : m_apps.list()) {
            if (apps == 5)
                break;
            if (matches(app.name, terms)) {
                rows.append(appItem(app));
                ++apps;
            }
        }

        // The fuzzy-ranked links, then those found by their address alone; ranked by row so
        // that nothing is copied beyond the four shown.
        const QList<qsizetype> ranked = m_linkKeys.rank(text);
        std::vector<bool> taken(m_links.size(), false);
        for (const qsizetype row : ranked)
            taken[row] = true;
        QList<qsizetype> shown = ranked.mid(0, 4);
        for (qsizetype i = 0; i < m_links.size() && shown.size() < 4; ++i)
            if (!taken[i] && holds(m_foldedURLs[i], terms)) {
                taken[i] = true;
                shown.append(i);
            }
        for (const qsizetype row : std::as_const(shown))
            rows.append(linkItem(m_links[row]));

        // The fuzzy-ranked scripts, then those whose package or file name holds the terms.
        const QList<qsizetype> scripts = m_scriptKeys.rank(text);
        std::vector<bool> scriptTaken(m_scripts.size(), false);
        for (const qsizetype row : scripts)
            scriptTaken[row] = true;
        QList<qsizetype> shownScripts = scripts.mid(0, 6);
        for (qsizetype i = 0; i < m_scripts.size() && shownScripts.size() < 6; ++i)
            if (!scriptTaken[i] && holds(m_foldedScriptWords[i], terms)) {
                scriptTaken[i] = true;
                shownScripts.append(i);
            }
        for (const qsizetype row : std::as_const(shownScripts))
            rows.append(m_forms.scriptItem(m_scripts[row]));

        for (const qsizetype row : m_taskKeys.rank(text).mid(0, 4))
            rows.append(taskItem(m_tasks[row]));

        const QList<qsizetype> recents = m_recentKeys.rank(text).mid(0, 3);
        for (const qsizetype row : recents)
            rows.append(recentItem(m_recents[row], std::nullopt, u"clock.arrow.circlepath"_s));

        for (const BrowserBookmarks::Item& item : m_services.bookmarks.search(terms, 5))
            rows.append(bookmarkItem(item));

        for (const LauncherItem& placement : windowActions())
            if (matches(placement.title + u' ' + placement.subtitle, terms))
                rows.append(placement);
    }

    for (const QUrl& url : std::as_const(m_fileResults))
        rows.append(fileItem(url));
    if (reminder)
        rows.append(*reminder);
    return rows;
}

bool LauncherSearch::openFirstMatch()
{
    for (const LauncherItem& item : std::as_const(m_items))
        if (item.kind == LauncherItem::Kind::app || item.kind == LauncherItem::Kind::link) {
            // The row's run may rebuild the rows: it is called on a copy.
            const std::function<void()> run = item.run;
            if (run)
                run();
            return true;
        }
    return false;
}

Pins& LauncherSearch::pins() const
{
    return m_services.pins;
}

const LauncherItem* LauncherSearch::selected() const
{
    if (m_selection < 0 || m_selection >= m_items.size())
        return nullptr;
    return &m_items[m_selection];
}

void LauncherSearch::togglePinSelectedClip()
{
    const LauncherItem* row = selected();
    if (!row || !row->clip)
        return;
    m_services.clipboard.togglePin(*row->clip);
    rebuild();
}

void LauncherSearch::removeSelectedClip()
{
    const LauncherItem* row = selected();
    if (!row || !row->clip)
        return;
    m_services.clipboard.remove(*row->clip);
    rebuild();
}

void LauncherSearch::togglePinSelectedLink()
{
    const LauncherItem* row = selected();
    if (!row || !row->link)
        return;
    const QuickLink link = *row->link;
    if (!link.argumentNames().isEmpty()) {
        m_state.setFlash(u"Ce lien demande un texte : il ne s’épingle pas."_s);
        return;
    }
    bool pinned = false;
    try {
        pinned = pins().store().toggle(link);
    } catch (const Failure& failure) {
        m_state.setFlash(u"Pas épinglé : "_s + failure.description());
        return;
    }
    pins().setLinks(pins().store().load());
    m_state.setFlash(pinned ? u"« "_s + link.name + u" » épinglé à l’encoche."_s
                            : u"« "_s + link.name + u" » retiré de l’encoche."_s);
    rebuild();
}

void LauncherSearch::deleteSelectedLink()
{
    const LauncherItem* row = selected();
    if (!row || !row->link)
        return;
    const QuickLink link = *row->link;
    try {
        LinkStore::standard().remove(link.name, link.url);
    } catch (const Failure&) {
        m_state.setFlash(u"links.json illisible, rien n'a été supprimé."_s);
        return;
    }
    m_links = LinkStore::standard().load();
    foldSources();
    m_state.setFlash(u"Lien « "_s + link.name + u" » supprimé."_s);
    rebuild();
}
