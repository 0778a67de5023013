// tavio-speech: the speech engine's page in a process of its own, started by the application on
// its first text and ended when it lets the engine go. Calls come on standard input, answers go
// out on standard output; everything else the process prints goes to standard error.
#include "Platform/SpeechEngineHostWeb.h"
#include "SpeechHelper/SpeechEngineServer.h"

#include <QGuiApplication>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    // The frames get standard output to themselves: what the libraries print goes to errors.
    const int frames = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (frames < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    ::fcntl(STDIN_FILENO, F_SETFD, FD_CLOEXEC);
    // Nothing is ever shown: no display needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    SpeechEngineHostWeb::prepare();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tavio"));
    SpeechEngineHostWeb host;
    SpeechEngineServer server(STDIN_FILENO, frames, host);
    QObject::connect(&server, &SpeechEngineServer::inputEnded, &app, [&host] {
        host.release();
        QCoreApplication::quit();
    });
    return app.exec();
}
