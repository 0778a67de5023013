#include "Tavio/Chat/Capture.h"
#include "Platform/CommandCaptureTool.h"
#include "support/FakeCaptureTools.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QImageReader>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;

using Outcome = FakeCaptureTools::Outcome;

namespace {

// A temporary home with its own 0700 runtime folder and a Desktop.
struct Session {
    TempEnv env;
    QString runtime = env.path(u"runtime"_s);
    QString desktop = env.home() + u"/Desktop"_s;

    Session()
    {
        QDir().mkpath(runtime);
        QFile::setPermissions(
            runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir().mkpath(desktop);
        env.setVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }

    QStringList leftovers() const
    {
        return QDir(runtime).entryList(
            { u"tavio-capture-*"_s }, QDir::Files | QDir::Hidden | QDir::System);
    }
};

bool capture(const QUrl& to, bool jpeg)
{
    CommandCaptureTool tool;
    return QCoro::waitFor(Capture::zone(to, jpeg, tool));
}

// The runs with the work file's path, which is new each time, written as <file>.
QList<QStringList> runsWithFile(const FakeCaptureTools& tools, const QString& runtime, bool jpeg)
{
    QList<QStringList> runs = tools.runs();
    for (QStringList& run : runs) {
        QString& last = run.last();
        if (last.startsWith(runtime + u"/tavio-capture-"_s)
            && last.endsWith(jpeg ? u".jpg"_s : u".png"_s))
            last = u"<file>"_s;
    }
    return runs;
}

} // namespace

class CaptureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tools_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<bool>("jpeg");
        QTest::addColumn<QList<QStringList>>("runs");

