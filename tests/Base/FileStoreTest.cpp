#include "Base/FileStore.h"

#include "Base/Failure.h"

#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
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

// While it lives, this process may write no file past `bytes` (a full disk, as a write sees
// it): a longer write stops there and then fails with EFBIG, SIGXFSZ being ignored.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_before {};
    void (*m_signal)(int) = SIG_DFL;
    bool m_set = false;
};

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

    void refusingStoreKeepsDamagedFiles()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("reminders.json"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("reminders.json")));
        bool called = false;
        const FileStore::Change change = [&](const FileStore::Current&) {
            called = true;
            return std::optional<QByteArray>("{}");
        };
        QCOMPARE(failureOf([&] {
            FileStore::update({ folder, jsonObjectOnly() }, change);
        }),
            QStringLiteral(
                "reminders.json est illisible : rien n'a été modifié (c'est un dossier)"));
        QVERIFY(QFileInfo(folder).isDir());

        const QString damaged = dir.filePath(QStringLiteral("sub/links.json"));
        FileStore::writeAtomic(damaged, QByteArray("garbage\0bytes", 13));
        try {
            FileStore::update({ damaged, jsonObjectOnly() }, change);
            QFAIL("a damaged file was written over");
        } catch (const FileStore::UnreadableFile& failure) {
            QCOMPARE(failure.fileName(), QStringLiteral("links.json"));
            QCOMPARE(failure.reason(), QStringLiteral("pas un objet JSON"));
        }
        QVERIFY(!called);
        QCOMPARE(contents(damaged), QByteArray("garbage\0bytes", 13));
        QCOMPARE(entries(dir.filePath(QStringLiteral("sub"))),
            (QStringList { QStringLiteral("links.json"), QStringLiteral("links.json.lock") }));
    }

    void updateHandsOverTheFileAndWritesWhatComesBack()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("new/store.json"));
        const FileStore::Store store { file, jsonObjectOnly() };
        QList<FileStore::Current::State> seen;
        const auto append = [&](QByteArray bytes) {
            return [&seen, bytes](const FileStore::Current& current) {
                seen.append(current.state);
                return std::optional<QByteArray>(current.bytes + bytes);
            };
        };
        QCOMPARE(FileStore::update(store, append("{1")), std::nullopt);
        FileStore::update(store, append("2"));
        QCOMPARE(contents(file), QByteArray("{12"));
        QCOMPARE(mode(file), 0600);
        QCOMPARE(mode(FileStore::Lock::lockPath(file)), 0600);
        QCOMPARE(
            seen, (QList { FileStore::Current::State::Missing, FileStore::Current::State::Ok }));

        // Nothing back: the file is left as it is.
        FileStore::update(store, [](const FileStore::Current&) { return std::nullopt; });
        QCOMPARE(contents(file), QByteArray("{12"));
        // What the change throws goes through, and nothing is written.
        QVERIFY(!failureOf([&] {
            FileStore::update(store, [](const FileStore::Current&) -> std::optional<QByteArray> {
                throw MessageFailure(QStringLiteral("non"));
            });
        }).isEmpty());
        QCOMPARE(contents(file), QByteArray("{12"));

        FileStore::write(
            { file, {}, FileStore::Store::Damaged::refuse, FileStore::publicFile }, "x");
        QCOMPARE(contents(file), QByteArray("x"));
        QCOMPARE(mode(file), 0644);
        QCOMPARE(entries(dir.filePath(QStringLiteral("new"))),
            (QStringList { QStringLiteral("store.json"), QStringLiteral("store.json.lock") }));
    }

    void settingAsideKeepsEveryDamagedCopy()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("inbox.json"));
        const FileStore::Store store { file, jsonObjectOnly(),
            FileStore::Store::Damaged::setAside };
        put(file, "first damage");
        QByteArray salvaged;
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^Tavio: inbox.json est illisible \\(pas un objet "
                                              "JSON\\) : mis de côté sous inbox.json.illisible-")));
        const std::optional<QString> first
            = FileStore::update(store, [&](const FileStore::Current& current) {
                  if (current.state == FileStore::Current::State::Undecodable)
                      salvaged = current.bytes;
                  return std::optional<QByteArray>("{\"a\":1}");
              });
        QCOMPARE(salvaged, QByteArray("first damage"));
        QVERIFY(first);
        QVERIFY(QRegularExpression(QStringLiteral("/inbox\\.json\\.illisible-\\d{8}-\\d{6}$"))
                    .match(*first)
                    .hasMatch());
        QCOMPARE(contents(*first), QByteArray("first damage"));
        QCOMPARE(contents(file), QByteArray("{\"a\":1}"));

        // A second damage, within the same second, and then a folder in the way: no copy is
        // replaced, and nothing is set aside when the change writes nothing.
        put(file, "second damage");
        FileStore::update(store, [](const FileStore::Current&) { return std::nullopt; });
        QCOMPARE(contents(file), QByteArray("second damage"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("mis de côté")));
        const std::optional<QString> second = FileStore::write(store, "{}");
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("inbox.json")));
        put(file + QStringLiteral("/inside"), "kept");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("c'est un dossier")));
        const std::optional<QString> third = FileStore::write(store, "{}");
        QVERIFY(second && third);
        QCOMPARE(QSet<QString>({ *first, *second, *third }).size(), 3);
        QCOMPARE(contents(*first), QByteArray("first damage"));
        QCOMPARE(contents(*second), QByteArray("second damage"));
        QCOMPARE(contents(*third + QStringLiteral("/inside")), QByteArray("kept"));
        QCOMPARE(contents(file), QByteArray("{}"));
    }

    void aDanglingLinkIsDamaged()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("links.json"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere/links.json")), file));
        QCOMPARE(failureOf([&] { FileStore::write({ file }, "[]"); }),
            QStringLiteral("links.json est illisible : rien n'a été modifié (ce n'est pas un "
                           "fichier ordinaire)"));
        QVERIFY(QFileInfo(file).isSymLink());

        // A link to a file is written through, and stays a link.
        const QString target = dir.filePath(QStringLiteral("real.json"));
        put(target, "[]");
        const QString other = dir.filePath(QStringLiteral("other.json"));
        QVERIFY(QFile::link(target, other));
        FileStore::write({ other }, "[1]");
        QVERIFY(QFileInfo(other).isSymLink());
        QCOMPARE(contents(target), QByteArray("[1]"));
    }

    // A write that stops part-way (the disk full) is refused in French: the old bytes stay,
    // and no temporary file is left.
    void aWriteCutShortKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("inbox.json"));
        FileStore::write({ file }, "{\"ancien\":true}");
        QString refused;
        QString fitting;
        {
            const FileSizeLimit limit(4096);
            QVERIFY(limit.isSet());
            refused = failureOf([&] { FileStore::write({ file }, QByteArray(64 * 1024, 'x')); });
            QCOMPARE(contents(file), QByteArray("{\"ancien\":true}"));
            // Checked before the next write, which would clear a leftover away.
            QCOMPARE(entries(dir.path()),
                (QStringList { QStringLiteral("inbox.json"), QStringLiteral("inbox.json.lock") }));
            // Under the same limit a write that fits goes through: the limit is what refused.
            fitting = failureOf([&] { FileStore::write({ file }, QByteArray(1024, 'y')); });
        }
        QCOMPARE(refused, QStringLiteral("Impossible d'écrire %1.").arg(file));
        QCOMPARE(fitting, QString());
        QCOMPARE(contents(file), QByteArray(1024, 'y'));
    }

    void aWriteRemovesWhatAKilledWriterLeft()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("sessions.json"));
        put(file + QStringLiteral(".tmp-a1B2c3"), "half");
        put(file + QStringLiteral(".tmp-zzzzzz"), "half");
        put(dir.filePath(QStringLiteral("themes.json.tmp-a1B2c3")), "another store's");
        put(file + QStringLiteral(".tmp-short"), "not ours");
        FileStore::write({ file }, "[]");
        QCOMPARE(entries(dir.path()),
            (QStringList { QStringLiteral("sessions.json"), QStringLiteral("sessions.json.lock"),
                QStringLiteral("sessions.json.tmp-short"),
                QStringLiteral("themes.json.tmp-a1B2c3") }));
    }

    void removeKeepsDamagedFiles()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("script-runs.json"));
        FileStore::remove({ file }); // missing: fine
        put(file, "[]");
        QVERIFY(!failureOf([&] {
            FileStore::remove({ file, jsonObjectOnly(), FileStore::Store::Damaged::refuse });
        }).isEmpty());
        QVERIFY(QFileInfo::exists(file)); // refused: "[]" is no object here
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("mis de côté")));
        const std::optional<QString> aside
            = FileStore::remove({ file, jsonObjectOnly(), FileStore::Store::Damaged::setAside });
        QVERIFY(aside);
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(contents(*aside), QByteArray("[]"));
        put(file, "{}");
        QCOMPARE(FileStore::remove({ file, jsonObjectOnly() }), std::nullopt);
        QVERIFY(!QFileInfo::exists(file));
    }

    void theLockExcludesOtherHoldersUntilReleased()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("defaults.json"));
        {
            const FileStore::Lock held(file);
            // Another holder in this very process waits, then gives up saying so.
            QCOMPARE(failureOf([&] { FileStore::Lock(file, std::chrono::milliseconds(50)); }),
                QStringLiteral(
                    "defaults.json est occupé par un autre programme : rien n'a été modifié."));
        }
        FileStore::Lock again(file, std::chrono::milliseconds(0));
    }

    void lineLogStartsEachLineOnAFreshLine()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("logs/mcp-log.jsonl"));
        FileStore::LineLog log(file);
        QCOMPARE(log.append("{\"n\":1}"), std::nullopt);
        QCOMPARE(mode(file), 0600);
        // A writer killed in the middle of its line: the next line stands on its own.
        QFile torn(file);
        QVERIFY(torn.open(QIODevice::Append));
        torn.write("{\"n\":");
        torn.close();
        QCOMPARE(log.append("{\"n\":3}"), std::nullopt);
        QCOMPARE(contents(file), QByteArray("{\"n\":1}\n{\"n\":\n{\"n\":3}\n"));

        // Replaced under it (a trim) or removed: the next line goes to the file at the path.
        FileStore::write({ file }, "{\"n\":4}\n");
        QCOMPARE(log.append("{\"n\":5}"), std::nullopt);
        QCOMPARE(contents(file), QByteArray("{\"n\":4}\n{\"n\":5}\n"));
        QVERIFY(QFile::remove(file));
        QCOMPARE(log.append("{\"n\":6}"), std::nullopt);
        QCOMPARE(contents(file), QByteArray("{\"n\":6}\n"));

        // A folder in the way keeps its contents; the line is lost and says why.
        const QString folder = dir.filePath(QStringLiteral("taken.jsonl"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.jsonl")));
        FileStore::LineLog blocked(folder);
        QVERIFY(blocked.append("{}").has_value());
        QVERIFY(QFileInfo(folder).isDir());
    }
};

TAVIO_TEST(FileStoreTest)
#include "FileStoreTest.moc"
