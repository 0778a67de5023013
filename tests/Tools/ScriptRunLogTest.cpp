#include "Tools/ScriptRunLog.h"
#include "Tools/ScriptRun.h"

#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "Base/Failure.h"
#include "Base/Json.h"
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

ScriptRun entry(int n, std::optional<qint32> code = 0)
{
    const QDateTime started
        = QDateTime(QDate(2026, 3, 14), QTime(9, 5, 0, 750), QTimeZone::utc()).addSecs(n);
    return ScriptRun::make(u"Script %1"_s.arg(n), u"/s/%1.sh"_s.arg(n), started, started.addSecs(2),
        code, { u"ligne %1"_s.arg(n) });
}

} // namespace

class ScriptRunLogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstAppendCreatesFolderAndFile()
    {
        TempEnv env;
        const ScriptRunLog log = ScriptRunLog::standard();
        QCOMPARE(log.url(), env.support() + u"/Tavio/script-runs.json"_s);
        QVERIFY(!QFileInfo::exists(env.support() + u"/Tavio"_s));
        QVERIFY(log.load().isEmpty());

        log.append(entry(1), 50);
        QCOMPARE(TestFiles::mode(env.support() + u"/Tavio"_s), 0700);
        QCOMPARE(TestFiles::mode(log.url()), 0600);
        const QByteArray bytes = TestFiles::contents(log.url());
        QVERIFY2(!bytes.contains('\n') && !bytes.contains(": "), bytes.constData()); // compact
        const QJsonObject object = QJsonDocument::fromJson(bytes).array().at(0).toObject();
        QCOMPARE(object.value(u"started"_s).toString(), u"2026-03-14T09:05:01Z"_s);
        QCOMPARE(object.value(u"ended"_s).toString(), u"2026-03-14T09:05:03Z"_s);
        QCOMPARE(object.value(u"exitCode"_s).toInt(-1), 0);
        const QString id = object.value(u"id"_s).toString();
        QVERIFY2(
            QRegularExpression(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s)
                .match(id)
                .hasMatch(),
            qPrintable(id));

        const QList<ScriptRun> loaded = log.load();
        QCOMPARE(loaded.size(), 1);
        // Fractions of a second are lost in the file.
        ScriptRun expected = entry(1);
        expected.id = id;
        expected.started = expected.started.addMSecs(-750);
        expected.ended = expected.ended.addMSecs(-750);
        QVERIFY(loaded.first() == expected);
        QVERIFY(loaded.first().succeeded());
    }

    void keepsTheNewest()
    {
        TempEnv env;
        const ScriptRunLog log(env.path(u"deep/er/script-runs.json"_s));
        for (int n = 1; n <= 51; ++n)
            log.append(entry(n), 50);
        const QList<ScriptRun> loaded = log.load();
        QCOMPARE(loaded.size(), 50);
        QCOMPARE(loaded.first().title, u"Script 51"_s);
        QCOMPARE(loaded.last().title, u"Script 2"_s);
    }

    void keepsWhatItCannotDecode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("good"); // the titles that still read
        const QByteArray good = JsonWriter::write(entry(2).toJson());
        QTest::newRow("not JSON") << QByteArray("pas du JSON") << QStringList();
        QTest::newRow("an object") << QByteArray("{}") << QStringList();
        QTest::newRow("one bad entry") << QByteArray("[{\"id\":\"x\"}]") << QStringList();
        QTest::newRow("one bad entry among good ones") << "[" + good + ",{\"id\":\"x\"}," + good
                + "]" << QStringList { u"Script 2"_s, u"Script 2"_s };
        QTest::newRow("fractional code") << QByteArray(
            "[{\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"title\":\"t\",\"path\":\"/p\","
            "\"started\":\"2026-03-14T09:05:00Z\",\"ended\":\"2026-03-14T09:05:00Z\",\"exitCode\":"
            "1.5,\"tail\":[]}]") << QStringList();
    }

    void keepsWhatItCannotDecode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, good);
        TempEnv env;
        const ScriptRunLog log(env.path(u"script-runs.json"_s));
        TestFiles::put(log.url(), bytes);
        const auto titles = [&log] {
            QStringList list;
            for (const ScriptRun& run : log.load())
                list.append(run.title);
            return list;
        };
        QCOMPARE(titles(), good);

        // The history goes on with its good entries; the file as it was is kept aside.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(u"^Tavio: script-runs.json est "
                               u"illisible .* : mis de côté sous"_s));
        log.append(entry(1), 50);
        QCOMPARE(titles(), QStringList { u"Script 1"_s } + good);
        const QStringList aside = TestFiles::setAside(log.url());
        QCOMPARE(aside.size(), 1);
        QCOMPARE(TestFiles::contents(aside.first()), bytes);
    }

    void stoppedRunHasNoExitCode()
    {
        TempEnv env;
        const ScriptRunLog log(env.path(u"script-runs.json"_s));
        log.append(entry(1, std::nullopt), 50);
        QVERIFY(!TestFiles::contents(log.url()).contains("exitCode"));
        const QList<ScriptRun> loaded = log.load();
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!loaded.first().exitCode);
        QVERIFY(!loaded.first().succeeded());
        QVERIFY(!entry(1, 2).succeeded());
    }

    void appendFailsWhereItCannotWrite()
    {
        TempEnv env;
        TestFiles::put(env.path(u"file"_s), "x");
        const ScriptRunLog log(env.path(u"file/script-runs.json"_s));
        QVERIFY_THROWS_EXCEPTION(Failure, log.append(entry(1), 50));
    }

    void clear()
    {
        TempEnv env;
        const ScriptRunLog log(env.path(u"script-runs.json"_s));
        log.clear(); // a missing file is no failure
        log.append(entry(1), 50);
        log.clear();
        QVERIFY(!QFileInfo::exists(log.url()));
        QVERIFY(log.load().isEmpty());
    }

    void lastLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("lines");

        QStringList many;
        QString manyText;
        for (int n = 1; n <= 250; ++n) {
            manyText += u"%1\n"_s.arg(n);
            if (n > 50)
                many << QString::number(n);
        }
        QTest::newRow("two ended lines") << u"a\nb\n"_s << 200 << QStringList { u"a"_s, u"b"_s };
        QTest::newRow("blank last line") << u"a\n\n"_s << 200 << QStringList { u"a"_s, QString() };
        QTest::newRow("no final line feed") << u"a\nb"_s << 200 << QStringList { u"a"_s, u"b"_s };
        QTest::newRow("empty") << QString() << 200 << QStringList {};
        QTest::newRow("only a line feed") << u"\n"_s << 200 << QStringList { QString() };
        QTest::newRow("250 lines") << manyText << 200 << many;
        QTest::newRow("carriage return stays") << u"a\r\n"_s << 200 << QStringList { u"a\r"_s };
    }

    void lastLines()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QStringList, lines);
        QCOMPARE(ScriptRun::lastLines(text, count), lines);
    }

    void lastLine_data()
    {
        QTest::addColumn<QStringList>("tail");
        QTest::addColumn<QString>("line");
        QTest::newRow("blank last") << QStringList { u"fini"_s, u"  "_s } << u"fini"_s;
        QTest::newRow("untrimmed") << QStringList { u"a"_s, u"  done"_s } << u"  done"_s;
        QTest::newRow("tabs and nbsp are blank")
            << QStringList { u"x"_s, u"\t\u00A0"_s, QString() } << u"x"_s;
        QTest::newRow("all blank") << QStringList { u" "_s, QString() } << QString();
        QTest::newRow("empty") << QStringList {} << QString();
    }

    void lastLine()
    {
        QFETCH(QStringList, tail);
        QFETCH(QString, line);
        ScriptRun run = entry(1);
        run.tail = tail;
        QCOMPARE(run.lastLine(), line);
    }
};

TAVIO_TEST(ScriptRunLogTest)
#include "ScriptRunLogTest.moc"
