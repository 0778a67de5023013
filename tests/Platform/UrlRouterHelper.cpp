// A stand-in for the application's start, for the hand-over tests: the first one listens and
// prints "listening", then each link it receives on a line of its own, until its standard input
// closes; a later one hands its arguments over and exits 0 when the first acknowledged them.
#include "Platform/UrlRouter.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    UrlRouter router;
    if (!router.listen())
        return UrlRouter::handOver(app.arguments().mid(1)) ? 0 : 2;
    QObject::connect(&router, &UrlRouter::linkReceived, [](const QUrl& url) {
        std::printf("%s\n", url.toString(QUrl::FullyEncoded).toUtf8().constData());
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    std::printf("listening\n");
    std::fflush(stdout);
    return app.exec();
}
