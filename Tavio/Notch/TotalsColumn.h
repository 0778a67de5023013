#pragma once

#include "Time/Session.h"

#include <QList>
#include <QString>
#include <QWidget>

// One titled column of a session's breakdown: a row per block (label, then its duration), or
// "Moins d'une minute" when no group reached a minute.
class TotalsColumn : public QWidget {
    Q_OBJECT
public:
    // blocks: sorted longest first.
    TotalsColumn(const QString& title, const QList<Block>& blocks, QWidget* parent = nullptr);
};
