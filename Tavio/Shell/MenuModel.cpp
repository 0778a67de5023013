/*
 * Builds the tray menu as plain MenuRow values, reading the assistant, the clipboard history and
 * the clock, and gives the rows the closures that act when chosen. rows() sets the order and calls
 * one builder per section; small helpers shorten clip texts, paths and times into titles. Rows
 * that need a window go through the static functions at the end, which look the window up at that
 * moment and beep when it is absent. Titles are fixed when the rows are built, so they age until
 * the next call to rows().
 */
#include "Tavio/Shell/MenuModel.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Text.h"
#include "Launch/ClipEntry.h"
#include "Launch/ClipHistory.h"
#include "Launch/ReminderWording.h"
#include "Platform/Workspace.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Launch/ClipboardHistory.h"
#include "Tavio/Shell/ShellWindows.h"
#include "Tavio/Support/OnboardingOpener.h"
#include "Time/TimeReport.h"
#include "VunKit/Views/WhatsNewWindow.h"

#include <QApplication>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// Moves both ends inwards over blanks, then copies once: " \ta b " gives start 2 and end 5, hence
// "a b". On blank-only text start reaches end, the second loop does not run and the result is
// empty.
QString trimSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString firstLine(const QString& text)
{
    qsizetype start = 0;
    // Runs one step past the last character, so that a final line without a break is still
    // examined; the size test before at(i) keeps that extra step in range. For "\n  \nabc" the
    // pieces are "", "  " and "abc", and the third is returned.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !Text::isLineBreak(text.at(i)))
            continue;
        const QString piece = trimSpacesAndTabs(text.mid(start, i - start));
        if (!piece.isEmpty())
            return piece;
        start = i + 1;
    }
    return {};
}

// The last component of a path, as a file manager names it: trailing slashes do not count.
QString lastComponent(const QString& path)
{
    qsizetype end = path.size();
    // Stops at one character, so "/" and "///" both end as "/" and are returned whole below;
    // otherwise the text after the last slash would be empty. "/home/a/docs//" gives "docs", and a
    // path without a slash gives itself, as lastIndexOf() then yields -1.
    while (end > 1 && path.at(end - 1) == u'/')
        --end;
    const QString trimmed = path.left(end);
    if (trimmed == u"/"_s)
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

MenuRow entry(const QString& title, std::function<void()> action)
{
    return MenuRow { .title = title, .action = std::move(action) };
}

// The action stays empty as well, so the row does nothing even apart from being greyed.
MenuRow disabled(const QString& title)
{
    return MenuRow { .title = title, .enabled = false };
}

// The meeting hold that lasts until stopped ends in the year 4001.
bool isDistantFuture(const QDateTime& moment)
{
    return moment.date().year() >= 4001;
}

} // namespace

// The closures copy this shared pointer, so the Services struct lives as long as a row that uses
// it. The objects it refers to (assistant, clipboard, clock, workspace, windows) are not owned and
// must outlive those rows.
MenuModel::MenuModel(Services services)
    : m_services(std::make_shared<const Services>(std::move(services)))
{
}

