#pragma once

#include <QObject>
#include <QString>

// What a subsystem may tell the user through the assistant: an informational glance. The
// assistant implements it; holders keep it in a QPointer, as it may go away first.
class Informer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Informer() override = default;

    // Files an informational notification; evenWhenQuiet shows it at once, past quiet hours.
    virtual void inform(const QString& title, const QString& body, bool evenWhenQuiet) = 0;
};
