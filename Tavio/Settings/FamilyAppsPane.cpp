/*
 * Fills a settings section with one row per family application, comparing two version tables: one
 * read from the desktop entries on this computer, one from the update feeds. Becoming visible
 * raises a flag, the next paint queues a refresh, and the refresh reads the local entries again
 * before awaiting the feeds one at a time. A generation counter links these steps: hiding,
 * destruction and a newer refresh raise it, and a refresh that finds another number than its own
 * stops. Each change of a table throws the rows away and makes them again.
 */
#include "Tavio/Settings/FamilyAppsPane.h"

#include "Family/FamilyAnswer.h"
#include "Platform/WorkspaceDesktop.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Support/Pill.h"
#include "Tavio/Tools/Machine.h"
#include "VunKit/Views/AppBundle.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The notch's capsule, filled with the window's amber (the notch's own has no fill).
QPushButton* amberPill(const QString& text, const QString& hint)
{
    auto* pill = new Pill(text, Palette::amber);
    // The object name follows the label: "Installer" gives "install", other text gives "update".
    // Rewording that label changes the name too.
    pill->setObjectName(text == u"Installer"_s ? u"install"_s : u"update"_s);
    pill->setAccessibleDescription(hint);
    return pill;
}

} // namespace

QString FamilyAppsPane::routeKey()
{
    return u"X-"_s + updateRouteKey();
}

FamilyAppsPane::FamilyAppsPane(Workspace& workspace, QUrl feedBase, int timeoutMs, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_feedBase(std::move(feedBase))
    , m_timeoutMs(timeoutMs)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    // A program installed while another window was in front shows on return, without reopening the
    // settings.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            readInstalled();
    });
    readInstalled();
}

FamilyAppsPane::~FamilyAppsPane()
{
    // Members are destroyed before the QObject base clears its QPointers, so the pane still looks
    // alive to a refresh resumed in between; the new number stops it.
    ++m_generation;
}

void FamilyAppsPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The feeds are read once the pane is in sight, not while the settings show another part of
    // their page: reading them loads the whole TLS stack, which stays with the process.
    m_refreshWanted = true;
}

void FamilyAppsPane::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_refreshWanted)
        return;
    // Lowered before the timer is queued, so that more paints in the meantime do not queue a
    // second refresh.
    m_refreshWanted = false;
    // Not from the paint itself: a refresh rebuilds the rows.
    QTimer::singleShot(0, this, [this] {
        // Tested again when the timer fires: the pane may have been hidden since the paint, or a
        // refresh started by a direct call.
        if (isVisible() && !m_refreshing)
            refresh();
    });
}

void FamilyAppsPane::hideEvent(QHideEvent* event)
{
    // The fetch under way is not cancelled, its answer is dropped. That refresh then returns
    // without lowering m_refreshing, hence the reset here; otherwise the next showing would start
    // none.
    ++m_generation;
    m_refreshing = false;
    m_refreshWanted = false;
    QWidget::hideEvent(event);
}

FamilyAppState FamilyAppsPane::state(VunApp app) const
{
    const auto installed = m_installed.constFind(app);
    const auto latest = m_latest.constFind(app);
    // A version missing from a table is passed as nullopt, which keeps "unknown" apart from a
    // version text.
    return familyAppState(
        installed == m_installed.cend() ? std::nullopt : std::optional(*installed),
        latest == m_latest.cend() ? std::nullopt : std::optional(*latest));
}

QString FamilyAppsPane::help(VunApp app, FamilyAppState state) const
{
    // With both tables empty for an application this gives "Pas installée · dernière : inconnue
    // (hors connexion ?)", also before the first feed has answered.
    QString text = m_installed.contains(app) ? u"Installée : "_s + m_installed.value(app)
                                             : u"Pas installée"_s;
    text += m_latest.contains(app) ? u" · dernière : "_s + m_latest.value(app)
                                   : u" · dernière : inconnue (hors connexion ?)"_s;
    if (state == FamilyAppState::updateAvailable)
        text += u" · une mise à jour t'attend"_s;
    return text;
}

