#include "Platform/FileSearch.h"

#include <QDir>
#include <QStandardPaths>
#include <QThreadPool>

#include <atomic>

namespace FolderAccess {

bool prime()
{
    static std::atomic_bool started = false;
    if (started.exchange(true))
        return false;
    QThreadPool::globalInstance()->start([] {
        for (const auto location : { QStandardPaths::DocumentsLocation,
                 QStandardPaths::DesktopLocation, QStandardPaths::DownloadLocation }) {
            const QString folder = QStandardPaths::writableLocation(location);
            // The listing is the point; what it finds, or fails to, does not matter.
            if (!folder.isEmpty())
                QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        }
    });
    return true;
}

} // namespace FolderAccess
