#include "Platform/ReduceMotionGnome.h"

#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

// GNOME's animations switch, in the settings of a key file that the real gsettings tool
// writes, after the schema the test compiles.
class ReduceMotionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // GIO reads its schema folders, backend and configuration folder once: set before.
        QVERIFY(m_root.isValid());
        const QString schemas = m_root.filePath(u"schemas"_s);
        QVERIFY(QDir().mkpath(schemas));
        QFile schema(schemas + u"/org.gnome.desktop.interface.gschema.xml"_s);
        QVERIFY(schema.open(QIODevice::WriteOnly));
        schema.write(
            "<schemalist>\n"
            "  <schema id=\"org.gnome.desktop.interface\"\n"
            "          path=\"/org/gnome/desktop/interface/\">\n"
            "    <key name=\"enable-animations\" type=\"b\"><default>true</default></key>\n"
            "  </schema>\n"
            "</schemalist>\n");
        schema.close();
        QVERIFY(run(u"glib-compile-schemas"_s, { schemas }));
        qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(schemas));
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath(u"config"_s)));
    }

    void followsTheAnimationsSwitch()
    {
        ReduceMotionGnome motion;
        QVERIFY(!motion.isOn());
        QVERIFY(run(u"gsettings"_s,
            { u"set"_s, u"org.gnome.desktop.interface"_s, u"enable-animations"_s, u"false"_s }));
        QTRY_VERIFY(motion.isOn());
        QVERIFY(run(u"gsettings"_s,
            { u"set"_s, u"org.gnome.desktop.interface"_s, u"enable-animations"_s, u"true"_s }));
        QTRY_VERIFY(!motion.isOn());
    }

private:
    QTemporaryDir m_root;
};

TAVIO_TEST(ReduceMotionTest)
#include "ReduceMotionTest.moc"
