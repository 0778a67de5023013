/*
 * Wires the launcher's parts together, prepares each opening and passes query changes on. The app
 * list is made first, then the forms, the chat and the search, each handed earlier parts it needs,
 * and the executor last. A tool call from the chat goes through runTool to the executor, while a
 * new query goes to the search, then to the forms.
 */
#include "Tavio/Launcher/LauncherModel.h"

#include <QMap>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// A tool call of a model: the executor's answer, or a refusal once the launcher is gone.
QCoro::Task<QString> runTool(
    QPointer<LauncherModel> model, QString name, QMap<QString, QString> arguments)
{
    if (!model)
        co_return u"Tavio est fermé."_s;
    // The name and arguments are taken by value, so they live in the coroutine's frame for as long
    // as the executor works on them.
    QCoro::Task<QString> running = model->executor().perform(name, arguments);
    const QString result = co_await running;
    co_return result;
}

} // namespace

LauncherModel::LauncherModel(LauncherServices services, QObject* parent)
    : LauncherState(parent)
    , m_voice(services.voice)
    , m_apps(LauncherApps::scan())
    , m_forms(*this, m_apps,
          { services.assistant, services.workspace, services.pasteboard, services.defaults,
              services.clock, services.scripts, services.usage })
    , m_chat(*this, m_forms,
          { services.assistant, services.workspace, services.pasteboard, services.defaults,
              services.clock, services.hub, services.voice, services.secrets, services.localModel,
              services.calendar, services.runner, services.claudeBase },
          [model = QPointer<LauncherModel>(this)](QString name, QMap<QString, QString> arguments) {
              return runTool(model, std::move(name), std::move(arguments));
          })
    , m_search(*this, m_apps, m_forms, m_chat,
          { services.assistant, services.workspace, services.pasteboard, services.files,
              services.defaults, services.clock, services.clipboard, services.bookmarks,
              services.codes, services.pins, services.windows, services.usage })
    , m_executor(*this, m_apps, m_search, m_forms, m_chat,
          { services.assistant, services.workspace, services.defaults, services.clock, services.hub,
              services.day, services.windows, services.runner })
{
    // The forms change the links and the search lists them; the signal spares the forms from
    // knowing the search.
    connect(&m_forms, &LauncherForms::linksChanged, &m_search, &LauncherSearch::reloadLinks);
}

LauncherModel::~LauncherModel() = default;

void LauncherModel::queryAssigned()
{
    m_search.onQueryChanged();
    m_forms.onQueryChanged();
}

Mood LauncherModel::faceMood() const
{
    // A question under way comes before the mode; an idle chat shows the cloud only in ask mode
    // with the remote provider.
    if (m_chat.asking())
        return m_chat.provider() == Provider::claude ? Mood::cloud : Mood::think;
    if (mode() == Mode::ask && m_chat.provider() == Provider::claude)
        return Mood::cloud;
    return Mood::idle;
}

void LauncherModel::reset(Mode mode)
{
    // An attachment is dropped only when opening in search mode, so one set for a question
    // survives an opening in ask mode.
    m_search.loadSources();
    m_chat.clearConversation();
    if (mode == Mode::search)
        m_chat.setAttachment(std::nullopt);
    m_forms.setPendingLink(std::nullopt);
    m_forms.setPendingScript(std::nullopt);
    setFlash(std::nullopt);
    frontSite.reset();
    setMode(mode);
    setQuery(QString());
    m_search.setSelection(0);
    if (mode == Mode::clipboard)
        m_search.pruneClipboard();
    // Last, so that the rows come from the reloaded sources, the new mode, the empty query and the
    // pruned clipboard.
    m_search.refresh();
}
