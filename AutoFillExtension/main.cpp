#include "AutoFillExtension/CredentialProvider.h"
#include "Base/Clock.h"
#include "Platform/ClipboardPasteboard.h"
#include "Platform/LibsecretStore.h"
#include "Platform/PamOwnerAuth.h"
#include "Platform/TextTyperXTest.h"
#include "Platform/WindowsX11.h"
#include "Platform/XcbDisplay.h"

#include <QApplication>

// tavio-autofill [site…]: offers the login codes of Tavio for the site (an address or a domain),
// or for the window focused at start; the chosen code is typed into that window.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavio-autofill"));
    QApplication::setOrganizationName(QStringLiteral("fr.vun"));
    QApplication::setDesktopFileName(QStringLiteral("fr.vun.tavio.autofill"));
    QApplication::setQuitOnLastWindowClosed(false);

    // The program's own backends, made once and handed down; they outlive the request.
    XcbDisplay display;
    LibsecretStore store;
    PamOwnerAuth auth;
    ClipboardPasteboard pasteboard;
    WindowsX11 windows(display);
    TextTyperXTest typer(display);
    SystemClock clock;

    CredentialProvider provider(store, auth, pasteboard, windows, typer, clock);
    QObject::connect(&provider, &CredentialProvider::finished, &app,
        [](int status) { QCoreApplication::exit(status); });
    provider.prepare(QApplication::arguments().mid(1));
    return QApplication::exec();
}
