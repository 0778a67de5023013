#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>

// The speech engine's page, loaded in a hidden web page from the engine's folder. Each call
// throws a Failure when it cannot answer.
class SpeechEngineHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SpeechEngineHost() override = default;

    // How long the page may take to load, then again to say it is ready; and to say a text.
    static constexpr int loadMs = 60000;
    static constexpr int speakMs = 30000;

    // Loads the page of the folder and gives what its ready() answered; throws when the page
    // cannot load. A loaded page is loaded again.
    virtual QCoro::Task<QVariant> load(QString folder) = 0;
    // What the page's speak(text, speed) answered; throws when no page is loaded, the page
    // failed, or its process ended.
    virtual QCoro::Task<QVariant> speak(QString text, double speed) = 0;
    // Drops the page; a load or a speak under way fails.
    virtual void release() = 0;

Q_SIGNALS:
    // The page's process ended while it was loaded: it is gone.
    void processEnded();
};
