/*
 * Builds a settings pane as three form sections stacked in one column: folders, the scripts found
 * in them, and past runs. The pane holds its state in plain members, and each show method builds a
 * whole new section from that state and hands it to replace(), which swaps it into the old one's
 * spot. A folder change goes through save(), which stores the list, scans again and rebuilds the
 * first two sections, while the runs section is rebuilt by its own buttons. The constructor calls
 * the show methods in display order, because the first section each one makes is appended to the
 * column.
 */
#include "Tavio/Settings/ScriptsPane.h"

#include "Base/Defaults.h"
#include "Base/Text.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Support/ElidedLabel.h"
#include "Tavio/Support/Symbols.h"
#include "Tavio/Tools/Machine.h"
#include "Tavio/Tools/ScriptRunner.h"
#include "Tools/ModelsCheck.h"
#include "Tools/ScriptRunLog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using SettingsStyle::button;

const QString foldersKey = u"scripts.folders"_s;

// Turns a leading "~" back into the home folder for a check on disk: with a home of /home/u,
// "~/bin" keeps its "/bin" and becomes /home/u/bin, and a lone "~" becomes /home/u. A name such as
// "~other/bin" matches neither test and comes back unchanged.
QString expandHome(const QString& folder)
{
    if (folder == u"~" || folder.startsWith(u"~/"))
        return Machine::home() + folder.mid(1);
    return folder;
}

QString iconText(const ScriptCommand& script)
{
    // The icon column is 22 pixels wide, so a longer text falls back to the chevron, as does a
    // missing icon. An empty icon passes the test and leaves the column blank.
    if (script.icon && Text::length(*script.icon) <= 2)
        return *script.icon;
    return u"›"_s;
}

QString subtitle(const ScriptCommand& script)
{
    // Joining a list leaves no stray separator when the package name is absent: three parts with
    // it, two without.
    QStringList items;
    if (script.packageName)
        items.append(*script.packageName);
    items.append(script.fileName());
    items.append(toString(script.mode));
    return items.join(u" · "_s);
}

QLabel* caption(const QString& text, const QColor& color, const QString& name)
{
    QLabel* line = SettingsStyle::label(text, color);
    line->setObjectName(name);
    // Kept on one line: beside a stretching title, a wrapping label could be squeezed into a
    // narrow column.
    line->setWordWrap(false);
    line->setFont(SettingsStyle::caption(line->font()));
    return line;
}

QLabel* plainLine(const QString& text, const QString& name)
{
    QLabel* line = SettingsStyle::label(text, Palette::quiet);
    line->setObjectName(name);
    line->setContentsMargins(10, 6, 10, 6);
    return line;
}

// The stretch pushes the two buttons to opposite edges. right may be null, and the row then holds
// left alone.
QWidget* buttonRow(QPushButton* left, QPushButton* right)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 4, 10, 4);
    line->addWidget(left);
    line->addStretch(1);
    if (right)
        line->addWidget(right);
    return row;
}

// Day, short month, hour and minute, in French.
QString endDate(const QDateTime& ended)
{
    // Built at the first call and kept for the later ones. The locale is fixed so that month names
    // stay French whatever the system language.
    static const QLocale french(QLocale::French, QLocale::France);
    return french.toString(ended.toLocalTime(), u"d MMM HH:mm"_s);
}

// A disclosure line: a button that draws nothing but its focus, so that its labels show on the
// form's ground and a click anywhere on the line toggles it.
class DisclosureLine : public QAbstractButton {
public:
    DisclosureLine()
    {
        // Being checkable is what makes a click flip the state and emit toggled, which drives both
        // the arrow and the tail.
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Until runHeader() installs the layout there is nothing to measure, and the invalid size
    // tells Qt there is no preference.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(QPen(Palette::amber, 1));
        // Inset by half a pixel so that the one-pixel pen falls inside the widget instead of being
        // cut at its edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
};

// A scroll view as tall as its text, up to a cap.
class TailScroll : public QScrollArea {
public:
    static constexpr int cap = 220;
    // Makes the enclosing layout ask heightForWidth(), without which a change of width would not
    // change the height of the wrapped text.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The frame takes its width on both sides, so the text is measured in what remains and the
        // frame is added back to the height. Without a frame, text 90 pixels tall gives 90 and
        // text 600 tall gives 220, the rest being reached by scrolling.
        const int frame = 2 * frameWidth();
        int text = widget() ? widget()->heightForWidth(width - frame) : 0;
        // A widget whose height does not depend on its width answers -1, so its size hint is used
        // instead.
        if (text < 0)
            text = widget()->sizeHint().height();
        return std::min(cap, text + frame);
    }
    QSize sizeHint() const override
    {
        const QSize wide = QScrollArea::sizeHint();
        // Keeps the base class's width and works the height out from it, so that the hint agrees
        // with heightForWidth().
        return { wide.width(), heightForWidth(wide.width()) };
    }
};

