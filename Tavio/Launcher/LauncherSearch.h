#pragma once

#include "Family/OdrinTasks.h"
#include "Launch/AppShortcutList.h"
#include "Launch/ClipEntry.h"
#include "Launch/Fuzzy.h"
#include "Launch/Query.h"
#include "Launch/RecentRefs.h"
#include "Tavio/Launch/BrowserBookmarks.h"
#include "Tavio/Launcher/LauncherApps.h"
#include "Tavio/Launcher/LauncherItem.h"
#include "Tavio/Launcher/LauncherPresenter.h"
#include "Tools/ScriptCommand.h"
#include "VunLinks/QuickLink.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class Assistant;
class BrowserBookmarks;
class ClipboardHistory;
class Clock;
class Defaults;
class FileSearch;
class LauncherChat;
class LauncherForms;
class LauncherState;
class MacCodes;
class Pasteboard;
class Pins;
class QTimer;
class UsageRecorder;
class Windows;
class Workspace;

// The launcher's list, on the GUI thread: the typed query's ranked rows, built at once from the
// sources loaded at each opening, the files found after a calm, the clipboard history and the
// browsers' bookmarks, with the built-in commands and what each row does when chosen. Every
// published field has its own signal, emitted only on a change.
class LauncherSearch : public QObject {
    Q_OBJECT
public:
    // What the list stands on.
    struct Services {
        Assistant& assistant;
        Workspace& workspace;
        Pasteboard& pasteboard;
        FileSearch& files; // the launcher's only file search
        Defaults& defaults;
        Clock& clock;
        // What the rows list and run: the clipboard's history, the browsers' bookmarks, the
        // login codes and the notch's pins.
        ClipboardHistory& clipboard;
        BrowserBookmarks& bookmarks;
        MacCodes& codes;
        Pins& pins;
        // The front window's title (login-code order) and the window placements; absent:
        // neither, and no window to place.
        Windows* windows = nullptr;
        UsageRecorder* usage = nullptr; // counts what the list opens; absent: nothing is counted
    };

    // Calm after the last keystroke before the file search starts.
    static constexpr int fileSearchDelayMs = 150;

    // The state, the applications, the forms and the chat must outlive the list.
    LauncherSearch(LauncherState& state, const LauncherApps& apps, LauncherForms& forms,
        LauncherChat& chat, Services services, QObject* parent = nullptr);
    ~LauncherSearch() override;

    // Published state.
    const QList<LauncherItem>& items() const { return m_items; }
    int selection() const { return m_selection; }
    void setSelection(int selection);
    const ParsedQuery& parsed() const { return m_parsed; }
    // The selected row, if any.
    const LauncherItem* selected() const;

    // The sources, loaded at each opening.
    const QList<QuickLink>& links() const { return m_links; }
    const QList<ScriptCommand>& scripts() const { return m_scripts; }
    const QList<RecentRef>& recents() const { return m_recents; }
    const QList<OdrinTasks::Item>& tasks() const { return m_tasks; }
    const QList<QUrl>& fileResults() const { return m_fileResults; }
    // Whether a debounced file search waits for calm.
    bool fileSearchPending() const;
    // Reads the links, the scripts, the recent references and today's tasks again.
    void loadSources();
    // Reads the links again, after the store changed.
    void reloadLinks();
    // Drops the clipboard entries past their age.
    void pruneClipboard();

    // The query observer's part for the list: rebuilt at once, the file search after a calm.
    void onQueryChanged();
    // Parses the query, rebuilds the rows and starts the file search's calm again.
    void refresh();
    // Switches to a list mode without reloading the sources.
    void enterList(LauncherMode mode);
    // Search and ask, back and forth; any other mode goes to search.
    void toggleMode();
    // Runs the first app or link row; false when there is none.
    bool openFirstMatch();

    // Rows. Each run holds the list by QPointer and does nothing once it is gone.
    LauncherItem appItem(const LauncherApp& app);
    LauncherItem linkItem(const QuickLink& link);
    LauncherItem clipItem(const ClipEntry& entry);
    LauncherItem bookmarkItem(const BrowserBookmarks::Item& item);
    LauncherItem resumeItem(const RecentRef& recent);
    LauncherItem recentItem(
        const RecentRef& recent, const std::optional<QString>& title, const QString& symbol);
    LauncherItem taskItem(const OdrinTasks::Item& task);
    LauncherItem fileItem(const QUrl& url);
    // The rows of a family app's keyboard sheet, or one row saying why there is none.
    QList<LauncherItem> shortcutItems(const ShortcutsQuery& query);

    // Keeps or releases the selected clipboard entry; removeSelectedClip deletes it.
    void togglePinSelectedClip();
    void removeSelectedClip();
    // Pins the selected quick link in the notch, or unpins it; the outcome goes to flash.
    void togglePinSelectedLink();
    // Deletes the selected quick link from the store; the outcome goes to flash.
    void deleteSelectedLink();

    // Built-in rows: the catalogue, the two login-code imports, the login codes, the window
    // placements and the seven read questions.
    QList<LauncherItem> actions();
    QList<LauncherItem> codeActions();
    QList<LauncherItem> codeItems(const QString& query);
    QList<LauncherItem> windowActions();
    QList<LauncherItem> familyReads();

    // The first list, then the second's elements whose id is not yet seen, each once.
    template<typename T, typename Id>
    static QList<T> union_(const QList<T>& first, const QList<T>& second, Id id)
    {
        QSet<QString> seen;
        for (const T& element : first)
            seen.insert(id(element));
        QList<T> merged = first;
        for (const T& element : second) {
            const QString key = id(element);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            merged.append(element);
        }
        return merged;
    }

Q_SIGNALS:
    void itemsChanged();
    void selectionChanged();
    void parsedChanged();

private:
    void setItems(QList<LauncherItem> items);
    void setParsed(const ParsedQuery& parsed);
    void rebuild();
    void searchFiles();
    void clampSelection();
    QList<LauncherItem> searchRows();
    QList<LauncherItem> listRows();
    void openRecent(const RecentRef& recent);
    QString age(const QDateTime& date) const;
    void foldSources();
    Pins& pins() const;

    LauncherState& m_state;
    const LauncherApps& m_apps;
    LauncherForms& m_forms;
    LauncherChat& m_chat;
    Services m_services;
    QList<LauncherItem> m_items;
    int m_selection = 0;
    ParsedQuery m_parsed;
    QList<QuickLink> m_links;
    QList<ScriptCommand> m_scripts;
    QList<RecentRef> m_recents;
    QList<OdrinTasks::Item> m_tasks;
    QList<QUrl> m_fileResults;
    // The sources' keys folded once per reset, so that a keystroke only compares.
    QStringList m_foldedURLs;
    FuzzyKeys m_linkKeys;
    FuzzyKeys m_taskKeys;
    FuzzyKeys m_recentKeys;
    FuzzyKeys m_scriptKeys;
    QStringList m_foldedScriptWords; // package, file name and "script", folded
    QTimer* m_searchTimer = nullptr;
    ParsedQuery m_searchQuery; // what the pending file search will look for
};
