#include "VunKit/Views/VunKitApp.h"

#include "VunKit/Views/AppBundle.h"

#include "Base/Defaults.h"

#include <QApplication>
#include <QWidget>

namespace VunKitApp {

std::unique_ptr<AutoInstaller> makeAutoInstaller(
    Defaults& defaults, AutoInstaller::IdleTime idleSeconds)
{
    return std::make_unique<AutoInstaller>(defaults, std::move(idleSeconds), &noSheetOpen);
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

std::optional<QString> autoInstallNote(const Defaults& defaults)
{
    return AutoInstall::note(AppBundle::version(), defaults);
}

} // namespace VunKitApp
