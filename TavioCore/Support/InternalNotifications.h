#pragma once

#include <QObject>

// The application's internal notifications, one signal each. Posters emit, listeners connect.
class InternalNotifications : public QObject {
    Q_OBJECT
public:
    static InternalNotifications& shared();

private:
    InternalNotifications() = default;
};
