#include "Base/TavioHome.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

class TavioHomeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // value: what the variable holds ("<unset>" for none); expected: the folder, where "{x}"
    // is the XDG folder it falls back to and "{cwd}" the current folder.
    void folders_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");

        for (const QByteArray variable : { "TAVIO_SUPPORT_DIR", "TAVIO_DOCUMENTS_DIR" }) {
            const char* name = variable.constData();
            QTest::addRow("%s absolute", name)
                << variable << QByteArray("/srv/tavio x") << u"/srv/tavio x"_s;
            QTest::addRow("%s trailing slash", name)
                << variable << QByteArray("/srv/t/") << u"/srv/t/"_s;
            QTest::addRow("%s no tilde expansion", name)
                << variable << QByteArray("~/t") << u"{cwd}/~/t"_s;
            QTest::addRow("%s relative", name)
                << variable << QByteArray("rel/t") << u"{cwd}/rel/t"_s;
            QTest::addRow("%s empty", name) << variable << QByteArray("") << u"{x}"_s;
            QTest::addRow("%s unset", name) << variable << QByteArray("<unset>") << u"{x}"_s;
        }
    }

    void folders()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);

        TempEnv env(TempEnv::TavioDirs::Unset);
        const bool support = variable == "TAVIO_SUPPORT_DIR";
        if (value == "<unset>")
            env.unsetVariable(variable.constData());
        else
            env.setVariable(variable.constData(), value);
        expected.replace(u"{x}"_s, support ? env.data() : env.xdgDocuments());
        expected.replace(u"{cwd}"_s, QDir::currentPath());

        QCOMPARE(support ? TavioHome::support() : TavioHome::documents(), expected);
    }

    void filesUnderTavio()
    {
        TempEnv env;
        QCOMPARE(TavioHome::file(u"inbox.json"_s), env.support() + u"/Tavio/inbox.json"_s);
        QCOMPARE(TavioHome::file(u"sources.json"_s), env.support() + u"/Tavio/sources.json"_s);
        env.setVariable("TAVIO_SUPPORT_DIR", "/srv/t/");
        QCOMPARE(TavioHome::file(u"inbox.json"_s), u"/srv/t/Tavio/inbox.json"_s);

        env.setVariable("TAVIO_SUPPORT_DIR", QByteArray());
        QCOMPARE(TavioHome::file(u"inbox.json"_s), env.data() + u"/Tavio/inbox.json"_s);
    }

    void nothingCreated()
    {
        TempEnv env;
        const QString missing = env.path(u"not/there"_s);
        env.setVariable("TAVIO_SUPPORT_DIR", missing.toUtf8());
        env.setVariable("TAVIO_DOCUMENTS_DIR", missing.toUtf8());
        QCOMPARE(TavioHome::support(), missing);
        QCOMPARE(TavioHome::documents(), missing);
        TavioHome::file(u"inbox.json"_s);
        QVERIFY(!QFileInfo::exists(missing));
        QVERIFY(!QFileInfo::exists(env.support() + u"/Tavio"_s));
    }

    void readAfreshEachTime()
    {
        TempEnv env;
        QCOMPARE(TavioHome::support(), env.support());
        QCOMPARE(TavioHome::documents(), env.documents());

        env.setVariable("TAVIO_SUPPORT_DIR", "/a");
        env.setVariable("TAVIO_DOCUMENTS_DIR", "/b");
        QCOMPARE(TavioHome::support(), u"/a"_s);
        QCOMPARE(TavioHome::documents(), u"/b"_s);

        env.unsetVariable("TAVIO_SUPPORT_DIR");
        env.unsetVariable("TAVIO_DOCUMENTS_DIR");
        QCOMPARE(TavioHome::support(), env.data());
        const QString otherData = env.path(u"other-data"_s);
        env.setVariable("XDG_DATA_HOME", otherData.toUtf8());
        QCOMPARE(TavioHome::support(), otherData);
    }

    void documentsFollowUserDirs()
    {
        TempEnv env(TempEnv::TavioDirs::Unset);
        QVERIFY(env.writeFile(
            env.config() + u"/user-dirs.dirs"_s, "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"));
        QCOMPARE(TavioHome::documents(), env.home() + u"/Dokumente"_s);
    }
};

TAVIO_TEST(TavioHomeTest)
#include "TavioHomeTest.moc"
