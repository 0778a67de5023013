#pragma once

#include <QObject>

// The application's internal notifications, one signal each. Posters emit, listeners connect.
class InternalNotifications : public QObject {
    Q_OBJECT
public:
    static InternalNotifications& shared();

Q_SIGNALS:
    // "sources.json" was changed: rules, sources and openers are to be read again.
    void tavioSourcesChanged();

private:
    InternalNotifications() = default;
};
