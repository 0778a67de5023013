#include "Platform/SpeechEngineHostWeb.h"

#include "Base/Failure.h"
#include "Platform/FolderSchemeHandler.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlScheme>

#include <unistd.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcEngineHost, "fr.vun.tavio.enginehost")

// What the page sees of the host: requests as signals, answers by id.
class SpeechEngineBridge final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::function<void(int, bool, const QVariant&)> settled;
    std::function<void()> onAttached;

public Q_SLOTS:
    void resolve(int id, const QVariant& value) { settled(id, true, value); }
    void reject(int id, const QString& message) { settled(id, false, message); }
    void attached() { onAttached(); }

Q_SIGNALS:
    void requested(int id, const QString& kind, const QString& text, double speed);
};

// Navigates only within the engine's scheme.
class SpeechEnginePage final : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        const bool allowed = url.scheme() == QLatin1String(SpeechEngineHostWeb::scheme);
        if (!allowed)
            qCWarning(lcEngineHost) << "navigation refused:" << url.scheme();
        return allowed;
    }
    void javaScriptConsoleMessage(
        JavaScriptConsoleMessageLevel, const QString& message, int line, const QString&) override
    {
        qCDebug(lcEngineHost) << "page:" << line << message;
    }
};

namespace {

// Blocks every request that is not for the engine's own files: no network, no other scheme.
class OwnSchemeOnly final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (info.requestUrl().scheme() != QLatin1String(SpeechEngineHostWeb::scheme)) {
            qCWarning(lcEngineHost) << "request blocked:" << info.requestUrl().scheme();
            info.block(true);
        }
    }
};

// The load's own call, answered when the page's channel is attached.
constexpr int loadCall = 0;

// WebRTC gathers its candidates over UDP, which the request filter never sees: the engine's
// process sends no UDP (and no QUIC) at all, and its pages get no RTC constructors.
const QByteArray chromiumFlags
    = QByteArrayLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp --disable-quic");
const QString noRtc = u"for (const name of Object.getOwnPropertyNames(window))"
                      " if (/^(webkit)?RTC/.test(name)) delete window[name];"_s;

} // namespace

void SpeechEngineHostWeb::prepare()
{
    QWebEngineUrlScheme own(scheme);
    own.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    own.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme
        | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(own);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains(chromiumFlags))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + ' ' + chromiumFlags).trimmed());
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

SpeechEngineHostWeb::SpeechEngineHostWeb(QObject* parent)
    : SpeechEngineHost(parent)
{
}

SpeechEngineHostWeb::~SpeechEngineHostWeb()
{
    dropPage();
}

QWebEnginePage* SpeechEngineHostWeb::page() const
{
    return m_page;
}

QCoro::Task<QVariant> SpeechEngineHostWeb::load(QString folder)
{
    release();
    // Without a storage name the profile keeps nothing on disk.
    m_profile = new QWebEngineProfile();
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setUrlRequestInterceptor(new OwnSchemeOnly(m_profile));
    m_profile->installUrlSchemeHandler(scheme, new FolderSchemeHandler(folder, m_profile));
    m_page = new SpeechEnginePage(m_profile);
    QWebEngineScript closeRtc;
    closeRtc.setName(u"no-rtc"_s);
    closeRtc.setSourceCode(noRtc);
    closeRtc.setInjectionPoint(QWebEngineScript::DocumentCreation);
    closeRtc.setWorldId(QWebEngineScript::MainWorld);
    closeRtc.setRunsOnSubFrames(true);
    m_page->scripts().insert(closeRtc);
    m_bridge = new SpeechEngineBridge();
    m_bridge->settled
        = [this](int id, bool ok, const QVariant& value) { m_calls.settle(id, ok, value); };
    m_bridge->onAttached = [this] { m_calls.settle(loadCall, true, {}); };
    m_channel = new QWebChannel();
    m_channel->registerObject(u"host"_s, m_bridge);
    m_page->setWebChannel(m_channel);
    QWebEnginePage* page = m_page;
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok)
            m_calls.settle(loadCall, false, u"La page de Sarmenta n'a pas pu se charger."_s);
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this, page] {
        if (page != m_page)
            return;
        qCWarning(lcEngineHost, "web process ended");
        m_calls.failAll(u"Le processus de la page de Sarmenta s'est arrêté."_s);
        dropPage();
        Q_EMIT processEnded();
    });

    auto loaded
        = m_calls.open(loadCall, loadMs, u"La page de Sarmenta ne s'est pas chargée à temps."_s);
    m_page->load(QUrl(pageAddress));
    co_await m_calls.answer(std::move(loaded));
    auto ready = call(u"ready"_s, QString(), 0, loadMs);
    QVariant value = co_await ready;
    co_return value;
}

QCoro::Task<QVariant> SpeechEngineHostWeb::speak(QString text, double speed)
{
    auto spoken = call(u"speak"_s, text, speed, speakMs);
    QVariant value = co_await spoken;
    co_return value;
}

QCoro::Task<QVariant> SpeechEngineHostWeb::call(
    QString kind, QString text, double speed, int limitMs)
{
    if (!m_bridge)
        throw MessageFailure(u"Sarmenta n'est pas chargé."_s);
    const int id = int(m_calls.next());
    auto waiting = m_calls.open(id, limitMs, u"Sarmenta n'a pas répondu à temps."_s);
    Q_EMIT m_bridge->requested(id, kind, text, speed);
    QVariant value = co_await m_calls.answer(std::move(waiting));
    co_return value;
}

void SpeechEngineHostWeb::release()
{
    m_calls.failAll(u"Sarmenta a été libéré."_s);
    dropPage();
}

void SpeechEngineHostWeb::dropPage()
{
    // The page goes before its profile.
    if (m_page)
        m_page->deleteLater();
    if (m_channel)
        m_channel->deleteLater();
    if (m_bridge)
        m_bridge->deleteLater();
    if (m_profile)
        m_profile->deleteLater();
    m_page = nullptr;
    m_channel = nullptr;
    m_bridge = nullptr;
    m_profile = nullptr;
}

#include "SpeechEngineHostWeb.moc"
