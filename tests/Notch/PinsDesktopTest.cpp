// Pinned links opened through the desktop's workspace: desktop entries of a temporary data
// folder whose programs log their arguments, and xdg-open on the path for the default handler,
// on the session's display (the offscreen platform opens no address).
#include "PinsRig.h"

#include "Platform/WorkspaceDesktop.h"
#include "Platform/XcbDisplay.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A program standing in for an application or for xdg-open: it writes its arguments, one a
// line, to a log named after it in the folder that PINS_LOG_DIR names when it runs.
QString loggingProgram(const QString& folder, const QString& name)
{
    const QString path = folder + u"/"_s + name;
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/sh\nlog=\"$PINS_LOG_DIR/" + name.toUtf8()
        + ".log\"\nprintf '%s\\n' \"$@\" > \"$log.part\" && mv \"$log.part\" \"$log\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QStringList logged(const TempEnv& env, const QString& name)
{
    const QString log = env.path(name + u".log"_s);
    if (!QTest::qWaitFor([&] { return QFile::exists(log); }, 5000))
        return {};
    return QString::fromUtf8(env.readFile(log)).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class PinsDesktopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The desktop finds xdg-open once and keeps its path: one for the whole program.
    void initTestCase()
    {
        QVERIFY(m_bin.isValid());
        QVERIFY(!loggingProgram(m_bin.path(), u"xdg-open"_s).isEmpty());
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ":" + m_path);
    }
    void cleanupTestCase() { qputenv("PATH", m_path); }

    void opensInTheApplication_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("program");
        QTest::newRow("desktop id") << u"org.example.Cartes"_s << u"cartes"_s;
        QTest::newRow("displayed name") << u"Cartes du monde"_s << u"cartes"_s;
        QTest::newRow("unknown") << u"Inconnue"_s << u"xdg-open"_s;
        // Names that could be paths reach no entry, even one that is there.
        QTest::newRow("a path") << u"../hors"_s << u"xdg-open"_s;
        QTest::newRow("a leading dot") << u".cachee"_s << u"xdg-open"_s;
        QTest::newRow("NUL") << u"org.example.Cartes\0x"_s << u"xdg-open"_s;
    }
    void opensInTheApplication()
    {
        QFETCH(QString, app);
        QFETCH(QString, program);
        PinsRig rig;
        TempEnv& env = rig.base.env;
        env.setVariable("PINS_LOG_DIR", QFile::encodeName(env.root()));
        const QString cartes = loggingProgram(env.root(), u"cartes"_s);
        env.setVariable("XDG_DATA_DIRS", env.path(u"system"_s).toUtf8());
        QVERIFY(env.writeFile(env.path(u"system/applications/org.example.Cartes.desktop"_s),
            (u"[Desktop Entry]\nType=Application\nName=Cartes du monde\nExec="_s + cartes
                + u" %u\n"_s)
                .toUtf8()));
        for (const QString& stray :
            { u"system/hors.desktop"_s, u"system/applications/.cachee.desktop"_s })
            QVERIFY(env.writeFile(env.path(stray),
                (u"[Desktop Entry]\nType=Application\nName=Autre\nExec="_s + cartes + u" %u\n"_s)
                    .toUtf8()));
        XcbDisplay display;
        WorkspaceDesktop workspace(display);
        Pins(PinnedLinks::standard())
            .open({ u"Carte"_s, u"https://cartes.example/?q={clipboard}"_s, app },
                rig.services(workspace));
        QCOMPARE(logged(env, program), QStringList { u"https://cartes.example/?q="_s });
        const QString other = program == u"cartes" ? u"xdg-open"_s : u"cartes"_s;
        QVERIFY(!QFile::exists(env.path(other + u".log"_s)));
        QCOMPARE(rig.beeps, 0);
        QCOMPARE(rig.counted(), 1);
    }

private:
    QTemporaryDir m_bin;
    QByteArray m_path;
};

TAVIO_TEST(PinsDesktopTest)
#include "PinsDesktopTest.moc"
