#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Every store of the tree, as the discipline's tests drive them: one update through the store's
// own operations, and what the file holds read back strictly. Shared by the test and by the
// writer program that it starts several times at once.
struct StoreKind {
    QString name; // the file's name, also the writer program's argument
    bool setsAside = false; // a damaged file is set aside; otherwise writes are refused
    // Every update is one read-modify-write under the file's lock, so that two writers keep
    // each other's updates. The others replace the file with what one writer holds in memory.
    bool mergesWriters = false;
    // One update that leaves the mark (letters, digits and "_") in the file. Throws Failure.
    std::function<void(const QString& path, const QString& mark)> update;
    // The marks the file holds; nothing when it does not decode whole.
    std::function<std::optional<QStringList>(const QString& path)> marks;
    // A well-formed file of the wrong shape; empty when the store's file has no shape to miss.
    QByteArray wrongShape;
};

namespace StoreCatalogue {

const QList<StoreKind>& all();
// Nothing for an unknown name.
const StoreKind* find(const QString& name);
// The mark of the writer's n-th update: "W<writer>_<n>".
QString mark(int writer, int n);

} // namespace StoreCatalogue
