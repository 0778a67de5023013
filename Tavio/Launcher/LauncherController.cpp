#include "Tavio/Launcher/LauncherController.h"

#include "Actions/VoiceIntent.h"
#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Launch/ReminderParser.h"
#include "Launch/ReminderWording.h"
#include "Platform/Workspace.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Chat/Capture.h"
#include "Tavio/Launcher/LauncherPanel.h"
#include "Tavio/Tools/UsageRecorder.h"
#include "Tavio/Voice/Voice.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QKeyEvent>
#include <QWindow>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Whether the front application is this process: then the one remembered before stays.
bool isThisProcess(const FrontApplication& front)
{
    return front.pid == QCoreApplication::applicationPid() || front.id == u"fr.vun.tavio"_s;
}

} // namespace

LauncherController::LauncherController(LauncherServices services, XcbDisplay& display,
    CaptureTool& captureTool, ViewFactory view, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_captureTool(captureTool)
    , m_view(std::move(view))
{
    m_panel = std::make_unique<LauncherPanel>(display);
    m_model = std::make_unique<LauncherModel>(services);
    QPointer<LauncherController> self(this);
    m_model->close = [self] {
        if (self)
            self->hide();
    };
    m_model->capture = [self](bool thenAsk) {
        if (self)
            self->startCapture(thenAsk);
    };
    connect(m_panel.get(), &LauncherPanel::resigned, this, &LauncherController::hide);
    m_model->onVoice = [self](const QString& transcript) {
        if (self)
            self->voice(transcript);
    };
}

LauncherController::~LauncherController()
{
    removeMonitor();
}

bool LauncherController::isVisible() const
{
    return m_panel->isVisible();
}

void LauncherController::reset(LauncherMode mode)
{
    m_model->reset(mode);
}

void LauncherController::present()
{
    if (const std::optional<FrontApplication> front = m_services.workspace.frontApplication();
        front && !isThisProcess(*front)) {
        m_model->previousApp = front;
        m_model->frontSite = std::nullopt;
    }
    m_panel->setContent(m_view ? m_view(*m_model, m_panel.get()) : nullptr);
    if (!m_panel->present())
        return;
    installMonitor();
}

void LauncherController::hide()
{
    if (m_panel->isVisible() && m_model->mode() == LauncherMode::search
        && m_model->search().items().isEmpty() && !m_model->query().trimmed().isEmpty()
        && m_services.usage)
        m_services.usage->searchFoundNothing();
    removeMonitor();
    m_panel->hide();
    m_panel->setContent(nullptr);
}

void LauncherController::toggleClipboard()
{
    if (isVisible() && m_model->mode() == LauncherMode::clipboard) {
        hide();
        return;
    }
    m_model->reset(LauncherMode::clipboard);
    present();
}

void LauncherController::installMonitor()
{
    QWindow* window = m_panel->windowHandle();
    if (m_monitor == window)
        return;
    removeMonitor();
    if (!window)
        return;
    window->installEventFilter(this);
    m_monitor = window;
}

void LauncherController::removeMonitor()
{
    if (m_monitor)
        m_monitor->removeEventFilter(this);
    m_monitor = nullptr;
}

bool LauncherController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_monitor && event->type() == QEvent::KeyPress && m_panel->isActiveWindow())
        return m_model->handle(static_cast<const QKeyEvent&>(*event));
    return QObject::eventFilter(watched, event);
}

void LauncherController::voice(const QString& transcript)
{
    Assistant& assistant = m_services.assistant;
    if (transcript.trimmed().isEmpty()) {
        assistant.inform(
            u"Je n'ai rien entendu"_s, u"Maintiens Alt+Maj+Espace pendant que tu parles."_s, false);
        return;
    }
    const VoiceIntent intent = VoiceIntent::parse(transcript);
    switch (intent.kind) {
    case VoiceIntent::Kind::ask:
        if (!isVisible()) {
            reset(LauncherMode::ask);
            present();
        }
        m_model->chat().askByVoice(intent.text);
        return;
    case VoiceIntent::Kind::open:
        if (isVisible())
            m_model->forms().backToSearch();
        else
            reset(LauncherMode::search);
        m_model->setQuery(intent.text);
        if (m_model->search().openFirstMatch())
            return;
        if (!isVisible()) {
            reset(LauncherMode::ask);
            present();
        }
        m_model->chat().askByVoice(transcript);
        return;
    case VoiceIntent::Kind::search:
        if (isVisible()) {
            m_model->forms().backToSearch();
        } else {
            reset(LauncherMode::search);
            present();
        }
        m_model->setQuery(intent.text);
        return;
    case VoiceIntent::Kind::timer: {
        const bool running = assistant.timer().tracker().isRunning();
        if (intent.start == true && running)
            assistant.inform(u"Le minuteur tourne déjà"_s, QString(), false);
        else if (intent.start == false && !running)
            assistant.inform(u"Le minuteur est déjà arrêté"_s, QString(), false);
        else
            assistant.timer().toggle();
        return;
    }
    case VoiceIntent::Kind::remind:
        remind(intent.text);
        return;
    case VoiceIntent::Kind::capture:
        startCapture(false);
        return;
    case VoiceIntent::Kind::voiceNote:
        if (m_services.workspace.handler(u"odrin"_s)) {
            m_services.workspace.open(QUrl(u"odrin://record"_s));
            return;
        }
        assistant.inform(
            u"Odrin n'est pas installé"_s, u"Les notes vocales passent par Odrin."_s, false);
        return;
    }
}

void LauncherController::remind(const QString& text)
{
    const QDateTime now = m_services.clock.now();
    const Calendar calendar = Calendar::current();
    const std::optional<ParsedReminder> parsed = parseReminder(text, now, calendar);
    if (!parsed) {
        if (!isVisible()) {
            reset(LauncherMode::search);
            present();
        }
        m_model->forms().startNewReminder(
            u"Je n'ai pas compris quand. Écris le rappel, choisis le moment, puis ↵."_s);
        return;
    }
    if (!m_services.assistant.reminders().add(parsed->text, parsed->due))
        return;
    if (m_services.defaults.string(u"voice.reply"_s) == u"never"_s || !m_services.voice)
        return;
    m_services.voice->say(
        u"C'est noté, je te le rappelle "_s + reminderSpoken(parsed->due, now, calendar) + u"."_s);
}

void LauncherController::startCapture(bool thenAsk)
{
    hide();
    capture(thenAsk);
}

QCoro::Task<> LauncherController::capture(bool thenAsk)
{
    QPointer<LauncherController> self(this);
    CaptureTool& tool = m_captureTool;
    // Lets the panel go from the screen first.
    co_await QCoro::sleepFor(200ms);
    if (!self)
        co_return;
    const QUrl target = thenAsk ? Capture::tempURL() : Capture::desktopURL(m_services.clock);
    QCoro::Task<bool> zone = Capture::zone(target, thenAsk, tool);
    const bool captured = co_await zone;
    if (!captured || !self || !thenAsk)
        co_return;
    self->reset(LauncherMode::ask);
    self->present();
    self->m_model->chat().setAttachment(target);
    self->m_model->chat().setProvider(Provider::claude);
}
