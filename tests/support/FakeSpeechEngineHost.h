#pragma once

#include "Base/Failure.h"
#include "Platform/SpeechEngineHost.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QStringList>

#include <functional>
#include <optional>

// A speech engine page the test scripts: what ready() and speak() answer, and when.
class FakeSpeechEngineHost final : public SpeechEngineHost {
    Q_OBJECT
public:
    QVariant ready = 22050.0;
    std::optional<QString> loadFailure;
    // speak's answer; a Base64 text of floats is what the engine gives.
    std::function<QVariant(const QString& text)> reply = [](const QString&) {
        return QVariant(QString::fromLatin1(QByteArray(8, '\0').toBase64()));
    };
    // speak's failure, for the texts that start with it.
    QString failing = QStringLiteral("échoue");
    // speak waits for answer() before it replies.
    bool hold = false;

    int loads = 0;
    int releases = 0;
    QStringList spoken;
    QList<double> speeds;

    QCoro::Task<QVariant> load(QString) override
    {
        ++loads;
        if (loadFailure)
            throw MessageFailure(*loadFailure);
        // A copy: QCoro moves out of what co_return is handed.
        QVariant answer = ready;
        co_return answer;
    }
    QCoro::Task<QVariant> speak(QString text, double speed) override
    {
        spoken.append(text);
        speeds.append(speed);
        if (hold)
            co_await qCoro(this, &FakeSpeechEngineHost::answered);
        if (text.startsWith(failing))
            throw MessageFailure(QStringLiteral("La page n'a pas répondu."));
        co_return reply(text);
    }
    void release() override { ++releases; }

    // Lets the held speak calls reply; they resume from the event loop.
    void answer()
    {
        Q_EMIT answered();
        QCoreApplication::processEvents();
    }
    void endProcess() { Q_EMIT processEnded(); }

Q_SIGNALS:
    void answered();
};