void FamilyAppsPane::act(VunApp app, FamilyAppState state)
{
    const FamilyAction action = familyAction(app, state, m_updateRoute);
    switch (action.kind) {
    case FamilyAction::Kind::browse:
        m_workspace.open(action.url);
        break;
    case FamilyAction::Kind::openURL:
        // When nothing takes the URL, the application is at least started through its desktop
        // entry.
        if (!m_workspace.open(action.url))
            open(app);
        break;
    case FamilyAction::Kind::checkHere:
        // No update framework on this system: the installed program updates with its package.
        break;
    case FamilyAction::Kind::openApp:
        open(app);
        break;
    }
}

void FamilyAppsPane::open(VunApp app)
{
    // Without a desktop entry nothing happens. The empty URL means that no document goes with the
    // entry.
    if (const std::optional<QString> entry = m_workspace.application(bundleID(app)))
        m_workspace.open(QUrl(), *entry);
}

void FamilyAppsPane::readInstalled()
{
    // The setup is loaded again too, so a changed list of chosen applications appears with the
    // same read.
    m_setup = TavioSetup::load(TavioSetup::url());
    QSet<VunApp> route;
    QHash<VunApp, QString> installed;
    // Tavio's own version comes from its bundle; the loop skips Tavio, so a desktop entry cannot
    // replace it.
    if (const std::optional<QString> ours = AppBundle::version())
        installed.insert(VunApp::tavio, *ours);
    for (const VunApp app : allVunApps()) {
        if (app == VunApp::tavio || !Machine::installed(bundleID(app), m_workspace))
            continue;
        const std::optional<QString> path = m_workspace.application(bundleID(app));
        const std::optional<DesktopEntry> entry = path ? DesktopEntry::read(*path) : std::nullopt;
        if (!entry)
            continue;
        // Just the exact text "true" counts; a missing key gives an empty string and no route.
        if (entry->extensions.value(routeKey()) == u"true")
            route.insert(app);
        // A version of blanks counts as none: the application stays out of the table and help()
        // says "Pas installée".
        const QString version = entry->extensions.value(versionKey).trimmed();
        if (!version.isEmpty())
            installed.insert(app, version);
    }
    // Both tables are replaced whole, so an application removed from the computer leaves them.
    m_updateRoute = route;
    m_installed = installed;
    rebuild();
}

QCoro::Task<> FamilyAppsPane::refresh()
{
    readInstalled();
    // Taken after the raise: from 4 this refresh holds 5, and a hide during a fetch makes it 6,
    // which ends this one at its next check.
    const int generation = ++m_generation;
    m_refreshing = true;
    QPointer<FamilyAppsPane> self(this);
    // Copied into the coroutine's own frame, which can outlive the pane during a fetch.
    const QUrl base = m_feedBase;
    for (const VunApp app : allVunApps()) {
        QCoro::Task<std::optional<QString>> fetching
            = fetchLatestVersion(app, m_network, base, m_timeoutMs);
        const std::optional<QString> version = co_await fetching;
        // The pointer is tested first, as the pane may be gone after the wait. Past this line the
        // members can be used until the next co_await.
        if (!self || self->m_generation != generation)
            co_return;
        // A feed that fails leaves the version found by an earlier refresh in place.
        if (version) {
            m_latest.insert(app, *version);
            rebuild();
        }
    }
    // Reached when all feeds were tried; a stopped refresh emits no signal.
    m_refreshing = false;
    Q_EMIT refreshed();
}