        const QString file = u"<file>"_s;
        QTest::newRow("gnome-screenshot png")
            << QStringList { u"gnome-screenshot"_s, u"maim"_s } << false
            << QList<QStringList> { { u"gnome-screenshot"_s, u"-a"_s, u"-f"_s, file } };
        QTest::newRow("gnome-screenshot converted to jpeg")
            << QStringList { u"gnome-screenshot"_s } << true
            << QList<QStringList> { { u"gnome-screenshot"_s, u"-a"_s, u"-f"_s, file } };
        QTest::newRow("spectacle before maim")
            << QStringList { u"maim"_s, u"spectacle"_s } << true
            << QList<QStringList> { { u"spectacle"_s, u"-b"_s, u"-n"_s, u"-r"_s, u"-o"_s, file } };
        QTest::newRow("maim png") << QStringList {
            u"maim"_s, u"grim"_s, u"slurp"_s
        } << false << QList<QStringList> { { u"maim"_s, u"-s"_s, u"-f"_s, u"png"_s, file } };
        QTest::newRow("maim jpeg")
            << QStringList { u"maim"_s } << true
            << QList<QStringList> { { u"maim"_s, u"-s"_s, u"-f"_s, u"jpg"_s, file } };
        QTest::newRow("grim with slurp's zone as one argument")
            << QStringList { u"grim"_s, u"slurp"_s } << true
            << QList<QStringList> { { u"slurp"_s },
                   { u"grim"_s, u"-g"_s, FakeCaptureTools::zone, u"-t"_s, u"jpeg"_s, file } };
        QTest::newRow("grim png") << QStringList { u"grim"_s, u"slurp"_s } << false
                                  << QList<QStringList> { { u"slurp"_s },
                                         { u"grim"_s, u"-g"_s, FakeCaptureTools::zone, u"-t"_s,
                                             u"png"_s, file } };
    }

    void tools()
    {
        QFETCH(QStringList, installed);
        QFETCH(bool, jpeg);
        QFETCH(QList<QStringList>, runs);
        Session session;
        FakeCaptureTools tools(installed);

        const QUrl to = Capture::tempURL();
        QVERIFY(capture(to, jpeg));
        QCOMPARE(runsWithFile(tools, session.runtime, jpeg), runs);

        const QString path = to.toLocalFile();
        QCOMPARE(QFileInfo(path).absolutePath(), session.runtime);
        QCOMPARE(QImageReader(path).format(), jpeg ? QByteArray("jpeg") : QByteArray("png"));
        QCOMPARE(QImageReader(path).size(), QSize(4, 3));
        QCOMPARE(TestFiles::mode(path), 0600);
        QCOMPARE(session.leftovers(), QStringList());
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("expectedRuns");

        QTest::newRow("escape") << QStringList { u"maim"_s } << int(Outcome::cancel) << 1;
        QTest::newRow("status 0 without a file")
            << QStringList { u"maim"_s } << int(Outcome::noFile) << 1;
        QTest::newRow("status 0 with an empty file")
            << QStringList { u"spectacle"_s } << int(Outcome::empty) << 1;
        QTest::newRow("empty file to convert")
            << QStringList { u"gnome-screenshot"_s } << int(Outcome::empty) << 1;
        QTest::newRow("escape in slurp")
            << QStringList { u"grim"_s, u"slurp"_s } << int(Outcome::cancel) << 1;
        QTest::newRow("no tool") << QStringList {} << int(Outcome::picture) << 0;
        QTest::newRow("grim without slurp")
            << QStringList { u"grim"_s } << int(Outcome::picture) << 0;
    }

    void failures()
    {
        QFETCH(QStringList, installed);
        QFETCH(int, outcome);
        QFETCH(int, expectedRuns);
        Session session;
        FakeCaptureTools tools(installed);
        tools.setOutcome(Outcome(outcome));
        if (expectedRuns == 0)
            for (int i = 0; i < 2; ++i)
                QTest::ignoreMessage(
                    QtWarningMsg, QRegularExpression(u"^Tavio: aucun outil de capture"_s));

        for (const bool jpeg : { true, false }) {
            const QUrl to
                = QUrl::fromLocalFile(session.desktop + (jpeg ? u"/a.jpg"_s : u"/a.png"_s));
            QVERIFY(!capture(to, jpeg));
            QVERIFY(!QFileInfo::exists(to.toLocalFile()));
        }
        QCOMPARE(tools.runs().size(), expectedRuns * 2);
        QCOMPARE(session.leftovers(), QStringList());
    }

    // The tool reports once, whether its program ends, fails or cannot start.
    void toolReportsOnce_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("unstartable");
        QTest::addColumn<bool>("expected");
        QTest::newRow("picture") << int(Outcome::picture) << false << true;
        QTest::newRow("escape") << int(Outcome::cancel) << false << false;
        QTest::newRow("cannot start") << int(Outcome::picture) << true << false;
    }

    void toolReportsOnce()
    {
        QFETCH(int, outcome);
        QFETCH(bool, unstartable);
        QFETCH(bool, expected);
        Session session;
        FakeCaptureTools tools({ u"maim"_s });
        tools.setOutcome(Outcome(outcome));
        if (unstartable)
            tools.makeUnstartable(u"maim"_s);

        CommandCaptureTool tool;
        auto reports = std::make_shared<QList<bool>>();
        tool.captureZone(
            session.runtime + u"/out.png"_s, false, [reports](bool ok) { reports->append(ok); });
        QTRY_COMPARE(reports->size(), 1);
        QTest::qWait(200); // a second report would come now
        QCOMPARE(*reports, QList<bool> { expected });

        // Through the coroutine, the caller resumes once and goes on.
        int resumed = 0;
        auto waiting = [&]() -> QCoro::Task<void> {
            const bool ok = co_await Capture::zone(Capture::tempURL(), false, tool);
            resumed += ok == expected ? 1 : 100;
        };
        QCoro::waitFor(waiting());
        QTest::qWait(100);
        QCOMPARE(resumed, 1);
    }

    void existingDestinationNeverCountsNorIsOverwritten()
    {
        Session session;
        FakeCaptureTools tools({ u"maim"_s });
        const QString path = session.desktop + u"/old.png"_s;
        TestFiles::put(path, "old picture");

        QVERIFY(!capture(QUrl::fromLocalFile(path), false));
        QCOMPARE(TestFiles::contents(path), QByteArray("old picture"));
        QVERIFY(tools.runs().isEmpty());

        // A dangling link counts as taken too: writing through it would land elsewhere.
        const QString link = session.desktop + u"/link.png"_s;
        QVERIFY(QFile::link(session.env.path(u"elsewhere.png"_s), link));
        QVERIFY(!capture(QUrl::fromLocalFile(link), false));
        QVERIFY(!QFileInfo::exists(session.env.path(u"elsewhere.png"_s)));
        QVERIFY(!capture(QUrl(u"https://vun.fr/a.png"_s), false));
    }

    void keptCaptureGoesToTheDesktop()
    {
        Session session;
        FakeCaptureTools tools({ u"gnome-screenshot"_s });
        TestClock clock(QDateTime(QDate(2026, 3, 5), QTime(13, 7, 9), Qt::UTC));
        const QByteArray savedZone = qgetenv("TZ");
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        const auto restoreZone = qScopeGuard([&] {
            hadZone ? qputenv("TZ", savedZone) : qunsetenv("TZ");
            tzset();
        });
        qputenv("TZ", "Europe/Paris");
        tzset();

        const QUrl first = Capture::desktopURL(clock);
        QCOMPARE(
            first.toLocalFile(), session.desktop + u"/Capture Tavio 2026-03-05 à 14.07.09.png"_s);
        QVERIFY(capture(first, false));
        QCOMPARE(QImageReader(first.toLocalFile()).format(), QByteArray("png"));
        QCOMPARE(TestFiles::mode(first.toLocalFile()), 0600);

        // One more in the same second gets a number, and the first stays.
        const QUrl second = Capture::desktopURL(clock);
        QCOMPARE(second.toLocalFile(),
            session.desktop + u"/Capture Tavio 2026-03-05 à 14.07.09 (2).png"_s);
        QVERIFY(capture(second, false));
        TestFiles::put(session.desktop + u"/Capture Tavio 2026-03-05 à 14.07.09 (3).png"_s, "x");
        QCOMPARE(Capture::desktopURL(clock).fileName(),
            u"Capture Tavio 2026-03-05 à 14.07.09 (4).png"_s);
        QCOMPARE(session.leftovers(), QStringList());

        clock.advanceSeconds(1);
        QCOMPARE(
            Capture::desktopURL(clock).fileName(), u"Capture Tavio 2026-03-05 à 14.07.10.png"_s);

        // Without a Desktop folder, the home folder.
        QVERIFY(QDir(session.desktop).removeRecursively());
        QCOMPARE(Capture::desktopURL(clock).toLocalFile(),
            session.env.home() + u"/Capture Tavio 2026-03-05 à 14.07.10.png"_s);
    }

    void tempURLs()
    {
        Session session;
        const QString a = Capture::tempURL().toLocalFile();
        const QString b = Capture::tempURL().toLocalFile();
        QVERIFY(a != b);
        QCOMPARE(QFileInfo(a).absolutePath(), session.runtime);
        QVERIFY(QRegularExpression(
            u"^tavio-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.jpg$"_s)
                    .match(QFileInfo(a).fileName())
                    .hasMatch());
        QVERIFY(!QFileInfo::exists(a));
    }
};

TAVIO_TEST(CaptureTest)
#include "CaptureTest.moc"
