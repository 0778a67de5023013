#include "Base/FileStore.h"

#include "Base/Failure.h"

#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

using TestFiles::contents;
using TestFiles::mode;
using TestFiles::put;

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The message of the MessageFailure the call throws; empty when it throws none.
template<class F> QString failureOf(F call)
{
    try {
        call();
    } catch (const MessageFailure& failure) {
        return failure.description();
    }
    return {};
}

FileStore::Validator jsonObjectOnly()
{
    return [](const QByteArray& bytes) -> std::optional<QString> {
        if (bytes.startsWith('{'))
            return std::nullopt;
        return QStringLiteral("pas un objet JSON");
    };
}

} // namespace

class FileStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsMissingOkAndUnreadable()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.json"));
        QCOMPARE(FileStore::read(file).state, FileStore::Read::State::Missing);

        put(file, QByteArray("{}\n"));
        const FileStore::Read ok = FileStore::read(file);
        QVERIFY(ok.ok());
        QCOMPARE(ok.bytes, QByteArray("{}\n"));

        put(dir.filePath(QStringLiteral("empty")), {});
        QVERIFY(FileStore::read(dir.filePath(QStringLiteral("empty"))).ok());

        // Tests run as root, which reads a mode 000 file all the same: a folder stands in for
        // a file that cannot be read.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.json")));
        const FileStore::Read folder = FileStore::read(dir.filePath(QStringLiteral("folder.json")));
        QCOMPARE(folder.state, FileStore::Read::State::Unreadable);
        QCOMPARE(folder.reason, QStringLiteral("c'est un dossier"));
        QVERIFY(folder.bytes.isEmpty());
    }

    void writesAtomicallyWithModes()
    {
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("one/two"));
        const QString file = base + QStringLiteral("/reminders.json");
        FileStore::writeAtomic(file, QByteArray("first"));
        QCOMPARE(contents(file), QByteArray("first"));
        QCOMPARE(mode(file), 0600);
        QCOMPARE(mode(dir.filePath(QStringLiteral("one"))), 0700);
        QCOMPARE(mode(base), 0700);

        // Rewriting replaces the bytes and sets the mode asked for, whatever it was.
        QFile::setPermissions(file,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                | QFileDevice::WriteOther);
        FileStore::writeAtomic(file, QByteArray("second"));
        QCOMPARE(contents(file), QByteArray("second"));
        QCOMPARE(mode(file), 0600);
        FileStore::writeAtomic(file, QByteArray("third"), FileStore::publicFile);
        QCOMPARE(mode(file), 0644);
        QCOMPARE(entries(base), QStringList { QStringLiteral("reminders.json") });
    }

    void makeDirSetsModesOnCreatedFoldersOnly()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(dir.path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
        FileStore::makeDir(dir.filePath(QStringLiteral("a/b")));
        QCOMPARE(mode(dir.path()), 0750);
        QCOMPARE(mode(dir.filePath(QStringLiteral("a"))), 0700);
        QCOMPARE(mode(dir.filePath(QStringLiteral("a/b"))), 0700);
        FileStore::makeDir(dir.filePath(QStringLiteral("a/b"))); // already there: fine
        FileStore::makeDir(
            dir.filePath(QStringLiteral("c")), FileStore::privateDir | QFileDevice::ExeOther);
        QCOMPARE(mode(dir.filePath(QStringLiteral("c"))), 0701);
    }

    void refusesToWriteThroughAFile()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("blocker"));
        put(blocker, QByteArray("x"));
        QVERIFY(!failureOf([&] { FileStore::makeDir(blocker); }).isEmpty());
        QVERIFY(!failureOf([&] {
            FileStore::writeAtomic(blocker + QStringLiteral("/f.json"), "y");
        }).isEmpty());
        // A folder at the path itself: QSaveFile cannot replace it.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
        QVERIFY(!failureOf([&] {
            FileStore::writeAtomic(dir.filePath(QStringLiteral("taken")), "y");
        }).isEmpty());
        QCOMPARE(contents(blocker), QByteArray("x"));
        QCOMPARE(entries(dir.path()),
            (QStringList { QStringLiteral("blocker"), QStringLiteral("taken") }));
        QVERIFY(entries(dir.filePath(QStringLiteral("taken"))).isEmpty());
    }

    void guardedWriteRefusesUnreadableFiles()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("reminders.json"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("reminders.json")));
        QCOMPARE(failureOf([&] { FileStore::writeGuarded(folder, "{}", jsonObjectOnly()); }),
            QStringLiteral(
                "reminders.json est illisible : rien n'a été modifié (c'est un dossier)"));
        QVERIFY(QFileInfo(folder).isDir());

        const QString damaged = dir.filePath(QStringLiteral("sub/links.json"));
        FileStore::writeAtomic(damaged, QByteArray("garbage\0bytes", 13));
        QCOMPARE(
            failureOf([&] { FileStore::writeGuarded(damaged, "{\"a\":1}", jsonObjectOnly()); }),
            QStringLiteral("links.json est illisible : rien n'a été modifié (pas un objet JSON)"));
        QCOMPARE(contents(damaged), QByteArray("garbage\0bytes", 13));
        QCOMPARE(entries(dir.filePath(QStringLiteral("sub"))),
            QStringList { QStringLiteral("links.json") });
    }

    void guardedWriteWritesMissingAndReadableFiles()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("new/store.json"));
        int calls = 0;
        const FileStore::Validator counting = [&](const QByteArray& bytes) {
            ++calls;
            return jsonObjectOnly()(bytes);
        };
        FileStore::writeGuarded(file, "{\"v\":1}", counting);
        QCOMPARE(calls, 0); // nothing to check on a missing file
        QCOMPARE(contents(file), QByteArray("{\"v\":1}"));
        QCOMPARE(mode(file), 0600);
        FileStore::writeGuarded(file, "{\"v\":2}", counting, FileStore::publicFile);
        QCOMPARE(calls, 1);
        QCOMPARE(contents(file), QByteArray("{\"v\":2}"));
        QCOMPARE(mode(file), 0644);
        // No validator: any readable file may be replaced.
        FileStore::writeGuarded(file, "x", {});
        QCOMPARE(contents(file), QByteArray("x"));
        QCOMPARE(entries(dir.filePath(QStringLiteral("new"))),
            QStringList { QStringLiteral("store.json") });
    }
};

TAVIO_TEST(FileStoreTest)
#include "FileStoreTest.moc"
