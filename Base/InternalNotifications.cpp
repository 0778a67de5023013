#include "Base/InternalNotifications.h"

InternalNotifications::InternalNotifications(QObject* parent)
    : QObject(parent)
{
}
