/*
 * Runs the real executable with --settings-snapshot in a child process and checks what a shell
 * would see: the exit status, both output streams and the picture written. snapshot() gathers the
 * first three into a Run, and each test holds it against one case: no argument, a path in an
 * absent folder, a path that works.
 */
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    // Stays -1 when there is no result to read, a status that none of the tests expects.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run snapshot(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child inherits no display and no forced Qt platform, so a status of 0 shows the command
    // manages without them.
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    process.setProcessEnvironment(environment);
    process.start(
        QStringLiteral(TAVIO_EXECUTABLE), QStringList { u"--settings-snapshot"_s } + arguments);
    // False after a failed start as well as after 60 seconds.
    if (!process.waitForFinished(60000))
        return {};
    return { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError() };
}

} // namespace

class SettingsSnapshotTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void usage()
    {
        const Run run = snapshot({});
        QCOMPARE(run.status, 64);
        QCOMPARE(run.err, "usage: Tavio --settings-snapshot <file.png>\n"_ba);
        QVERIFY(run.out.isEmpty());
    }

    void missingFolder()
    {
        TempEnv env;
        const Run run = snapshot({ env.path(u"absent/shot.png"_s) });
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
    }

    // Only the path is used; the picture is the dark frame with the sidebar on the left.
    void writes()
    {
        TempEnv env;
        const QString path = env.path(u"shot.png"_s);
        // Text, not a picture: the image loads below only if the command replaced it.
        QVERIFY(env.writeFile(path, "ancien"));
        const Run run = snapshot({ path, u"--encore"_s });
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, path.toUtf8() + "\n");
        QImage image(path);
        QVERIFY(!image.isNull());
        // Pixels per logical point: a width of 1360 gives 2, so the height must be 1040 and the
        // point (600, 400) is read at (1200, 800).
        const qreal ratio = image.width() / 680.0;
        QVERIFY(ratio >= 1);
        QCOMPARE(image.size(), QSize(680, 520) * ratio);
        // The content area: the panel's dark warm colour.
        const QColor content = image.pixelColor(int(600 * ratio), int(400 * ratio));
        QVERIFY2(content.red() < 70 && content.red() >= content.blue(), qPrintable(content.name()));
        // "Général" is highlighted: the selected row's capsule differs from the rows below.
        const QColor selected = image.pixelColor(int(150 * ratio), int(105 * ratio));
        const QColor plain = image.pixelColor(int(150 * ratio), int(170 * ratio));
        QVERIFY(selected != plain);
    }
};

TAVIO_TEST(SettingsSnapshotTest)
#include "SettingsSnapshotTest.moc"