// A run's line, which opens and closes the tail under it. Its labels let the clicks through.
QAbstractButton* runHeader(const ScriptRun& run)
{
    auto* header = new DisclosureLine;
    header->setObjectName(u"header"_s);
    header->setAccessibleName(run.title);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(6, 3, 6, 3);
    line->setSpacing(6);
    // Inside a button a label would take the button's text colour.
    const auto through = [](QWidget* widget) {
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget->setForegroundRole(QPalette::WindowText);
        return widget;
    };
    QLabel* arrow = SettingsStyle::label(u"▸"_s, Palette::quiet);
    arrow->setObjectName(u"arrow"_s);
    line->addWidget(through(arrow));
    QObject::connect(header, &QAbstractButton::toggled, arrow,
        [arrow](bool open) { arrow->setText(open ? u"▾"_s : u"▸"_s); });

    QLabel* mark = nullptr;
    // Absence is tested before the value, because a stopped run has no exit code while a
    // successful one has the code 0. Only success gets the accent colour.
    if (!run.exitCode)
        mark = SettingsStyle::label(u"■"_s, Palette::quiet);
    else if (*run.exitCode == 0)
        mark = SettingsStyle::label(u"✓"_s, Palette::amber);
    else
        mark = SettingsStyle::label(u"✗"_s, Palette::quiet);
    mark->setObjectName(u"mark"_s);
    mark->setWordWrap(false);
    line->addWidget(through(mark));

    auto* title = new ElidedLabel(run.title);
    title->setObjectName(u"title"_s);
    QPalette colours = title->palette();
    // through() makes WindowText the label's foreground role, so the title's colour has to be set
    // on that role.
    colours.setColor(QPalette::WindowText, Palette::text);
    title->setPalette(colours);
    // The title alone has a stretch factor, so it takes the spare width and the exit code and date
    // stay at the right.
    line->addWidget(through(title), 1);

    const QString exit = run.exitCode ? u"code "_s + QString::number(*run.exitCode) : u"arrêté"_s;
    line->addWidget(through(caption(exit, Palette::quiet, u"exit"_s)));
    line->addWidget(through(caption(endDate(run.ended), Palette::quiet, u"ended"_s)));
    return header;
}

// Builds the output view that opens under a run's line. It is returned hidden to match the header,
// which starts unchecked; showRuns() then ties its visibility to the header's toggled signal.
QWidget* runTail(const ScriptRun& run)
{
    auto* scroll = new TailScroll;
    scroll->setObjectName(u"tailScroll"_s);
    // Makes the label follow the viewport's width and wrap there. With the horizontal bar off,
    // text wider than the view could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(TailScroll::cap);
    QLabel* tail = SettingsStyle::label(run.tail.join(u'\n'), Palette::text);
    tail->setObjectName(u"tail"_s);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    tail->setFont(mono);
    tail->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    tail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Kept height-for-width, so that the view wraps the text to its width before it scrolls.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    tail->setSizePolicy(policy);
    tail->setContentsMargins(4, 2, 4, 2);
    scroll->setWidget(tail);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->hide();
    return scroll;
}

} // namespace

