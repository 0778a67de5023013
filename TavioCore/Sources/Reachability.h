#pragma once

#include <QObject>

#include <memory>

// Whether the network can be used, and when that changes.
class Reachability : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True also when the system cannot tell.
    virtual bool isOnline() const = 0;

    // The system's view through QNetworkInformation; without a backend it is always online.
    static std::unique_ptr<Reachability> system();

Q_SIGNALS:
    // Every update of the network's state, whether or not it changed.
    void updated(bool online);
};