QList<MenuRow> MenuModel::rows() const
{
    Assistant& assistant = m_services->assistant;
    QList<MenuRow> rows;
    rows.append(disabled(header()));
    rows.append(MenuRow::line());

    MenuRow launcher = entry(u"Ouvrir le lanceur"_s, [s = m_services] { toggleLauncher(*s); });
    // Only the displayed text is set; keys stays empty, so the menu shows this global shortcut
    // without binding it a second time.
    launcher.shortcut
        = (m_services->launcherShortcut ? m_services->launcherShortcut() : Shortcut::launcher())
              .display();
    rows.append(launcher);

    const int unread = assistant.notices().inbox().unreadCount(m_services->clock);
    if (unread > 0)
        rows.append(entry(u"Tout marquer comme lu (%1)"_s.arg(unread),
            [&assistant] { assistant.notices().markAllRead(std::nullopt); }));
    else
        rows.append(disabled(u"Aucune notification en attente"_s));

    if (assistant.timer().tracker().session())
        rows.append(entry(u"Arrêter le minuteur (%1)"_s.arg(clock(assistant.timer().elapsed())),
            [&assistant] { assistant.timer().toggle(); }));
    else
        rows.append(entry(u"Démarrer le minuteur"_s, [&assistant] { assistant.timer().toggle(); }));

    rows.append(remindersItem());
    rows.append(meetingItem());
    rows.append(clipboardItem());
    rows.append(MenuRow::line());
    rows.append(disabled(connections()));

    MenuRow settings = settingsItem();
    // shortcut is what the menu displays and keys is what triggers the row: change both together,
    // here and for the quit row.
    settings.shortcut = u"Ctrl+,"_s;
    settings.keys = QKeySequence(Qt::CTRL | Qt::Key_Comma);
    rows.append(settings);
    rows.append(onboardingItem());
    rows.append(updateItem());
    rows.append(entry(u"Quoi de neuf…"_s, [] { WhatsNewWindow::show(u"Tavio"_s); }));
    rows.append(entry(u"Signaler un problème…"_s, [s = m_services] {
        if (!s->workspace.open(reportProblemURL(s->version, s->os)))
            beep(*s);
    }));

    rows.append(samplesItem());
    rows.append(MenuRow::line());

    MenuRow quit = quitItem(u"Quitter Tavio"_s);
    quit.shortcut = u"Ctrl+Q"_s;
    quit.keys = QKeySequence(Qt::CTRL | Qt::Key_Q);
    rows.append(quit);
    return rows;
}

MenuRow MenuModel::samplesItem() const
{
    Assistant& assistant = m_services->assistant;
    MenuRow samples { .title = u"Notification de test"_s };
    samples.children = {
        entry(u"Point (résumé)"_s, [&assistant] { assistant.notices().sendTest(Level::dot); }),
        entry(u"Coup d'œil"_s, [&assistant] { assistant.notices().sendTest(Level::glance); }),
        entry(u"Interruption"_s, [&assistant] { assistant.notices().sendTest(Level::interrupt); }),
    };
    return samples;
}

MenuRow MenuModel::settingsItem() const
{
    return entry(u"Réglages…"_s, [s = m_services] { showSettings(*s, SettingsSection::general); });
}

MenuRow MenuModel::onboardingItem() const
{
    return entry(u"Assistant de configuration…"_s, [s = m_services] { showOnboarding(*s); });
}

MenuRow MenuModel::updateItem() const
{
    // No update controller on this system: the row only brings the application forward.
    return entry(u"Rechercher des mises à jour…"_s, [s = m_services] {
        if (s->activate)
            s->activate();
    });
}

MenuRow MenuModel::quitItem(const QString& title) const
{
    return entry(title, [s = m_services] {
        if (s->quit)
            s->quit();
    });
}

void MenuModel::beep() const
{
    beep(*m_services);
}

QString MenuModel::header() const
{
    return u"Tavio "_s + m_services->version.value_or(u"dev"_s) + u" · "_s
        + statusLine(m_services->assistant.mood());
}

MenuRow MenuModel::remindersItem() const
{
    const QList<Reminder> upcoming = m_services->assistant.reminders().upcoming();
    MenuRow item { .title
        = upcoming.isEmpty() ? u"Rappels"_s : u"Rappels (%1)"_s.arg(upcoming.size()) };
    const QDateTime now = m_services->clock.now();
    // The time and the calendar are read once, so that the reminders of one menu are all worded
    // against the same instant.
    const Calendar calendar = Calendar::current();
    // The title counts all upcoming reminders while the list stops at remindersShown: with 8,
    // "Rappels (8)" stands over five rows. mid() copes with a shorter list.
    for (const Reminder& reminder : upcoming.mid(0, remindersShown))
        item.children.append(
            entry(reminderWhen(reminder.due, now, calendar) + u" — "_s + reminder.text,
                [s = m_services] { showSettings(*s, SettingsSection::reminders); }));
    if (upcoming.isEmpty())
        item.children.append(disabled(u"Aucun rappel"_s));
    item.children.append(MenuRow::line());
    item.children.append(entry(u"Nouveau rappel…"_s,
        [s = m_services] { presentLauncher(*s, LauncherMode::newReminder); }));
    item.children.append(
        entry(u"Tout voir…"_s, [s = m_services] { showSettings(*s, SettingsSection::reminders); }));
    return item;
}

