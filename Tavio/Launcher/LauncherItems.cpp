// The rows of the launcher's list and what each does when chosen.

#include "Tavio/Launch/Pins.h"
#include "Tavio/Launcher/LauncherForms.h"
#include "Tavio/Launcher/LauncherSearch.h"
#include "Tavio/Launcher/LauncherState.h"

#include "Assistant/Shortcut.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Base/Text.h"
#include "Family/FamilyAnswer.h"
#include "Launch/AppShortcutList.h"
#include "Platform/Pasteboard.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Launch/ClipboardHistory.h"
#include "Tavio/Launch/Notes.h"
#include "Tavio/Support/Symbols.h"
#include "Tavio/Tools/UsageRecorder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcLauncher, "fr.vun.tavio.launcher")

const QString separator = u" · "_s;

QString joined(const QStringList& parts)
{
    // Empty parts are dropped before joining, so an absent value leaves no stray separator: "",
    // "a", "b" gives "a · b".
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept.append(part);
    return kept.join(separator);
}

VunApp appOf(const RecentRef& recent)
{
    // The app stored with the reference wins; without one, the home app of the reference's kind
    // stands in, so there is an app to name in the row and in the error line.
    if (const std::optional<VunApp> app = recent.app())
        return *app;
    return home(recent.ref.kind());
}

QString clipTitle(const ClipEntry& entry)
{
    switch (entry.kind) {
    case ClipEntry::Kind::text: {
        // The title is the first non-empty line, cut to 200. The loop goes one step past the text
        // so that a last line with no break after it is ended too: for "ab", i reaches 2, the
        // size, and the two characters from start are returned. Empty text ends the loop with
        // nothing found and gives an empty title.
        const QString text = Text::trimmed(entry.value);
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && !Text::isLineBreak(text[i]))
                continue;
            if (i > start)
                return Text::prefix(text.mid(start, i - start), 200);
            start = i + 1;
        }
        return {};
    }
    case ClipEntry::Kind::files: {
        // The value holds one path per line. Three paths whose first is a.txt give "a.txt et 2
        // autre(s)"; a single path gives its file name alone.
        const QStringList paths = entry.value.split(u'\n', Qt::SkipEmptyParts);
        if (paths.isEmpty())
            return {};
        const QString first = QFileInfo(paths.first()).fileName();
        if (paths.size() == 1)
            return first;
        return first + u" et "_s + QString::number(paths.size() - 1) + u" autre(s)"_s;
    }
    case ClipEntry::Kind::image:
        return u"Image"_s;
    }
    return {};
}

QString clipSymbol(ClipEntry::Kind kind)
{
    switch (kind) {
    case ClipEntry::Kind::text:
        return u"text.alignleft"_s;
    case ClipEntry::Kind::files:
        return u"doc"_s;
    case ClipEntry::Kind::image:
        return u"photo"_s;
    }
    return {};
}

} // namespace

QString LauncherSearch::age(const QDateTime& date) const
{
    // Anything less than 60 seconds old, and any date ahead of the clock, reads as "à l'instant";
    // at exactly 60 seconds the wording passes to recentAge.
    const QDateTime now = m_services.clock.now();
    if (date > now.addSecs(-60))
        return u"à l'instant"_s;
    return recentAge(date, now);
}

LauncherItem LauncherSearch::appItem(const LauncherApp& app)
{
    // The app's own icon; the drawn one where the theme has none.
    LauncherItem item = LauncherItem::make(LauncherItem::Kind::app, app.name, u"App"_s, u"app"_s);
    item.icon = QFileInfo(app.icon).isAbsolute() ? QIcon(app.icon) : QIcon::fromTheme(app.icon);
    // The callback keeps copies of the path and the name, not the reference to the app, and a
    // QPointer that turns null once this object is destroyed, so a late run returns without
    // touching it.
    item.run = [model = QPointer(this), entry = app.url.toLocalFile(), name = app.name] {
        if (!model)
            return;
        if (model->m_services.usage)
            model->m_services.usage->openedApp(name);
        model->m_services.workspace.open(QUrl(), entry);
        model->m_state.close();
    };
    return item;
}

LauncherItem LauncherSearch::linkItem(const QuickLink& link)
{
    const bool pinned = pins().contains(link);
    // Whether the link takes arguments is settled when the row is built and decides what Return
    // does. The pin only changes the look: a pinned link with arguments shows the pin, not the
    // text cursor, and still asks for them.
    const bool asks = !link.argumentNames().isEmpty();
    LauncherItem item = LauncherItem::make(LauncherItem::Kind::link, link.name,
        (pinned ? u"épinglé · "_s : QString()) + link.url,
        pinned     ? u"pin.fill"_s
            : asks ? u"text.cursor"_s
                   : u"link"_s);
    item.link = link;
    item.run = [model = QPointer(this), link, asks] {
        if (!model)
            return;
        if (!asks) {
            model->m_forms.openLink(link, {}, true);
            return;
        }
        // In argument mode Return reads the pending link, so it is set before the mode changes.
        // The query is then emptied because it becomes the argument's text, and the words typed to
        // find the link must not end up in it.
        model->m_forms.setPendingLink(link);
        model->m_state.setMode(LauncherMode::argument);
        model->m_state.setQuery(QString());
    };
    return item;
}

