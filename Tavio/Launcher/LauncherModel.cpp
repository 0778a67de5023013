#include "Tavio/Launcher/LauncherModel.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Launch/ClipHistory.h"
#include "Launch/PinnedLinks.h"
#include "Platform/FileSearch.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Launch/ClipboardHistory.h"
#include "Tavio/Notch/Pins.h"
#include "VunLinks/LinkStore.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A tool call of a model: the executor's answer, or a refusal once the launcher is gone.
QCoro::Task<QString> runTool(
    QPointer<LauncherModel> model, QString name, QMap<QString, QString> arguments)
{
    if (!model)
        co_return u"Tavio est fermé."_s;
    QCoro::Task<QString> running = model->executor().perform(name, arguments);
    const QString result = co_await running;
    co_return result;
}

} // namespace

LauncherModel::LauncherModel(LauncherServices services, QObject* parent)
    : LauncherState(parent)
    , m_services(services)
    , m_apps(LauncherApps::scan())
    , m_forms(*this, m_apps,
          { services.assistant, services.workspace, services.pasteboard, services.defaults,
              services.clock, services.usage })
    , m_chat(*this, m_forms,
          { services.assistant, services.workspace, services.pasteboard, services.defaults,
              services.clock, services.voice, services.hub, services.secrets, services.localModel,
              services.calendar, services.runner, services.claudeBase },
          [model = QPointer<LauncherModel>(this)](QString name, QMap<QString, QString> arguments) {
              return runTool(model, std::move(name), std::move(arguments));
          })
    , m_searchTimer(new QTimer(this))
    , m_executor(*this, m_forms, m_chat,
          { services.assistant, services.workspace, services.defaults, services.clock,
              services.windows, services.hub, services.day })
{
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(fileSearchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, &LauncherModel::searchFiles);
    connect(&m_forms, &LauncherForms::linksChanged, this, &LauncherModel::reloadLinks);
}

LauncherModel::~LauncherModel() = default;

void LauncherModel::queryAssigned()
{
    onQueryChanged();
    m_forms.onQueryChanged();
}

void LauncherModel::setItems(QList<LauncherItem> items)
{
    // Rows carry fresh ids at each build: a rebuild is always a change.
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}

void LauncherModel::setSelection(int selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    Q_EMIT selectionChanged();
}

void LauncherModel::setParsed(const ParsedQuery& parsed)
{
    if (m_parsed == parsed)
        return;
    m_parsed = parsed;
    Q_EMIT parsedChanged();
}

Mood LauncherModel::faceMood() const
{
    if (m_chat.asking())
        return m_chat.provider() == Provider::claude ? Mood::cloud : Mood::think;
    if (mode() == Mode::ask && m_chat.provider() == Provider::claude)
        return Mood::cloud;
    return Mood::idle;
}

void LauncherModel::reset(Mode mode)
{
    m_links = LinkStore::standard().load();
    m_scripts = ScriptCommand::scan(ScriptCommand::folders(m_services.defaults));
    m_recents = RecentRefs::standard().load();
    m_tasks.clear();
    const QDateTime now = m_services.clock.now();
    if (const std::optional<OdrinTasks> export_ = OdrinTasks::load(OdrinTasks::fileURL());
        export_ && export_->isCurrent(now, Calendar::current().zone))
        m_tasks = export_->tasks;
    foldSources();
    m_chat.clearConversation();
    if (mode == Mode::search)
        m_chat.setAttachment(std::nullopt);
    m_forms.setPendingLink(std::nullopt);
    m_forms.setPendingScript(std::nullopt);
    setFlash(std::nullopt);
    frontSite.reset();
    setMode(mode);
    setQuery(QString());
    setSelection(0);
    if (mode == Mode::clipboard)
        pruneClipboard();
    refresh();
}

void LauncherModel::pruneClipboard()
{
    ClipboardHistory& history = ClipboardHistory::shared();
    const ClipHistory::Change pruned
        = ClipHistory::prune(history.entries(), history.maxAge(), m_services.clock.now());
    if (!pruned.dropped.isEmpty())
        history.commit(pruned.list, pruned.dropped);
}

void LauncherModel::enterList(Mode mode)
{
    if (mode == Mode::clipboard)
        pruneClipboard();
    setMode(mode);
    setQuery(QString());
    setSelection(0);
    setFlash(std::nullopt);
    refresh();
}

void LauncherModel::toggleMode()
{
    setMode(mode() == Mode::search ? Mode::ask : Mode::search);
    if (mode() == Mode::search)
        refresh();
}

Pins& LauncherModel::pins() const
{
    return m_services.pins ? *m_services.pins : Pins::shared();
}

const LauncherItem* LauncherModel::selected() const
{
    if (m_selection < 0 || m_selection >= m_items.size())
        return nullptr;
    return &m_items[m_selection];
}

void LauncherModel::togglePinSelectedClip()
{
    const LauncherItem* row = selected();
    if (!row || !row->clip)
        return;
    ClipboardHistory::shared().togglePin(*row->clip);
    rebuild();
}

void LauncherModel::removeSelectedClip()
{
    const LauncherItem* row = selected();
    if (!row || !row->clip)
        return;
    ClipboardHistory::shared().remove(*row->clip);
    rebuild();
}

void LauncherModel::togglePinSelectedLink()
{
    const LauncherItem* row = selected();
    if (!row || !row->link)
        return;
    const QuickLink link = *row->link;
    if (!link.argumentNames().isEmpty()) {
        setFlash(u"Ce lien demande un texte : il ne s’épingle pas."_s);
        return;
    }
    bool pinned = false;
    try {
        pinned = pins().store().toggle(link);
    } catch (const Failure& failure) {
        setFlash(u"Pas épinglé : "_s + failure.description());
        return;
    }
    pins().setLinks(pins().store().load());
    setFlash(pinned ? u"« "_s + link.name + u" » épinglé à l’encoche."_s
                    : u"« "_s + link.name + u" » retiré de l’encoche."_s);
    rebuild();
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