// The state is loaded in the initialisers, before the body builds a section from it. The scripts
// come from a scan of ScriptCommand::folders(), the same source save() uses later.
ScriptsPane::ScriptsPane(Defaults& defaults, SettingsContext context, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_context(std::move(context))
    , m_folders(ScriptCommand::folders(defaults))
    , m_scripts(ScriptCommand::scan(ScriptCommand::folders(defaults)))
    , m_runs(ScriptRunLog::standard().load())
    , m_column(new QVBoxLayout(this))
{
    setObjectName(u"scriptsPane"_s);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    showFolders();
    showScripts();
    showRuns();
    // Takes the leftover height so that the sections stay packed at the top. Later swaps reuse a
    // section's own place, so this stretch stays last.
    m_column->addStretch(1);
}

// slot is one of the section members, passed by reference so that it ends up pointing at the fresh
// section. It is null the first time only, when the section is appended.
void ScriptsPane::replace(FormSection*& slot, FormSection* fresh)
{
    if (!slot) {
        m_column->addWidget(fresh);
    } else {
        // replaceWidget() hands back the old section's layout item, which the caller then owns.
        // Deleting it frees the item, not the old section itself.
        delete m_column->replaceWidget(slot, fresh);
        // Out of the pane at once, deleted later: its button may be the one being handled.
        slot->hide();
        slot->setParent(nullptr);
        slot->deleteLater();
    }
    // At once, not at the layout's queued show: the section is the pane's present state.
    fresh->show();
    slot = fresh;
}

void ScriptsPane::save(const QStringList& folders)
{
    m_folders = folders;
    m_defaults.set(foldersKey, folders);
    // The scan reads the folders back from the defaults, so it has to come after the write. The
    // runs do not depend on the folders, and their section is left alone.
    m_scripts = ScriptCommand::scan(ScriptCommand::folders(m_defaults));
    showFolders();
    showScripts();
}

void ScriptsPane::addFolder()
{
    const QString home = QDir::cleanPath(Machine::home());
    const std::optional<QString> chosen = m_context.chooseFolder(this, home);
    // A cancelled chooser and an empty path both leave the list as it was.
    if (!chosen || chosen->isEmpty())
        return;
    // Only a leading home folder becomes "~": a later occurrence, or a folder whose name merely
    // starts like the home folder's, is part of the path.
    QStringList folders = m_folders;
    // Both paths have been through cleanPath(), so a trailing slash or a doubled separator cannot
    // keep the home prefix from matching.
    folders.append(abbreviatedHome(QDir::cleanPath(*chosen), home));
    save(folders);
}

void ScriptsPane::showFolders()
{
    auto* section = new FormSection(u"Dossiers"_s);
    section->setObjectName(u"foldersSection"_s);
    for (const QString& folder : std::as_const(m_folders)) {
        auto* row = new QWidget;
        row->setObjectName(u"folderRow"_s);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 4, 10, 4);
        auto* text = new ElidedLabel(folder, row);
        text->setObjectName(u"folder"_s);
        QPalette colours = text->palette();
        colours.setColor(QPalette::WindowText, Palette::text);
        text->setPalette(colours);
        line->addWidget(text, 1);
        // Only the check needs the full path; the row shows the folder as stored. A folder that
        // does not exist stays listed and can still be removed.
        if (!QFileInfo::exists(expandHome(folder)))
            line->addWidget(caption(u"introuvable"_s, Palette::amber, u"missing"_s));
        QPushButton* remove = SettingsStyle::symbolButton(
            u"trash"_s, u"remove"_s, u"Retirer "_s + folder, Palette::quiet, row);
        // The folder is captured by value because the loop variable refers into m_folders, which
        // save() replaces. The click also takes away the row that holds this button, which works
        // because replace() puts off the deletion.
        connect(remove, &QPushButton::clicked, this, [this, folder] {
            QStringList kept = m_folders;
            kept.removeAll(folder);
            save(kept);
        });
        line->addWidget(remove);
        section->addRow(row);
    }
    QPushButton* add = button(u"Ajouter un dossier…"_s, u"addFolder"_s);
    connect(add, &QPushButton::clicked, this, &ScriptsPane::addFolder);
    QPushButton* reset = nullptr;
    // The lists are compared entry by entry, so a different order alone is enough to offer the
    // reset.
    if (m_folders != ScriptCommand::defaultFolders()) {
        reset = button(u"Par défaut"_s, u"defaultFolders"_s);
        connect(
            reset, &QPushButton::clicked, this, [this] { save(ScriptCommand::defaultFolders()); });
    }
    section->addRow(buttonRow(add, reset));
    section->setFooter(u"Les fichiers qui ont un en-tête « @raycast.title » (format Script "
                       u"Commands de Raycast) deviennent des lignes du lanceur. Tape leur nom ou "
                       u"« script »."_s);
    replace(m_foldersSection, section);
}

