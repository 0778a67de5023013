#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// The agent runner's project list reply as a table from project id to name. A later entry with
// the same id wins; entries without a text id and name are skipped; anything unreadable, an
// element that is not an object included, gives an empty table.
QHash<QString, QString> projectNames(const QByteArray& reply);
// The same table as (id, name) pairs, in the natural order of the names.
QList<QPair<QString, QString>> projectList(const QByteArray& reply);
