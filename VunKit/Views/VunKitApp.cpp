#include "VunKit/Views/VunKitApp.h"

#include "VunKit/Views/AppBundle.h"

#include "Base/Defaults.h"

#include <QApplication>
#include <QWidget>

namespace {

AutoInstaller* sharedInstaller = nullptr;

} // namespace

namespace VunKitApp {

AutoInstaller& autoInstaller()
{
    if (!sharedInstaller)
        qFatal("VunKitApp::autoInstaller() before makeAutoInstaller()");
    return *sharedInstaller;
}

AutoInstaller& makeAutoInstaller(AutoInstaller::IdleTime idleSeconds)
{
    if (sharedInstaller)
        qFatal("VunKitApp::makeAutoInstaller() called twice");
    sharedInstaller = new AutoInstaller(Defaults::shared(), std::move(idleSeconds), &noSheetOpen);
    return *sharedInstaller;
}

bool noSheetOpen()
{
    if (QApplication::activeModalWidget())
        return false;
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (window->isVisible() && window->windowModality() != Qt::NonModal)
            return false;
    }
    return true;
}

std::optional<QString> autoInstallNote()
{
    return AutoInstall::note(AppBundle::version(), Defaults::shared());
}

} // namespace VunKitApp
