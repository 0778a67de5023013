#pragma once

#include "Notifications/TavioNotification.h"

#include <QList>
#include <QWidget>

class Workspace;

// The watched servers in one line: "Tout va bien" in grey, else the alerts' titles in the alert
// colour; a button that opens the monitoring's page when an alert carries an https link.
class ServersLine : public QWidget {
    Q_OBJECT
public:
    ServersLine(
        const QList<TavioNotification>& problems, Workspace& workspace, QWidget* parent = nullptr);
};
