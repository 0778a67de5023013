#pragma once

#include "Tavio/Support/Informer.h"

#include <QList>

// Records every glance it is asked to show.
class RecordingInformer final : public Informer {
    Q_OBJECT
public:
    struct Glance {
        QString title;
        QString body;
        bool evenWhenQuiet;
    };
    void inform(const QString& title, const QString& body, bool evenWhenQuiet) override
    {
        glances.append({ title, body, evenWhenQuiet });
    }
    QList<Glance> glances;
};
