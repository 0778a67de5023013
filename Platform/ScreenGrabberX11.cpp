#include "Platform/ScreenGrabberX11.h"

#include "Platform/XcbDisplay.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

void refuseWayland()
{
    if (XcbDisplay::waylandSession() || QGuiApplication::platformName().startsWith(u"wayland"_s))
        throw ScreenGrabFailure(u"une session Wayland ne laisse pas Tavio lire l’écran"_s);
}

} // namespace

int ScreenGrabberX11::displayCount()
{
    refuseWayland();
    return int(QGuiApplication::screens().size());
}

QImage ScreenGrabberX11::grab(int display)
{
    refuseWayland();
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (display < 0 || display >= screens.size())
        throw ScreenGrabFailure(u"cet écran n’est plus branché"_s);
    QScreen* screen = screens.at(display);
    const QImage picture = screen->grabWindow(0).toImage();
    if (picture.isNull())
        throw ScreenGrabFailure(u"l’écran « %1 » n’a pas pu être capturé"_s.arg(screen->name()));
    return picture;
}
