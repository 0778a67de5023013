#include "VunKit/Views/AppBundle.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace AppBundle {

QString projectVersion()
{
    return QStringLiteral(VUN_APP_VERSION);
}

bool isInstallFolder(const QString& programFolder)
{
    const QString installed = QFileInfo(QStringLiteral(VUN_INSTALL_BINDIR)).canonicalFilePath();
    return !installed.isEmpty() && QFileInfo(programFolder).canonicalFilePath() == installed;
}

bool isInstalled()
{
    return isInstallFolder(QCoreApplication::applicationDirPath());
}

std::optional<QString> version()
{
    if (!isInstalled())
        return {};
    return projectVersion();
}

} // namespace AppBundle