void FamilyAppsPane::rebuild()
{
    // No row starts a rebuild itself, so the old ones can go at once.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        // The layout item does not own its widget, so both are deleted.
        delete item->widget();
        delete item;
    }
    QSet<VunApp> present;
    for (auto it = m_installed.cbegin(); it != m_installed.cend(); ++it)
        present.insert(it.key());
    const QList<TavioSetup::Install> list = m_setup.installList(present);
    if (!list.isEmpty()) {
        auto* chosen = new FormSection(u"À installer pour toi"_s);
        chosen->setObjectName(u"installList"_s);
        bool all = true;
        int position = 0;
        for (const TavioSetup::Install& install : list) {
            ++position;
            // One missing application is enough to turn this false for the rest of the loop, which
            // selects the longer footer.
            all = all && install.installed;
            const QString name = title(install.app);
            QWidget* control = nullptr;
            if (install.installed) {
                control = new StatusText(u"Installée"_s, true);
            } else {
                QPushButton* pill = amberPill(u"Installer"_s,
                    u"Ouvre le téléchargement de "_s + name + u" dans ton navigateur"_s);
                // A copy for the click handler: the list that install refers to ends with this
                // function.
                const VunApp app = install.app;
                connect(pill, &QPushButton::clicked, this,
                    [this, app] { m_workspace.open(downloadURL(app)); });
                control = pill;
            }
            auto* row = new Row(u"%1. %2"_s.arg(position).arg(name),
                install.installed ? u"Déjà sur cet ordinateur"_s
                                  : u"Pas encore sur cet ordinateur"_s,
                control);
            row->setObjectName(u"chosen:%1"_s.arg(position));
            chosen->addRow(row);
        }
        chosen->setFooter(all
                ? u"Choisies pour toi dans Orbeline : tout est installé."_s
                : u"Choisies pour toi dans Orbeline, dans cet ordre. « Installer » ouvre le téléchargement dans ton navigateur."_s);
        m_column->addWidget(chosen);
        chosen->show();
    }

    auto* family = new FormSection;
    family->setObjectName(u"family"_s);
    for (const VunApp app : allVunApps()) {
        const FamilyAppState current = state(app);
        const QString name = title(app);
        auto* controls = new QWidget;
        auto* line = new QHBoxLayout(controls);
        line->setContentsMargins(0, 0, 0, 0);
        // An up-to-date application gets the status and "Ouvrir", an outdated one "Ouvrir" and the
        // amber button, a missing one the amber button alone. Tavio's row has no "Ouvrir", as it
        // is the running program.
        if (current == FamilyAppState::upToDate)
            line->addWidget(new StatusText(u"À jour"_s, true));
        if (current != FamilyAppState::notInstalled && app != VunApp::tavio) {
            auto* open = new QPushButton(u"Ouvrir"_s);
            open->setObjectName(u"open"_s);
            open->setFlat(true);
            // The local button hides the method of the same name, hence this->.
            connect(open, &QPushButton::clicked, this, [this, app] { this->open(app); });
            line->addWidget(open);
        }
        if (current == FamilyAppState::notInstalled || current == FamilyAppState::updateAvailable) {
            const bool install = current == FamilyAppState::notInstalled;
            QPushButton* pill = amberPill(install ? u"Installer"_s : u"Mettre à jour"_s,
                install ? u"Ouvre le téléchargement de "_s + name + u" dans ton navigateur"_s
                        : u"Ouvre "_s + name + u", qui cherche sa mise à jour"_s);
            // The click acts on the state the row was drawn with; a new state brings a new row.
            connect(pill, &QPushButton::clicked, this, [this, app, current] { act(app, current); });
            line->addWidget(pill);
        }
        auto* row = new Row(name, help(app, current), controls);
        row->setObjectName(u"app:"_s + scheme(app));
        family->addRow(row);
    }
    family->setFooter(
        u"« Mettre à jour » ouvre l’app : elle cherche sa mise à jour et te la propose. « Installer » ouvre le téléchargement dans ton navigateur : ouvre le fichier, puis installe-le avec le gestionnaire de paquets."_s);
    m_column->addWidget(family);
    // Makes the section visible at once when the pane is already on screen.
    family->show();
}
