#include "VunKit/Views/VunKitApp.h"

#include "VunKit/Views/AppBundle.h"

#include "Base/Defaults.h"
#include "Platform/IdleXScreenSaver.h"

#include <QApplication>
#include <QWidget>

namespace VunKitApp {

UserDefaults& defaults()
{
    static UserDefaultsOf<Defaults> shared(Defaults::shared());
    return shared;
}

AutoInstaller& autoInstaller()
{
    static IdleXScreenSaver* idle = new IdleXScreenSaver;
    static AutoInstaller* installer = new AutoInstaller(
        defaults(), [] { return idle->secondsSinceLastInput(); }, &noSheetOpen);
    return *installer;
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
    return AutoInstall::note(AppBundle::version(), defaults());
}

} // namespace VunKitApp
