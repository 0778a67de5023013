// The start at login: the freedesktop autostart file, in a throw-away home.
#include "Platform/LoginItem.h"
#include "Platform/WorkspaceDesktop.h"

#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

class LoginItemTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsTheConfigFolder()
    {
        TempEnv env;
        QCOMPARE(LoginItem::path(), env.config() + u"/autostart/fr.vun.tavio.desktop"_s);
        env.setVariable("XDG_CONFIG_HOME", "relative/config");
        QCOMPARE(LoginItem::path(), env.home() + u"/.config/autostart/fr.vun.tavio.desktop"_s);
        env.unsetVariable("XDG_CONFIG_HOME");
        QCOMPARE(LoginItem::path(), env.home() + u"/.config/autostart/fr.vun.tavio.desktop"_s);
    }

    void enableWritesAnEntryThatStartsTheProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("exec"); // the Exec value, as the file holds it
        QTest::newRow("plain") << u"/home/nilo/.local/bin/tavio"_s
                               << QByteArray("/home/nilo/.local/bin/tavio");
        QTest::newRow("space") << u"/home/Nilo Vun/.local/bin/tavio"_s
                               << QByteArray("\"/home/Nilo Vun/.local/bin/tavio\"");
        // Escaped for the quoting, then each backslash again for the string value.
        QTest::newRow("reserved characters")
            << u"/home/a\"b$c`d\\e'f;g&h/tavio"_s
            << QByteArray("\"/home/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e'f;g&h/tavio\"");
        QTest::newRow("percent") << u"/opt/100%u/tavio"_s << QByteArray("/opt/100%%u/tavio");
        QTest::newRow("non-ASCII")
            << u"/home/zoé/.local/bin/tavio"_s << QByteArray("/home/zoé/.local/bin/tavio");
    }

    void enableWritesAnEntryThatStartsTheProgram()
    {
        QFETCH(QString, program);
        QFETCH(QByteArray, exec);
        TempEnv env;
        QVERIFY(!LoginItem::isEnabled(program));
        QString error;
        QVERIFY2(LoginItem::enable(program, &error), qPrintable(error));
        QVERIFY(LoginItem::isEnabled(program));
        QVERIFY(!LoginItem::isEnabled(u"/usr/bin/tavio"_s));

        const auto entry = DesktopEntry::read(LoginItem::path());
        QVERIFY(entry);
        QCOMPARE(entry->name, u"Tavio"_s);
        QCOMPARE(entry->command({ QUrl(u"tavio://update"_s) }), QStringList { program });
        const QByteArray bytes = env.readFile(LoginItem::path());
        QVERIFY(bytes.startsWith("[Desktop Entry]\nType=Application\n"));
        QVERIFY2(bytes.contains("\nExec=" + exec + "\n"), bytes.constData());
        QProcess validate;
        validate.start(u"desktop-file-validate"_s, { LoginItem::path() });
        QVERIFY(validate.waitForFinished(10000));
        QVERIFY2(validate.exitCode() == 0 && validate.readAll().isEmpty(),
            validate.readAllStandardError().constData());
        // The folder it made is the user's only; the entry itself is no secret.
        QCOMPARE(QFileInfo(LoginItem::path()).absoluteDir().path(), env.config() + u"/autostart"_s);
        QCOMPARE(QFile::permissions(env.config() + u"/autostart"_s) & 0x0077, QFile::Permissions());
        QVERIFY(QFile::permissions(LoginItem::path()) & QFile::ReadOther);

        LoginItem::disable();
        QVERIFY(!QFile::exists(LoginItem::path()));
        QVERIFY(!LoginItem::isEnabled(program));
        LoginItem::disable(); // nothing left to remove
    }

    void replacesAnEntryForAnotherProgram()
    {
        TempEnv env;
        const QString program = env.home() + u"/.local/bin/tavio"_s;
        QVERIFY(env.writeFile(LoginItem::path(),
            "[Desktop Entry]\nType=Application\nName=Tavio\nExec=/old/place/tavio\n"));
        QVERIFY(!LoginItem::isEnabled(program));
        QVERIFY(LoginItem::enable(program, nullptr));
        QVERIFY(LoginItem::isEnabled(program));
        QVERIFY(!env.readFile(LoginItem::path()).contains("/old/place"));

        // An entry the desktop hid does not start anything.
        QVERIFY(env.writeFile(LoginItem::path(),
            "[Desktop Entry]\nType=Application\nName=Tavio\nExec=" + program.toUtf8()
                + "\nHidden=true\n"));
        QVERIFY(!LoginItem::isEnabled(program));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("blocked"); // the autostart folder is a file
        QTest::newRow("relative path") << u"bin/tavio"_s << false;
        QTest::newRow("line break") << u"/bin/tavio\nExec=/bin/sh"_s << false;
        QTest::newRow("folder cannot be made") << u"/usr/bin/tavio"_s << true;
    }

    void refusals()
    {
        QFETCH(QString, program);
        QFETCH(bool, blocked);
        TempEnv env;
        if (blocked)
            QVERIFY(env.writeFile(env.config() + u"/autostart"_s, "not a folder"));
        QString error;
        QVERIFY(!LoginItem::enable(program, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo(LoginItem::path()).isFile());
    }
};

TAVIO_TEST(LoginItemTest)
#include "LoginItemTest.moc"
