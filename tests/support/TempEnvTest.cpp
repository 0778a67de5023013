#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

Q_DECLARE_METATYPE(TempEnv::TavioDirs)

class TempEnvTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pointsEverythingInside_data()
    {
        QTest::addColumn<TempEnv::TavioDirs>("dirs");
        QTest::newRow("tavio folders set") << TempEnv::TavioDirs::Set;
        QTest::newRow("tavio folders unset") << TempEnv::TavioDirs::Unset;
    }

    void pointsEverythingInside()
    {
        QFETCH(TempEnv::TavioDirs, dirs);
        TempEnv env(dirs);

        QList<QPair<const char*, QString>> expected = {
            { "HOME", env.home() },
            { "XDG_CONFIG_HOME", env.config() },
            { "XDG_DATA_HOME", env.data() },
            { "XDG_CACHE_HOME", env.cache() },
            { "XDG_STATE_HOME", env.state() },
            { "XDG_DOCUMENTS_DIR", env.xdgDocuments() },
        };
        if (dirs == TempEnv::TavioDirs::Set) {
            expected.append({ "TAVIO_SUPPORT_DIR", env.support() });
            expected.append({ "TAVIO_DOCUMENTS_DIR", env.documents() });
            QVERIFY(env.documents() != env.xdgDocuments());
        } else {
            QVERIFY(!qEnvironmentVariableIsSet("TAVIO_SUPPORT_DIR"));
            QVERIFY(!qEnvironmentVariableIsSet("TAVIO_DOCUMENTS_DIR"));
            QVERIFY(env.support().isEmpty() && env.documents().isEmpty());
        }
        for (const auto& [name, folder] : expected) {
            QCOMPARE(qgetenv(name), QFile::encodeName(folder));
            QVERIFY2(folder.startsWith(env.root() + u'/'), name);
            QVERIFY2(QFileInfo(folder).isDir(), name);
        }

        // Qt resolves the XDG folders from the environment, as the application will.
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::HomeLocation), env.home());
        QCOMPARE(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), env.config());
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), env.data());
        QCOMPARE(
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation), env.cache());
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
            env.xdgDocuments());
    }

    void restoresEnvironment_data() { pointsEverythingInside_data(); }

    void restoresEnvironment()
    {
        QFETCH(TempEnv::TavioDirs, dirs);
        // The outer fixture guards the runner's own environment; the inner one is under test.
        TempEnv outer;
        outer.setVariable("XDG_CACHE_HOME", "/before/cache");
        outer.unsetVariable("XDG_STATE_HOME");
        outer.setVariable("TAVIO_SUPPORT_DIR", ""); // set, but empty
        outer.unsetVariable("TAVIO_DOCUMENTS_DIR");
        outer.setVariable("SHELL", "/bin/outer");
        const QByteArray home = qgetenv("HOME");

        QString root;
        {
            TempEnv inner(dirs);
            root = inner.root();
            QVERIFY(QFileInfo(root).isDir());
            QVERIFY(qgetenv("HOME") != home);
            // Changed twice, a variable still comes back to its value from before the first change.
            inner.setVariable("SHELL", "/bin/inner");
            inner.setVariable("SHELL", "/bin/again");
            inner.unsetVariable("XDG_CACHE_HOME");
        }
        QCOMPARE(qgetenv("HOME"), home);
        QCOMPARE(qgetenv("XDG_CACHE_HOME"), QByteArray("/before/cache"));
        QVERIFY(!qEnvironmentVariableIsSet("XDG_STATE_HOME"));
        QVERIFY(qEnvironmentVariableIsSet("TAVIO_SUPPORT_DIR"));
        QVERIFY(qgetenv("TAVIO_SUPPORT_DIR").isEmpty());
        QVERIFY(!qEnvironmentVariableIsSet("TAVIO_DOCUMENTS_DIR"));
        QCOMPARE(qgetenv("SHELL"), QByteArray("/bin/outer"));
        QVERIFY(!root.isEmpty());
        QVERIFY(!QFileInfo::exists(root));
    }

    void writesAndReadsFiles()
    {
        TempEnv env;
        const QString relative = QStringLiteral("home/.config/Tavio/defaults.json");
        QVERIFY(env.writeFile(relative, "{\"a\": 1}", QFile::ReadOwner | QFile::WriteOwner));
        const QFileInfo info(env.config() + QStringLiteral("/Tavio/defaults.json"));
        QVERIFY(info.isFile());
        QCOMPARE(env.path(relative), info.absoluteFilePath());
        const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(info.permissions() & others, QFileDevice::Permissions());
        QCOMPARE(env.readFile(relative), QByteArray("{\"a\": 1}"));

        // An absolute path works the same, and writing again replaces the whole file.
        QVERIFY(env.writeFile(info.absoluteFilePath(), "x"));
        QCOMPARE(env.readFile(info.absoluteFilePath()), QByteArray("x"));

        QCOMPARE(env.readFile(QStringLiteral("missing")), QByteArray());
        QVERIFY(!env.writeFile(QStringLiteral("home"), "a folder is in the way"));
    }
};

TAVIO_TEST(TempEnvTest)
#include "TempEnvTest.moc"