// Takes one of two shapes: during a manual hold, a single checked row that stops it; otherwise a
// submenu of lengths that start one.
MenuRow MenuModel::meetingItem() const
{
    Assistant& assistant = m_services->assistant;
    const CallHold& call = assistant.availability().call();
    if (call.manual(m_services->clock.now())) {
        QString title = u"Arrêter « Réunion ou démo »"_s;
        // The end is named only when there is a real one: a hold until 15:00 adds "jusqu’à 15:00",
        // while one without an end, or ending in 4001 or later, keeps the bare title.
        if (call.manualUntil && !isDistantFuture(*call.manualUntil))
            title += u" jusqu’à "_s + shortTime(*call.manualUntil);
        MenuRow stop = entry(title, [&assistant] { assistant.availability().stopMeetingHold(); });
        stop.checked = true;
        return stop;
    }
    MenuRow item { .title = u"Réunion ou démo (rien ne s’affiche)"_s };
    const QList<std::pair<QString, std::optional<int>>> lengths {
        { u"30 min"_s, 30 },
        { u"1 h"_s, 60 },
        { u"2 h"_s, 120 },
        { u"Jusqu’à ce que je l’arrête"_s, std::nullopt },
    };
    // minutes is captured by value because the list of lengths is gone once this function returns.
    // No value stands for the hold without a set length.
    for (const auto& [title, minutes] : lengths)
        item.children.append(entry(
            title, [&assistant, minutes] { assistant.availability().startMeetingHold(minutes); }));
    return item;
}

MenuRow MenuModel::clipboardItem() const
{
    ClipboardHistory& history = m_services->clipboard;
    const QList<ClipEntry>& entries = history.entries();
    MenuRow item { .title = u"Presse-papiers"_s };
    QList<MenuRow>& rows = item.children;
    if (!history.enabled()) {
        rows.append(disabled(u"Historique désactivé"_s));
        rows.append(entry(u"Activer dans les Réglages…"_s,
            [s = m_services] { showSettings(*s, SettingsSection::general); }));
    } else if (entries.isEmpty()) {
        rows.append(disabled(u"Rien de copié pour l'instant"_s));
    }

    // Listed also while the history is off, from what it still holds.
    int pinned = 0;
    int others = 0;
    // Pinned and unpinned entries have separate quotas: 20 pinned and 3 others give 15 + 3 rows. A
    // full group skips its entry rather than ending the loop, since entries of the other group may
    // still follow.
    for (const ClipEntry& clip : ClipHistory::ordered(entries)) {
        int& shown = clip.isPinned() ? pinned : others;
        if (shown >= clipboardShown)
            continue;
        ++shown;
        rows.append(clipRow(clip));
    }

    rows.append(MenuRow::line());
    if (!entries.isEmpty()) {
        const ClipEntry& latest = entries.first();
        // The action keeps the id, not the reference: the history's list may have changed by the
        // time the row is chosen.
        const QUuid id = latest.id;
        rows.append(entry(latest.isPinned() ? u"Ne plus garder la dernière copie"_s
                                            : u"Garder la dernière copie"_s,
            [&history, id] { history.togglePin(id); }));
    }
    rows.append(entry(u"Tout l'historique… (Ctrl+S pour garder)"_s,
        [s = m_services] { presentLauncher(*s, LauncherMode::clipboard); }));
    if (!entries.isEmpty())
        rows.append(entry(
            u"Tout effacer (sauf ce qui est gardé)"_s, [&history] { history.clearUnpinned(); }));
    return item;
}

