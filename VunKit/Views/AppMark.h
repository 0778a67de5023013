#pragma once

#include <QPixmap>
#include <QString>

// Finds an application's icon image.
class AppMark {
public:
    // Installed: the desktop's icon of this program. From a build folder: "assets/AppIcon.png"
    // (or .svg), then "design/<name without diacritics>.png" (or .svg), relative to the current
    // folder. Otherwise the program's own icon. Never a null image.
    static QPixmap icon(const QString& name);
    // The icon the program carries.
    static QPixmap ownIcon();
};
