#include "Tavio/Notch/FocusMode.h"

#include "Platform/FocusStatus.h"

#include <QMetaObject>

namespace FocusMode {

bool isOn(FocusStatus& status)
{
    return status.isOn();
}

bool refused()
{
    return false;
}

void request(QObject* context, std::function<void()> done)
{
    if (!context || !done)
        return;
    // Queued, as an answer of the system would come: never inside the caller's own call.
    QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
}

} // namespace FocusMode
