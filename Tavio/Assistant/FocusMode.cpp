/*
 * Derives permission from availability alone, making authorized and refused exact opposites, and
 * reports focus as off whenever no service can tell.
 */
#include "Tavio/Assistant/FocusMode.h"

#include "Platform/FocusStatus.h"

namespace FocusMode {

bool isOn(FocusStatus& status)
{
    return status.available() && status.isOn();
}

bool authorized(FocusStatus& status)
{
    return status.available();
}

bool refused(FocusStatus& status)
{
    return !status.available();
}

void request(QObject* context, const std::function<void()>& done)
{
    if (context && done)
        done();
}

} // namespace FocusMode