LauncherItem LauncherSearch::clipItem(const ClipEntry& entry)
{
    const bool pinned = entry.isPinned();
    LauncherItem item = LauncherItem::make(LauncherItem::Kind::clip, clipTitle(entry),
        joined({ pinned ? u"Gardé"_s : QString(), entry.app.value_or(QString()), age(entry.date) }),
        pinned ? u"pin.fill"_s : clipSymbol(entry.kind));
    // Copied files show the first one's type, where the desktop's theme has its icon.
    if (!pinned && entry.kind == ClipEntry::Kind::files)
        item.icon = Symbols::fileIcon(entry.value.section(u'\n', 0, 0));
    item.clip = entry.id;
    // The history is held by reference and must outlive the row. The entry is copied, and it is
    // restored even when the model is gone; only the messages and the closing need the model.
    item.run = [model = QPointer(this), &history = m_services.clipboard, entry] {
        if (!history.restore(entry)) {
            if (model)
                model->m_state.setFlash(
                    u"Impossible de remettre cet élément (fichier disparu ?)."_s);
            return;
        }
        if (!model)
            return;
        // After a success the launcher closes, so the message goes to the assistant's notices.
        // After a failure it stays open and its own flash line tells why.
        model->m_state.close();
        model->m_services.assistant.notices().flash(u"Copié, Ctrl+V pour coller"_s, QString());
    };
    return item;
}

LauncherItem LauncherSearch::bookmarkItem(const BrowserBookmarks::Item& bookmark)
{
    const QUrl address(bookmark.bookmark.url);
    // The subtitle shows the host alone when there is one; an address without a host, such as a
    // mailto one, is shown whole.
    const QString host
        = address.isValid() && !address.host().isEmpty() ? address.host() : bookmark.bookmark.url;
    LauncherItem item = LauncherItem::make(LauncherItem::Kind::bookmark, bookmark.bookmark.title,
        joined({ bookmark.browser, bookmark.bookmark.folder, host }), u"bookmark"_s);
    item.icon = m_services.bookmarks.icon(bookmark.desktopID);
    item.run = [model = QPointer(this), &bookmarks = m_services.bookmarks, bookmark] {
        if (model && model->m_services.usage)
            model->m_services.usage->openedLink(bookmark.bookmark.url);
        // The bookmark opens even when the model is gone, through a reference that must outlive
        // the row; counting the opening and closing the launcher are skipped in that case.
        bookmarks.open(bookmark);
        if (model)
            model->m_state.close();
    };
    return item;
}

void LauncherSearch::openRecent(const RecentRef& recent)
{
    const VunApp app = appOf(recent);
    // A reference that can't be opened is not recorded, and the launcher stays open so that the
    // flash line can be read.
    if (!m_services.workspace.open(recent.url())) {
        QApplication::beep();
        m_state.setFlash(title(app) + u" n’est pas installé sur cet ordinateur."_s);
        return;
    }
    try {
        // The same reference, app and title are recorded again with the current time.
        RecentRefs::standard().record(
            RecentRef(recent.ref, recent.app(), recent.title, m_services.clock.now()), 30);
    } catch (const std::exception& error) {
        // The reference was opened; only its place in the list is lost.
        qCWarning(lcLauncher) << "recent reference not recorded:" << error.what();
    }
    m_state.close();
}

LauncherItem LauncherSearch::recentItem(
    const RecentRef& recent, const std::optional<QString>& title_, const QString& symbol)
{
    // The title is the caller's, else the recorded one, else the reference's description. The
    // description is in the subtitle in each case, so a row with neither title shows it twice.
    const QString text = recent.ref.description();
    LauncherItem item = LauncherItem::make(LauncherItem::Kind::recent,
        title_.value_or(recent.title.value_or(text)),
        joined({ title(appOf(recent)), text, age(recent.at) }), symbol);
    item.run = [model = QPointer(this), recent] {
        if (model)
            model->openRecent(recent);
    };
    return item;
}

