#include "Time/Zaro.h"

#include "support/TempEnv.h"
#include "support/TestMain.h"
#include "support/ZaroDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Window 1 with tabs 10 and 11, window 2 (named by the app) with tabs 20, 21 and 22, the second
// active. Tab 21 holds an unfocused pane, a focused one and a focused pane without a folder;
// other tabs hold focused panes of their own.
const QByteArray twoWindows = QByteArray(ZaroDatabase::schema)
    + "INSERT INTO app VALUES (2);\n"
      "INSERT INTO windows VALUES (1, 0), (2, 1);\n"
      "INSERT INTO tabs VALUES (10, 1), (11, 1), (22, 2), (20, 2), (21, 2);\n"
      "INSERT INTO pane_nodes VALUES (100, 10), (200, 20), (210, 21), (211, 21), (212, 21), (220, "
      "22);\n"
      "INSERT INTO pane_leaves VALUES (100, 1), (200, 1), (210, 0), (211, 1), (212, 1), (220, 1);\n"
      "INSERT INTO terminal_panes VALUES (100, '/w1/t10'), (200, '/w2/t20'), (210, "
      "'/w2/t21/autre'),"
      " (211, '/w2/t21/focus'), (212, NULL), (220, '/w2/t22');\n";

QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class ZaroTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stateDBUnderDataHome()
    {
        QVERIFY(Zaro::stateDB().endsWith(u"/dev.zaro.Zaro-Stable/zaro.sqlite"_s));
        QCOMPARE(QLatin1String(Zaro::bundleID), "dev.zaro.Zaro-Stable"_L1);
    }

    void frontFolder_data()
    {
        QTest::addColumn<QByteArray>("sql"); // empty: no file at all
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<QString>("expected"); // empty: absent

        QTest::newRow("focused pane of the app's active tab")
            << twoWindows << u"zaro"_s << u"/w2/t21/focus"_s;
        QTest::newRow("a folder name that means something in a URI")
            << twoWindows << u"a?b#c %41"_s << u"/w2/t21/focus"_s;
        QTest::newRow("without an app row, the first window")
            << QByteArray(twoWindows).replace("INSERT INTO app VALUES (2);", "") << u"zaro"_s
            << u"/w1/t10"_s;
        QTest::newRow("an unfocused pane when it is the only one with a folder") << twoWindows
                + "DELETE FROM terminal_panes WHERE id = 211;" << u"zaro"_s << u"/w2/t21/autre"_s;
        QTest::newRow("an empty folder")
            << twoWindows + "UPDATE terminal_panes SET cwd = '' WHERE id = 211;" << u"zaro"_s
            << QString();
        QTest::newRow("active tab past the last")
            << twoWindows + "UPDATE windows SET active_tab_index = 3 WHERE id = 2;" << u"zaro"_s
            << QString();
        QTest::newRow("no panes with a folder")
            << twoWindows + "UPDATE terminal_panes SET cwd = NULL;" << u"zaro"_s << QString();
        QTest::newRow("a missing table")
            << twoWindows + "DROP TABLE pane_leaves;" << u"zaro"_s << QString();
        QTest::newRow("not a database") << QByteArray("plain text") << u"zaro"_s << QString();
        QTest::newRow("no file") << QByteArray() << u"zaro"_s << QString();
    }
    void frontFolder()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QString, folderName);
        QFETCH(QString, expected);
        TempEnv env;
        const QString path = env.path(folderName + u"/zaro.sqlite"_s);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (sql == "plain text")
            QVERIFY(env.writeFile(path, sql));
        else if (!sql.isEmpty())
            QVERIFY(ZaroDatabase::write(path, sql));
        const QByteArray before = digest(path);

        const std::optional<QString> folder = Zaro::frontFolder(path);

        QCOMPARE(folder.value_or(QString()), expected);
        QCOMPARE(folder.has_value(), !expected.isEmpty());
        QCOMPARE(digest(path), before);
        QCOMPARE(QFile::exists(path), !sql.isEmpty());
    }

    // Zaro keeps its connection open in WAL mode: committed rows not yet checkpointed count.
    void readsWhatAWriterCommittedInItsLog()
    {
        TempEnv env;
        const QString path = env.path(u"zaro.sqlite"_s);
        sqlite3* writer = ZaroDatabase::openForWriting(path);
        QVERIFY(writer);
        QVERIFY(
            ZaroDatabase::exec(writer, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"));
        QVERIFY(ZaroDatabase::exec(writer, twoWindows));
        QVERIFY(ZaroDatabase::exec(
            writer, "UPDATE terminal_panes SET cwd = '/w2/t21/ensuite' WHERE id = 211;"));
        QCOMPARE(Zaro::frontFolder(path).value_or(QString()), u"/w2/t21/ensuite"_s);
        sqlite3_close(writer);
    }

    void waitsForALockUpToTheBusyTimeOut()
    {
        TempEnv env;
        const QString path = env.path(u"zaro.sqlite"_s);
        QVERIFY(ZaroDatabase::write(path, twoWindows));
        const QByteArray before = digest(path);

        // A writer that holds an exclusive lock for holdMs, on its own thread.
        const auto locked = [&](int holdMs, int busyTimeoutMs) {
            std::atomic<bool> holding = false;
            std::thread writer([&] {
                sqlite3* db = ZaroDatabase::openForWriting(path);
                ZaroDatabase::exec(db, "BEGIN EXCLUSIVE;");
                holding = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                ZaroDatabase::exec(db, "COMMIT;");
                sqlite3_close(db);
            });
            while (!holding)
                std::this_thread::yield();
            QElapsedTimer timer;
            timer.start();
            const std::optional<QString> folder = Zaro::frontFolder(path, busyTimeoutMs);
            const qint64 waited = timer.elapsed();
            writer.join();
            return std::make_pair(folder, waited);
        };

        const auto [released, _] = locked(100, 2000);
        QCOMPARE(released.value_or(QString()), u"/w2/t21/focus"_s);
        const auto [held, waited] = locked(1500, 200);
        QVERIFY(!held);
        QVERIFY2(waited >= 180 && waited < 1400, qPrintable(QString::number(waited)));
        QCOMPARE(digest(path), before);
    }
};

TAVIO_TEST(ZaroTest)
#include "ZaroTest.moc"