// The closure holds its own copy of the clip, so the row can still restore it after the history's
// list has changed. The history and the assistant are held by reference.
MenuRow MenuModel::clipRow(const ClipEntry& clip) const
{
    ClipboardHistory& history = m_services->clipboard;
    Assistant& assistant = m_services->assistant;
    MenuRow row = entry(
        (clip.isPinned() ? u"📌 "_s : QString()) + menuTitle(clip), [&history, &assistant, clip] {
            // A failed restore shows nothing.
            if (history.restore(clip))
                assistant.notices().flash(u"Copié"_s, u"Ctrl+V pour coller"_s);
        });
    row.toolTip = clipToolTip(clip);
    return row;
}

QString MenuModel::connections() const
{
    const Assistant& assistant = m_services->assistant;
    QString line = assistant.connections().hubConnected() ? u"Orbeline connecté"_s
                                                          : u"Orbeline non connecté"_s;
    if (assistant.connections().googleSignedIn())
        line += u" · Google Chat"_s;
    return line;
}

QString MenuModel::menuTitle(const ClipEntry& entry)
{
    switch (entry.kind) {
    case ClipEntry::Kind::text: {
        const QString line = firstLine(entry.value);
        // The limit includes the ellipsis: 60 characters pass unchanged, 61 become 59 and "…". A
        // text with no visible line gives an empty title.
        if (Text::length(line) <= titleLength)
            return line;
        return Text::prefix(line, titleLength - 1) + u"…"_s;
    }
    case ClipEntry::Kind::files: {
        // The value holds one path per line; empty lines are skipped so that they neither count
        // nor become the name. Three paths starting with "/a/x.txt" give "x.txt + 2".
        const QStringList paths = entry.value.split(u'\n', Qt::SkipEmptyParts);
        if (paths.isEmpty())
            return {};
        const QString first = lastComponent(paths.first());
        if (paths.size() == 1)
            return first;
        return first + u" + "_s + QString::number(paths.size() - 1);
    }
    case ClipEntry::Kind::image:
        return u"Image · "_s + shortTime(entry.date);
    }
    return {};
}

// Files and images carry no text of their own here, so their tip is the source application alone,
// without the blank line before it. With no application either, the tip is empty and the menu sets
// none. The length limit covers the copied text, not the source line added after it.
QString MenuModel::clipToolTip(const ClipEntry& entry)
{
    QString tip;
    if (entry.kind == ClipEntry::Kind::text)
        tip = Text::prefix(entry.value, toolTipLength);
    if (entry.app) {
        if (!tip.isEmpty())
            tip += u"\n\n"_s;
        tip += u"Copié depuis "_s + *entry.app;
    }
    return tip;
}

QString MenuModel::shortTime(const QDateTime& moment)
{
    // The locale is named outright, so the format stays French whatever the system's language; the
    // moment is first converted to the calendar's local time.
    return QLocale(QLocale::French, QLocale::France)
        .toString(Calendar::current().local(moment).time(), QLocale::ShortFormat);
}

void MenuModel::beep(const Services& s)
{
    if (s.beep)
        s.beep();
    else
        QApplication::beep();
}

void MenuModel::toggleLauncher(const Services& s)
{
    LauncherPresenter* launcher = s.windows.launcher;
    if (!launcher)
        return beep(s);
    if (launcher->isVisible()) {
        launcher->hide();
        return;
    }
    // The mode is reset before the window is presented, so that it appears already in search
    // rather than in the mode last used.
    launcher->reset(LauncherMode::search);
    launcher->present();
}

// Unlike toggleLauncher(), never hides: a launcher already on screen is switched to the requested
// mode.
void MenuModel::presentLauncher(const Services& s, LauncherMode mode)
{
    LauncherPresenter* launcher = s.windows.launcher;
    if (!launcher)
        return beep(s);
    launcher->reset(mode);
    launcher->present();
}

void MenuModel::showSettings(const Services& s, SettingsSection section)
{
    if (SettingsOpener* settings = s.windows.settings)
        settings->show(section);
    else
        beep(s);
}

void MenuModel::showOnboarding(const Services& s)
{
    if (OnboardingOpener* onboarding = s.windows.onboarding)
        onboarding->show();
    else
        beep(s);
}
