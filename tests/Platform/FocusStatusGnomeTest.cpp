#include "Platform/FocusStatusDesktop.h"

#include "NotificationServer.h"
#include "support/GSettingsKeyFile.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool setBanners(bool shown)
{
    return GSettingsKeyFile::run(u"gsettings"_s,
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
        QVERIFY(m_root.isValid());
        QVERIFY(GSettingsKeyFile::install(
            QDir(m_root.path()), u"org.gnome.desktop.notifications"_s, u"show-banners"_s, true));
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
