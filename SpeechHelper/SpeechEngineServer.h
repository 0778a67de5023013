#pragma once

#include "Platform/SpeechFrames.h"

#include <QCoroTask>
#include <QObject>

class QSocketNotifier;
class SpeechEngineHostWeb;

// Answers the application's calls, read from one file descriptor, with the page's answers,
// written to another. The end of its input ends it.
class SpeechEngineServer final : public QObject {
    Q_OBJECT
public:
    SpeechEngineServer(int input, int output, SpeechEngineHostWeb& host, QObject* parent = nullptr);

Q_SIGNALS:
    // The input was closed or broke the protocol: time to leave.
    void inputEnded();

private:
    void readInput();
    QCoro::Task<> answer(QCborMap message);
    void send(const QCborMap& message);

    int m_input;
    int m_output;
    SpeechEngineHostWeb& m_host;
    QSocketNotifier* m_notifier;
    SpeechFrames::Reader m_reader;
};
