#include "Base/TavioHome.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString dir(const char* variable, QStandardPaths::StandardLocation location)
{
    // Taken as it stands: no "~" expansion and no existence check. A relative value is
    // relative to the current folder.
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty())
        return QDir::isAbsolutePath(value) ? value : QDir::current().absoluteFilePath(value);
    return QStandardPaths::writableLocation(location);
}

QString join(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

namespace TavioHome {

QString support()
{
    return dir("TAVIO_SUPPORT_DIR", QStandardPaths::GenericDataLocation);
}

QString documents()
{
    return dir("TAVIO_DOCUMENTS_DIR", QStandardPaths::DocumentsLocation);
}

QString file(const QString& name)
{
    return join(join(support(), QStringLiteral("Tavio")), name);
}

} // namespace TavioHome
