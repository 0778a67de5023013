#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <utility>

// Small file helpers for tests that check what a store left on disk.
namespace TestFiles {

// The permission bits of a file or folder; -1 when it does not exist.
inline int mode(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Writes the bytes, failing the test when it cannot.
inline void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The file's bytes; "<unreadable>" when it is missing or cannot be read, so that an empty file
// and no file never compare equal.
inline QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The dated copies a store set aside for its damaged file ("<name>.illisible-…"), oldest first.
inline QStringList setAside(const QString& path)
{
    const QFileInfo info(path);
    QStringList copies;
    const QStringList names = info.dir().entryList(
        { info.fileName() + QStringLiteral(".illisible-*") }, QDir::AllEntries | QDir::System);
    for (const QString& name : names)
        copies.append(info.dir().filePath(name));
    // "-2", "-3"… come after the first of the same second; a plain name sort would put "-2"
    // before a later second's "…-120001".
    std::sort(copies.begin(), copies.end(), [](const QString& a, const QString& b) {
        const auto key = [](const QString& copy) {
            const QString tail = copy.section(QStringLiteral(".illisible-"), -1);
            return std::make_pair(tail.left(15), tail.mid(16).toInt());
        };
        return key(a) < key(b);
    });
    return copies;
}

} // namespace TestFiles
