#include "Tavio/Launcher/LauncherModel.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Launch/ClipHistory.h"
#include "Launch/PinnedLinks.h"
#include "Platform/FileSearch.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Chat/Capture.h"
#include "Tavio/Chat/LocalSession.h"
#include "Tavio/Launch/ClipboardHistory.h"
#include "Tavio/Notch/Pins.h"
#include "Tavio/Voice/Voice.h"
#include "VunLinks/LinkStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

using namespace Qt::StringLiterals;

LauncherModel::LauncherModel(LauncherServices services, QObject* parent)
    : LauncherState(parent)
    , m_services(services)
    , m_apps(LauncherApps::scan())
    , m_forms(*this, m_apps,
          { services.assistant, services.workspace, services.pasteboard, services.defaults,
              services.clock, services.usage })
    , m_searchTimer(new QTimer(this))
    , m_executor(*this, m_forms,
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

void LauncherModel::setProvider(Provider provider)
{
    if (m_provider == provider)
        return;
    m_provider = provider;
    Q_EMIT providerChanged();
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

bool isDisposableCapture(const QUrl& url, const QString& captureFolder)
{
    if (!url.isLocalFile())
        return false;
    const QFileInfo file(url.toLocalFile());
    if (!file.fileName().startsWith(u"tavio-"_s) || file.isSymLink() || !file.isFile())
        return false;
    const QString folder = QFileInfo(captureFolder).canonicalFilePath();
    const QString path = file.canonicalFilePath();
    // The folder plus "/": a sibling folder sharing its name as a prefix is outside.
    return !folder.isEmpty() && !path.isEmpty() && path.startsWith(folder + u'/');
}

void LauncherModel::setAttachment(const std::optional<QUrl>& attachment)
{
    if (m_attachment == attachment)
        return;
    const std::optional<QUrl> previous = m_attachment;
    m_attachment = attachment;
    if (previous) {
        const QString captures = QFileInfo(Capture::tempURL().toLocalFile()).absolutePath();
        if (isDisposableCapture(*previous, captures))
            QFile::remove(QFileInfo(previous->toLocalFile()).canonicalFilePath());
    }
    Q_EMIT attachmentChanged();
}

void LauncherModel::setTurns(const QList<Turn>& turns)
{
    if (m_turns == turns)
        return;
    m_turns = turns;
    Q_EMIT turnsChanged();
}

void LauncherModel::setAsking(bool asking)
{
    if (m_asking == asking)
        return;
    m_asking = asking;
    Q_EMIT askingChanged();
}

void LauncherModel::setAskError(const std::optional<QString>& error)
{
    if (m_askError == error)
        return;
    m_askError = error;
    Q_EMIT askErrorChanged();
}

void LauncherModel::setLastFromVoice(bool fromVoice)
{
    if (m_lastFromVoice == fromVoice)
        return;
    m_lastFromVoice = fromVoice;
    Q_EMIT lastFromVoiceChanged();
}

Mood LauncherModel::faceMood() const
{
    if (m_asking)
        return m_provider == Provider::claude ? Mood::cloud : Mood::think;
    if (mode() == Mode::ask && m_provider == Provider::claude)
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
    clearConversation();
    if (mode == Mode::search)
        setAttachment(std::nullopt);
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

void LauncherModel::clearConversation()
{
    if (m_services.voice)
        m_services.voice->stopSpeaking();
    setLastFromVoice(false);
    ++m_askToken;
    if (const QPointer<Cancellation> task = m_askTask) {
        m_askTask = nullptr;
        task->cancel();
        task->deleteLater();
    }
    if (m_asking) {
        m_services.assistant.setActivity(std::nullopt);
        m_services.assistant.refreshMood();
    }
    setAsking(false);
    setAskError(std::nullopt);
    setTurns({});
    m_localSession.reset();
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
