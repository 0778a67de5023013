// Another program on the display: puts its arguments' text on the clipboard and keeps owning it
// until it is ended ("clipboard-owner <text> [concealed]"). It says "ready" once the clipboard is
// set.
#include "Platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return 64;
    QTimer::singleShot(0, [&] {
        auto* data = new QMimeData;
        data->setText(args.at(1));
        if (args.size() > 2 && args.at(2) == u"concealed")
            data->setData(Pasteboard::concealedType, Pasteboard::concealedValue);
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        std::puts("ready");
        std::fflush(stdout);
    });
    return app.exec();
}
