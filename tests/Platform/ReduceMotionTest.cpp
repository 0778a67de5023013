#include "Platform/ReduceMotionGnome.h"

#include "support/GSettingsKeyFile.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// GNOME's animations switch, in the settings of a key file that the real gsettings tool
// writes, after the schema the test compiles.
class ReduceMotionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        QVERIFY(GSettingsKeyFile::install(
            QDir(m_root.path()), u"org.gnome.desktop.interface"_s, u"enable-animations"_s, true));
    }

    void followsTheAnimationsSwitch()
    {
        ReduceMotionGnome motion;
        QVERIFY(!motion.isOn());
        QVERIFY(GSettingsKeyFile::run(u"gsettings"_s,
            { u"set"_s, u"org.gnome.desktop.interface"_s, u"enable-animations"_s, u"false"_s }));
        QTRY_VERIFY(motion.isOn());
        QVERIFY(GSettingsKeyFile::run(u"gsettings"_s,
            { u"set"_s, u"org.gnome.desktop.interface"_s, u"enable-animations"_s, u"true"_s }));
        QTRY_VERIFY(!motion.isOn());
    }

private:
    QTemporaryDir m_root;
};

TAVIO_TEST(ReduceMotionTest)
#include "ReduceMotionTest.moc"
