#include "Platform/FocusStatusDesktop.h"

#include "NotificationServer.h"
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

bool setBanners(bool shown)
{
    return run(u"gsettings"_s,
        { u"set"_s, u"org.gnome.desktop.notifications"_s, u"show-banners"_s,
            shown ? u"true"_s : u"false"_s });
}

} // namespace

// Do not disturb from GNOME's banners setting, in the settings of a key file that the real
// gsettings tool writes, after the schema the test compiles.
class FocusStatusGnomeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // GIO reads its schema folders, backend and configuration folder once: set before.
        QVERIFY(m_root.isValid());
        const QString schemas = m_root.filePath(u"schemas"_s);
        QVERIFY(QDir().mkpath(schemas));
        QFile schema(schemas + u"/org.gnome.desktop.notifications.gschema.xml"_s);
        QVERIFY(schema.open(QIODevice::WriteOnly));
        schema.write("<schemalist>\n"
                     "  <schema id=\"org.gnome.desktop.notifications\"\n"
                     "          path=\"/org/gnome/desktop/notifications/\">\n"
                     "    <key name=\"show-banners\" type=\"b\"><default>true</default></key>\n"
                     "  </schema>\n"
                     "</schemalist>\n");
        schema.close();
        QVERIFY(run(u"glib-compile-schemas"_s, { schemas }));
        qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(schemas));
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath(u"config"_s)));
    }

    void fromTheBanners()
    {
        FocusStatusDesktop focus;
        QVERIFY(!focus.isOn());
        QVERIFY(setBanners(false));
        QTRY_VERIFY(focus.isOn());
        {
            // A server that holds nothing back does not turn GNOME's setting off.
            NotificationServer server(Inhibited::False);
            QVERIFY(server.registered());
            QVERIFY(focus.isOn());
            QVERIFY(setBanners(true));
            QTRY_VERIFY(!focus.isOn());
        }
        // Either says it: the server's word counts with the banners shown.
        NotificationServer server(Inhibited::True);
        QVERIFY(server.registered());
        QVERIFY(focus.isOn());
    }

private:
    QTemporaryDir m_root;
};

TAVIO_TEST(FocusStatusGnomeTest)
#include "FocusStatusGnomeTest.moc"