LauncherItem LauncherSearch::resumeItem(const RecentRef& recent)
{
    const QString app = title(appOf(recent));
    // Built on recentItem, so the row has the recent kind and Return goes through openRecent as
    // for the others. The no-break space keeps the colon on the same line as the app's name.
    LauncherItem item = recentItem(recent,
        u"Reprendre dans "_s + app + u"\u00A0: "_s
            + recent.title.value_or(recent.ref.description()),
        u"arrow.uturn.forward.circle"_s);
    return item;
}

LauncherItem LauncherSearch::taskItem(const OdrinTasks::Item& task)
{
    // Only the last part of the note's path is shown: "Projets/Maison" gives "Maison". A task
    // whose note has no parts shows its vault instead.
    const QStringList parts = task.note.split(u'/', Qt::SkipEmptyParts);
    const QString note = parts.isEmpty() ? task.vault : parts.last();
    LauncherItem item = LauncherItem::make(LauncherItem::Kind::task, task.text,
        (task.overdue ? u"en retard · "_s : QString()) + u"Odrin · "_s + note,
        task.overdue ? u"exclamationmark.circle"_s : u"circle"_s);
    item.run = [model = QPointer(this), task] {
        if (!model)
            return;
        // A task without an address and one that fails to open end alike: a beep, and the launcher
        // stays open.
        const std::optional<QUrl> url = task.url();
        if (!url || !model->m_services.workspace.open(*url)) {
            QApplication::beep();
            return;
        }
        model->m_state.close();
    };
    return item;
}

LauncherItem LauncherSearch::fileItem(const QUrl& url)
{
    const QFileInfo file(url.toLocalFile());
    QString folder = file.absolutePath();
    folder.replace(QDir::homePath(), u"~"_s);
    // The type's icon of the theme, else the drawn document.
    LauncherItem item
        = LauncherItem::make(LauncherItem::Kind::file, file.fileName(), folder, u"doc"_s);
    item.icon = Symbols::fileIcon(file.filePath());
    item.run = [model = QPointer(this), url] {
        if (!model)
            return;
        // Ctrl held shows the file in a file manager, else its folder.
        Workspace& workspace = model->m_services.workspace;
        // A row's run takes no arguments, so the keyboard is asked for its state at the moment of
        // running. This relies on LauncherModel::handle running the row for Return whatever the
        // modifiers are.
        if (!(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier))
            workspace.open(url);
        else if (!workspace.reveal(url))
            workspace.open(QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absolutePath()));
        model->m_state.close();
    };
    return item;
}

namespace {

Shortcut recorded(const Defaults& defaults, const QString& key, const Shortcut& fallback)
{
    // A missing key is passed on as an empty string; the fallback is used whenever fromStored
    // returns nothing.
    return Shortcut::fromStored(defaults.string(key).value_or(QString())).value_or(fallback);
}

} // namespace

QList<LauncherItem> LauncherSearch::shortcutItems(const ShortcutsQuery& query)
{
    // These rows only inform: run keeps its default, an empty function, so Return on one does
    // nothing and leaves the launcher open. The two messages below are rows of the same sort.
    const auto row = [](const QString& title, const QString& subtitle) {
        return LauncherItem::make(LauncherItem::Kind::shortcut, title, subtitle, u"keyboard"_s);
    };
    if (!query.app)
        return { row(u"Pas d’app « "_s + query.name + u" » dans la famille"_s, QString()) };
    QString name = toString(*query.app);
    // Indexing the first character needs a non-empty name, so toString must give text for each app
    // a query can hold.
    name[0] = name[0].toUpper();
    std::optional<AppShortcutList> sheet;
    // Tavio's own sheet is made from the stored settings, so it shows the keys the user has
    // recorded; the other apps' sheets are loaded from a path. An app without a path leaves the
    // sheet unset and gets the same message as an empty one.
    if (*query.app == VunApp::tavio) {
        const Defaults& defaults = m_services.defaults;
        sheet = AppShortcutList::tavio(
            recorded(defaults, u"shortcut.launcher"_s, Shortcut::launcher()),
            recorded(defaults, u"shortcut.voice"_s, Shortcut::voice()),
            recorded(defaults, u"shortcut.clipboard"_s, Shortcut::clipboard()));
    } else if (const std::optional<QString> path = AppShortcutList::sheetPath(*query.app)) {
        sheet = AppShortcutList::load(*path);
    }
    if (!sheet || sheet->shortcuts.isEmpty())
        return { row(name + u" ne donne pas encore ses raccourcis"_s, QString()) };
    QList<LauncherItem> rows;
    // The subtitle is the keys, then the group if there is one: "Ctrl+N" in group "Notes" gives
    // "Ctrl+N · Notes". The const view keeps the loop from detaching the shared list.
    for (const AppShortcutList::Entry& entry : std::as_const(sheet->shortcuts))
        rows.append(
            row(entry.title, entry.keys + (entry.group ? separator + *entry.group : QString())));
    return rows;
}
