#pragma once

#include "Platform/SpeechCalls.h"
#include "Platform/SpeechEngineHost.h"

#include <QPointer>

#include <functional>

class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;
class FolderSchemeHandler;
class SpeechEnginePage;
class SpeechEngineBridge;

// The speech engine's page in a viewless web page of an off-the-record profile. Its files come
// from the scheme "tavio-voice" only; every other request and navigation is blocked. Requests
// and answers cross a web channel as data, never as script source.
class SpeechEngineHostWeb final : public SpeechEngineHost {
    Q_OBJECT
public:
    static inline const QByteArray scheme = QByteArrayLiteral("tavio-voice");
    // The page's address; its host part is ignored.
    static inline const QString pageAddress = QStringLiteral("tavio-voice://sarmenta/tavio.html");

    // Registers the scheme, turns WebRTC's UDP off, and turns the sandbox off when running as
    // root (it refuses to start otherwise). Before the application object exists.
    static void prepare();

    explicit SpeechEngineHostWeb(QObject* parent = nullptr);
    ~SpeechEngineHostWeb() override;

    QCoro::Task<QVariant> load(QString folder) override;
    QCoro::Task<QVariant> speak(QString text, double speed) override;
    void release() override;

    // The page, while loaded (for the tests).
    QWebEnginePage* page() const;

private:
    QCoro::Task<QVariant> call(QString kind, QString text, double speed, int limitMs);
    void dropPage();

    // Each goes with deleteLater(), the page before its profile; the scheme handler and the
    // request filter are the profile's children.
    QPointer<QWebEngineProfile> m_profile;
    QPointer<SpeechEnginePage> m_page;
    QPointer<QWebChannel> m_channel;
    QPointer<SpeechEngineBridge> m_bridge;
    SpeechCalls m_calls;
};
