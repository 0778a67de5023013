#include "Tavio/Chat/Capture.h"

#include "Base/Clock.h"
#include "Base/Uuid.h"
#include "Platform/CaptureLog.h"
#include "Platform/CaptureTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <coroutine>

using namespace Qt::StringLiterals;

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// Anything at the path, a dangling link included.
bool taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Suspends a coroutine until the tool reports, also when it reports before it returns.
struct ToolAwaiter {
    CaptureTool& tool;
    QString path;
    bool jpeg;
    bool result = false;
    bool reported = false;
    std::coroutine_handle<> waiting = nullptr;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        tool.captureZone(path, jpeg, [this](bool ok) {
            result = ok;
            reported = true;
            if (waiting)
                waiting.resume();
        });
        if (reported)
            return false;
        waiting = handle;
        return true;
    }
    bool await_resume() const noexcept { return result; }
};

} // namespace

namespace Capture {

QCoro::Task<bool> zone(QUrl to, bool jpeg, CaptureTool& tool)
{
    const QString destination = to.isLocalFile() ? to.toLocalFile() : QString();
    if (destination.isEmpty() || taken(destination)) {
        // A picture from before would pass for this one, and must not be overwritten.
        co_return false;
    }
    const QString work
        = runtimeFolder() + u"/tavio-capture-"_s + Uuid::make() + (jpeg ? u".jpg"_s : u".png"_s);
    // A named awaiter: GCC 12 may destroy a braced temporary inside co_await twice.
    ToolAwaiter waiter { tool, work, jpeg };
    const bool ok = co_await waiter;

    const QFileInfo written(work);
    if (!ok || !written.isFile() || written.isSymLink() || written.size() == 0) {
        QFile::remove(work);
        co_return false;
    }
    // The folder is the user's alone; the file stays so wherever it goes.
    QFile::setPermissions(work, ownerOnly);
    // Refuses an existing destination, also across file systems.
    if (!QFile::rename(work, destination)) {
        qCWarning(lcCapture) << "Tavio: capture non déplacée vers" << destination;
        QFile::remove(work);
        co_return false;
    }
    QFile::setPermissions(destination, ownerOnly);
    co_return true;
}

QUrl desktopURL(const Clock& clock)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString stem
        = u"Capture Tavio "_s + clock.now().toLocalTime().toString(u"yyyy-MM-dd 'à' HH.mm.ss"_s);
    QString path = folder + u'/' + stem + u".png"_s;
    for (int n = 2; taken(path); ++n)
        path = folder + u'/' + stem + u" ("_s + QString::number(n) + u").png"_s;
    return QUrl::fromLocalFile(path);
}

QUrl tempURL()
{
    return QUrl::fromLocalFile(runtimeFolder() + u"/tavio-"_s + Uuid::make() + u".jpg"_s);
}

} // namespace Capture
