#include "Launch/StoreFile.h"

#include "Base/Failure.h"
#include "Base/Json.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace StoreFile {

std::optional<QJsonArray> array(const QByteArray& bytes, QString* reason)
{
    return JsonRead::array(bytes, reason);
}

void moveAside(const QString& path)
{
    const QString first = path + u".illisible"_s;
    QString target = first;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = first + u'-' + QString::number(n);
    if (!QFile::rename(path, target))
        throw MessageFailure(
            u"%1 est illisible et n'a pas pu être mis de côté : rien n'a été modifié."_s.arg(
                QFileInfo(path).fileName()));
    qWarning("Tavio: %s est illisible, mis de côté sous %s", qPrintable(QFileInfo(path).fileName()),
        qPrintable(QFileInfo(target).fileName()));
}

} // namespace StoreFile
