#include "Base/InternalNotifications.h"

InternalNotifications& InternalNotifications::shared()
{
    static InternalNotifications* instance = new InternalNotifications;
    return *instance;
}