void ScriptsPane::showScripts()
{
    auto* section = new FormSection(u"%1 scripts trouvés"_s.arg(m_scripts.size()));
    section->setObjectName(u"scriptsSection"_s);
    if (m_scripts.isEmpty())
        section->addRow(plainLine(
            u"Aucun script avec un en-tête « @raycast.title » dans ces dossiers."_s, u"none"_s));
    for (const ScriptCommand& script : std::as_const(m_scripts)) {
        auto* row = new QWidget;
        row->setObjectName(u"script:"_s + script.path);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 4, 10, 4);
        QLabel* icon = SettingsStyle::label(iconText(script), Palette::text, row);
        icon->setObjectName(u"icon"_s);
        icon->setWordWrap(false);
        icon->setFixedWidth(22);
        line->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel* title = SettingsStyle::label(script.title, Palette::text, row);
        title->setObjectName(u"title"_s);
        texts->addWidget(title);
        texts->addWidget(caption(subtitle(script), Palette::quiet, u"subtitle"_s));
        line->addLayout(texts, 1);
        auto* ask = new QCheckBox(u"Demander avant"_s, row);
        ask->setObjectName(u"ask"_s);
        ask->setToolTip(u"« Ça déploie en production : lancer ? » avant de le lancer. Coché "
                        u"d'office quand le nom dit deploy, publish ou push."_s);
        // A switch flipped in this pane takes precedence over what ScriptRunner reports. m_asks
        // outlives the rows, so the choice is still shown when a folder change rebuilds the
        // section.
        const auto changed = m_asks.constFind(script.path);
        ask->setChecked(
            changed != m_asks.cend() ? *changed : ScriptRunner::asks(script, m_defaults));
        // Connected after setChecked(), so that showing the initial state does not store it as a
        // choice of the user. The script is captured by value because the next scan replaces
        // m_scripts.
        connect(ask, &QCheckBox::toggled, this, [this, script](bool on) {
            m_asks.insert(script.path, on);
            ScriptRunner::setAsks(script, on, m_defaults);
        });
        line->addWidget(ask);
        section->addRow(row);
    }
    replace(m_scriptsSection, section);
}

// Each rebuild makes new, unchecked headers, so tails that were open are closed again.
void ScriptsPane::showRuns()
{
    auto* section = new FormSection(u"Derniers lancements"_s);
    section->setObjectName(u"runsSection"_s);
    if (m_runs.isEmpty())
        section->addRow(plainLine(u"Aucun lancement pour l'instant."_s, u"noRuns"_s));
    for (const ScriptRun& run : std::as_const(m_runs)) {
        auto* group = new QWidget;
        group->setObjectName(u"run:"_s + run.id);
        auto* column = new QVBoxLayout(group);
        column->setContentsMargins(4, 0, 10, 0);
        column->setSpacing(2);
        QAbstractButton* header = runHeader(run);
        column->addWidget(header);
        QWidget* tail = runTail(run);
        column->addWidget(tail);
        connect(header, &QAbstractButton::toggled, tail, &QWidget::setVisible);
        section->addRow(group);
    }
    QPushButton* refresh = button(u"Actualiser"_s, u"refresh"_s);
    // The log is read only here and in the constructor, so a run that ends while the pane is open
    // appears at the next click.
    connect(refresh, &QPushButton::clicked, this, [this] {
        m_runs = ScriptRunLog::standard().load();
        showRuns();
    });
    QPushButton* clear = nullptr;
    // Without runs there is nothing to clear, and buttonRow() accepts the null.
    if (!m_runs.isEmpty()) {
        clear = button(u"Vider"_s, u"clear"_s);
        connect(clear, &QPushButton::clicked, this, [this] {
            // Empties the stored log and the pane's copy together, so the rebuild needs no second
            // read.
            ScriptRunLog::standard().clear();
            m_runs.clear();
            showRuns();
        });
    }
    section->addRow(buttonRow(refresh, clear));
    section->setFooter(u"Les 50 derniers, avec le code de sortie et les 200 dernières lignes. "
                       u"Gardé sur cet ordinateur. Les scripts ne se lancent que depuis le "
                       u"lanceur, jamais par l'assistant ni par le connecteur MCP."_s);
    replace(m_runsSection, section);
}
