/*
 * Builds a settings pane with a list of tools, the state of the models folder and an editor for
 * the tools settings file. Two refresh paths feed it: the model's reportChanged signal redraws the
 * models, while reload() awaits that check, looks for the tools on a worker and redraws them from
 * m_found. Saving compares the file with m_baseline, writes it, then applies it on a worker before
 * reloading. Coroutines resume on a pane that may be gone, so each checks a QPointer after an
 * await before touching a member.
 */
#include "Tavio/Settings/ToolsPane.h"

#include "Base/Failure.h"
#include "Platform/Pasteboard.h"
#include "Platform/Workspace.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Support/Pill.h"
#include "Tavio/Tools/Machine.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

// Empties a section's rows before they are built again. The widgets are deleted at once, so no
// pointer to an old row may be kept across a rebuild.
void clear(QVBoxLayout* layout)
{
    // takeAt(0) returns null once the layout is empty, which ends the loop. A layout item does not
    // own its widget, so both are deleted; for an item without a widget, the first delete gets
    // null and does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

ToolsPane::ToolsPane(ToolsModel& model, Pasteboard& pasteboard, Workspace& workspace,
    SessionEnvironment& session, Paths paths, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_pasteboard(pasteboard)
    , m_workspace(workspace)
    , m_session(session)
    , m_settings(paths.settings.isEmpty() ? ToolsEnv::url() : paths.settings)
    , m_home(paths.home.isEmpty() ? Machine::home() : paths.home)
    , m_folders(paths.folders.isEmpty() ? ruddoPath() : paths.folders)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    m_tools = new FormSection(u"Outils"_s, this);
    m_tools->setFooter(u"Tavio n’installe rien : il copie la commande, tu la colles dans "
                       u"le Terminal."_s);
    column->addWidget(m_tools);

    m_models = new FormSection(u"Modèles"_s, this);
    m_models->setFooter(u"Vérifié une fois par jour : si un modèle se retrouve ailleurs ou que "
                        u"la place manque, Tavio te le dit."_s);
    column->addWidget(m_models);

    auto* settings = new FormSection(u"Réglages des outils"_s, this);
    settings->setFooter(u"~/.config/vun/outils.env · appliqués à toute la session : Ollama "
                        u"redémarre tout seul, les autres apps les voient à leur prochaine "
                        u"ouverture. Le Terminal les lit depuis "_s
        + ToolsEnv::shellRcFile() + u"."_s);
    m_editor = new QPlainTextEdit(settings);
    m_editor->setObjectName(u"editor"_s);
    // Fixed width, at the size of the rest of the window.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF());
    m_editor->setFont(mono);
    m_editor->setMinimumHeight(200);
    m_editor->setAccessibleName(u"Réglages des outils"_s);
    // The baseline is read before the editor's text. If the file changes between the two reads,
    // the baseline is the older one and a later save refuses; in the other order that change would
    // count as already seen although the editor lacks it.
    m_baseline = onDisk();
    m_editor->setPlainText(ToolsEnv::load(m_settings).text);
    settings->addRow(m_editor);

    auto* actions = new QWidget(settings);
    auto* line = new QHBoxLayout(actions);
    line->setContentsMargins(0, 0, 0, 0);
    auto* open = new QPushButton(u"Ouvrir le fichier"_s, actions);
    open->setObjectName(u"openFile"_s);
    connect(open, &QPushButton::clicked, this, &ToolsPane::openFile);
    line->addWidget(open, 0, Qt::AlignVCenter);
    line->addStretch(1);
    m_status = SettingsStyle::label(QString(), Palette::quiet, actions);
    m_status->setObjectName(u"saved"_s);
    m_status->setFont(SettingsStyle::caption(m_status->font()));
    m_status->setWordWrap(true);
    m_status->hide();
    line->addWidget(m_status, 0, Qt::AlignVCenter);
    auto* apply = new Pill(u"Enregistrer et appliquer"_s, Palette::amber, actions);
    apply->setObjectName(u"save"_s);
    connect(apply, &QPushButton::clicked, this, &ToolsPane::save);
    line->addWidget(apply, 0, Qt::AlignVCenter);
    settings->addRow(actions);
    column->addWidget(settings);
    column->addStretch(1);

    // Connected before the first rebuild, so each later report redraws the models. The two calls
    // below only fill the initial state: m_found is still empty, so the tools show as not
    // installed with their install commands until a reload finishes.
    connect(&m_model, &ToolsModel::reportChanged, this, &ToolsPane::rebuildModels);
    rebuildTools();
    rebuildModels();
}

// Blocks the GUI thread until the future in m_applied is done, because the worker was given
// m_session by the pane. When nothing was ever applied, the default future counts as finished and
// this returns at once.
ToolsPane::~ToolsPane()
{
    // The worker still uses the session it was handed.
    m_applied.waitForFinished();
}

// An empty found means the tool was not located, while a located tool without a version still
// shows its path, with "version inconnue" in the version's place.
QString ToolsPane::help(
    const DevTool& tool, const std::optional<ToolsModel::Located>& found, const QString& home)
{
    if (!found)
        return tool.role + u" · pas installé (ou hors de portée d’Ruddo)"_s;
    const QString version
        = found->version ? u"version "_s + *found->version : u"version inconnue"_s;
    return tool.role + u" · "_s + version + u" · "_s + abbreviatedHome(found->path, home);
}

QString ToolsPane::text() const
{
    return m_editor->toPlainText();
}

void ToolsPane::setText(const QString& text)
{
    m_editor->setPlainText(text);
}

// All messages of the pane share this one line, so the newest replaces the one before. An empty
// text hides the label instead of leaving a blank one in the row.
void ToolsPane::setSaved(const QString& text)
{
    m_saved = text;
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

// Tells a missing file (nullopt) from an existing empty one (an empty array), so that save() sees
// a deletion or a creation as a change. The whole content is compared, not a date: a file
// rewritten with the same bytes still matches.
std::optional<QByteArray> ToolsPane::onDisk() const
{
    QFile file(m_settings);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        // Unreadable counts as changed: the save then refuses, as the file's store would.
        return QByteArray("\0unreadable", 11);
    return file.readAll();
}

void ToolsPane::copy(const QString& command)
{
    m_pasteboard.clear();
    m_pasteboard.setText(command);
    setSaved(u"Copié : "_s + command);
}

void ToolsPane::showFolder(const QString& folder)
{
    // A folder that cannot be made shows as missing after the check.
    QDir().mkpath(folder);
    m_workspace.open(QUrl::fromLocalFile(folder));
    // The returned task is not awaited: the new state of the folder comes back through
    // reportChanged, which rebuilds the models rows.
    m_model.refresh();
}

void ToolsPane::openFile()
{
    // Only a missing file gets the editor's text: one edited elsewhere keeps its own.
    if (!QFile::exists(m_settings)) {
        try {
            ToolsEnv { text() }.save(m_settings);
            // Taken again after the write. Otherwise the baseline would still say the file is
            // missing, and the next save would refuse because of the pane's own write.
            m_baseline = onDisk();
        } catch (const Failure& failure) {
            // Opened all the same: the editor shows the file is not there.
            setSaved(u"Pas enregistré : "_s + failure.description());
        }
    }
    m_workspace.open(QUrl::fromLocalFile(m_settings));
}

void ToolsPane::save()
{
    // Missing then and missing now are equal, so a first save may create the file. Missing then
    // and present now, or the reverse, differ and refuse, as do any changed bytes. The check comes
    // before the write, so a refusal leaves both the file and the editor's text as they are.
    if (onDisk() != m_baseline) {
        setSaved(u"Pas enregistré : "_s
            + u"le fichier a changé sur le disque depuis que ce réglage l’a lu ; rouvre les "
              u"réglages pour repartir de sa version."_s);
        return;
    }
    const ToolsEnv env { text() };
    try {
        env.save(m_settings);
    } catch (const Failure& failure) {
        setSaved(u"Pas enregistré : "_s + failure.description());
        return;
    }
    // Read back from disk rather than taken from the editor, so the next comparison uses the bytes
    // that were really stored.
    m_baseline = onDisk();
    apply(env);
}

// Takes its own copy of the settings, since save() returns at the first suspension and its local
// goes away. The future is kept in m_applied for the destructor to wait on, and the await works on
// a copy of it.
QCoro::Task<> ToolsPane::apply(ToolsEnv env)
{
    const QPointer<ToolsPane> self(this);
    m_applied = ToolsModel::applyInBackground(std::move(env), m_session);
    co_await QFuture<void>(m_applied);
    if (!self)
        co_return;
    setSaved(u"Enregistré et appliqué"_s);
    reload();
}

// Callers in this pane drop the task, so it runs on by itself. The generation is taken before the
// first await, which makes it follow the order in which the reloads were started, not the order in
// which they finish.
QCoro::Task<> ToolsPane::reload()
{
    const QPointer<ToolsPane> self(this);
    const int generation = ++m_generation;
    co_await m_model.refresh();
    if (!self)
        co_return;
    // Copied into locals because the lambda runs on another thread and may outlast the pane; it
    // must not reach for members through this.
    const QString home = m_home;
    const QStringList folders = m_folders;
    QFuture<QHash<QString, ToolsModel::Located>> looked = QtConcurrent::run([home, folders] {
        QHash<QString, ToolsModel::Located> found;
        for (const DevTool& tool : DevTool::all())
            if (const auto located = ToolsModel::locate(tool, home, folders))
                found.insert(tool.name, *located);
        return found;
    });
    QHash<QString, ToolsModel::Located> found = co_await looked;
    // Of two overlapping reloads, the last started is kept.
    if (!self || generation != m_generation)
        co_return;
    // Back on the pane's side, the whole result replaces the old one, so a tool that has since
    // been removed falls back to its install command.
    m_found = std::move(found);
    rebuildTools();
    Q_EMIT reloaded();
}

void ToolsPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reload();
}

void ToolsPane::rebuildTools()
{
    clear(m_tools->rows());
    for (const DevTool& tool : DevTool::all()) {
        const auto located = m_found.constFind(tool.name);
        const bool present = located != m_found.cend();
        // One button serves both cases: a tool that was found offers its update command, any other
        // its install command. The click handler holds its own copy of the string, as this local
        // ends with the loop turn.
        const QString command = present ? tool.update : tool.install;
        auto* button = new QPushButton(present ? u"Copier la commande de mise à jour"_s
                                               : u"Copier la commande d’installation"_s);
        button->setToolTip(command);
        button->setAccessibleDescription(
            u"Copie « "_s + command + u" » ; colle-la dans le Terminal"_s);
        connect(button, &QPushButton::clicked, this, [this, command] { copy(command); });
        auto* row = new Row(tool.name,
            help(tool, present ? std::optional(*located) : std::nullopt, m_home), button);
        row->setObjectName(u"tool:"_s + tool.name);
        m_tools->addRow(row);
    }
}

void ToolsPane::rebuildModels()
{
    clear(m_models->rows());
    const std::optional<ModelsReport>& report = m_model.report();
    if (!report) {
        auto* waiting = SettingsStyle::label(u"Vérification…"_s, Palette::quiet);
        waiting->setObjectName(u"checking"_s);
        m_models->addRow(waiting);
        return;
    }
    // Copied out of the report because the button made below outlives this call, and a later check
    // may replace the report. For example, with the home /home/u, "~/models" becomes
    // "/home/u/models" and "~" becomes "/home/u", while "~x/models" is left as written.
    const QString folder = report->folder;
    auto* button = new QPushButton(report->folderExists ? u"Afficher"_s : u"Créer"_s);
    button->setObjectName(u"folder"_s);
    // A folder written with "~" is the home folder's.
    const QString path
        = folder == u"~" || folder.startsWith(u"~/") ? m_home + folder.mid(1) : folder;
    connect(button, &QPushButton::clicked, this, [this, path] { showFolder(path); });
    // Stays empty when the free space is unknown, so the row shows no figure rather than a wrong
    // one.
    std::optional<QString> free;
    if (report->freeBytes)
        free = gigabytes(*report->freeBytes) + u" libres sur ce disque"_s;
    auto* row = new Row(u"Dossier des modèles"_s, free, button);
    row->setObjectName(u"modelsFolder"_s);
    m_models->addRow(row);
    const QStringList problems = report->problems(m_home);
    if (problems.isEmpty()) {
        auto* good = new StatusText(
            u"Tous les modèles sont dans "_s + abbreviatedHome(folder, m_home), true);
        good->setObjectName(u"good"_s);
        m_models->addRow(good);
        return;
    }
    // Not every icon theme has this icon. When it is null, each problem line shows the warning
    // character as text instead.
    const QIcon warning = QIcon::fromTheme(u"dialog-warning"_s);
    for (const QString& problem : problems) {
        auto* line = new QWidget;
        line->setObjectName(u"problem"_s);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* icon = new QLabel(line);
        if (!warning.isNull())
            icon->setPixmap(warning.pixmap(16, 16));
        else
            icon->setText(u"⚠"_s);
        layout->addWidget(icon);
        auto* label = SettingsStyle::label(problem, Palette::amber, line);
        label->setObjectName(u"problemText"_s);
        label->setWordWrap(true);
        layout->addWidget(label, 1);
        m_models->addRow(line);
    }
}
