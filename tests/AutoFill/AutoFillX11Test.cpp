// The tavio-autofill program as a person runs it on the session's display: the owner's check
// under pam_wrapper (xdotool types the password), codes from the session's keyring, typed into
// a test window that stands for the site's sign-in page, and agreeing with oathtool.
#include "Codes/OTPKeychain.h"
#include "Platform/LibsecretStore.h"
#include "Platform/PamOwnerAuth.h"
#include "Platform/WindowsX11.h"
#include "Platform/XcbDisplay.h"

#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString password = u"bon mot de passe"_s;
const QString secret = u"GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"_s; // "12345678901234567890"

// Runs a short program to its end, the event loop turning meanwhile; its output.
QString run(const QString& program, const QStringList& arguments, int timeoutMs = 20000)
{
    QProcess process;
    process.start(program, arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString oathtool(const QStringList& arguments)
{
    return run(u"oathtool"_s, arguments + QStringList { u"-b"_s, secret });
}

// Finds a window of the program by its title and gives it the keys.
bool typeInto(const QString& title, const QStringList& keys, const QString& text = {})
{
    const QString window
        = run(u"xdotool"_s, { u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, title });
    if (window.isEmpty())
        return false;
    run(u"xdotool"_s, { u"windowactivate"_s, u"--sync"_s, window.split(u'\n').first() });
    if (!text.isEmpty())
        run(u"xdotool"_s, { u"type"_s, u"--delay"_s, u"20"_s, text });
    if (!keys.isEmpty())
        run(u"xdotool"_s, QStringList { u"key"_s } + keys);
    return true;
}

} // namespace

class AutoFillX11Test : public QObject {
    Q_OBJECT

    TempEnv* m_env = nullptr;
    LibsecretStore m_store;
    OTPAccount m_github;

    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.insert(u"LD_PRELOAD"_s, QStringLiteral(TAVIO_PAM_TEST_LIBRARY));
        environment.insert(u"PAM_WRAPPER"_s, u"1"_s);
        environment.insert(u"PAM_WRAPPER_SERVICE_DIR"_s, m_env->path(u"pam.d"_s));
        environment.insert(u"PAM_MATRIX_PASSWD"_s, m_env->path(u"passdb"_s));
        return environment;
    }

    void clear()
    {
        for (const SecretStore::Entry& item : m_store.entries(OTPKeychain::service()))
            m_store.remove(OTPKeychain::service(), item.account);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb", "the test runs on the X display");
        QVERIFY(QFile::exists(QStringLiteral(TAVIO_AUTOFILL_PROGRAM)));
        m_env = new TempEnv;
        // The build's PAM service, here a test module checking the password file below.
        const QByteArray module = TAVIO_PAM_TEST_MODULES "/pam_matrix.so";
        QVERIFY(m_env->writeFile(
            u"pam.d/tavio"_s, "auth required " + module + "\naccount required " + module + "\n"));
        QVERIFY(m_env->writeFile(u"passdb"_s,
            PamOwnerAuth::currentUser().toUtf8() + ':' + password.toUtf8() + ":tavio\n"));

        clear();
        const OTPKeychain keychain(m_store);
        m_github = OTPAccount { QUuid::createUuid(), u"GitHub"_s, u"nilo"_s,
            QByteArrayLiteral("12345678901234567890"), OTPAccount::Kind::hotp,
            OTPAccount::Algorithm::sha1, 6, 30, 0 };
        keychain.save(m_github);
        // Before GitHub in the alphabet: the site's ordering has to put GitHub first.
        keychain.save(OTPAccount { QUuid::createUuid(), u"Amazon"_s, QString(),
            QByteArrayLiteral("abcdefghij0123456789"), OTPAccount::Kind::totp,
            OTPAccount::Algorithm::sha1, 6, 30, 0 });
    }

    void cleanupTestCase()
    {
        clear();
        delete m_env;
    }

    void typesTheSitesCodeIntoTheSignInPage()
    {
        QWidget page;
        page.setWindowTitle(u"Connexion à GitHub — Mozilla Firefox"_s);
        auto* field = new QLineEdit(&page);
        (new QVBoxLayout(&page))->addWidget(field);
        page.resize(400, 120);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        field->setFocus();
        XcbDisplay display;
        WindowsX11 windows(display);
        QTRY_COMPARE(windows.focused().value_or(FocusedWindow {}).id, quint32(page.winId()));

        QProcess picker;
        picker.setProcessEnvironment(programEnvironment());
        picker.start(QStringLiteral(TAVIO_AUTOFILL_PROGRAM), {});
        QVERIFY(picker.waitForStarted());
        QVERIFY(typeInto(u"^Tavio$"_s, { u"Return"_s }, password));
        QVERIFY(typeInto(u"^Tavio · Code de connexion$"_s, { u"Return"_s }));

        const QString expected = oathtool({ u"--hotp"_s, u"-c"_s, u"0"_s });
        QCOMPARE(expected.size(), 6);
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), expected, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(picker.state(), QProcess::NotRunning, 5000);
        QCOMPARE(picker.exitStatus(), QProcess::NormalExit);
        QCOMPARE(picker.exitCode(), 0);
        QCOMPARE(OTPKeychain(m_store).account(m_github.id)->counter, 1u);
        QVERIFY(!QGuiApplication::clipboard()->text().contains(expected));
    }

    void withoutTypingItWaitsOnTheClipboard()
    {
        QProcess picker;
        QProcessEnvironment environment = programEnvironment();
        // A Wayland session: no focused window to read, no typing.
        environment.insert(u"WAYLAND_DISPLAY"_s, u"wayland-0"_s);
        picker.setProcessEnvironment(environment);
        picker.start(QStringLiteral(TAVIO_AUTOFILL_PROGRAM), { u"https://github.com/login"_s });
        QVERIFY(picker.waitForStarted());
        QVERIFY(typeInto(u"^Tavio$"_s, { u"Return"_s }, password));
        QVERIFY(typeInto(u"^Tavio · Code de connexion$"_s, { u"Return"_s }));

        const QString expected = oathtool({ u"--hotp"_s, u"-c"_s, u"1"_s });
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), expected, 10000);
        QCOMPARE(OTPKeychain(m_store).account(m_github.id)->counter, 2u);
        // The copy lives as long as the program, which waits for the clear.
        QTest::qWait(20000);
        QCOMPARE(picker.state(), QProcess::Running);
        QTRY_COMPARE_WITH_TIMEOUT(picker.state(), QProcess::NotRunning, 15000);
        QCOMPARE(picker.exitCode(), 0);
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        QVERIFY(QString::fromUtf8(picker.readAllStandardOutput())
                    .contains(u"Code copié : effacé du presse-papiers dans 30 s."_s));
    }

    void cancellingExitsWithOne()
    {
        QProcess picker;
        picker.setProcessEnvironment(programEnvironment());
        picker.start(QStringLiteral(TAVIO_AUTOFILL_PROGRAM), { u"github.com"_s });
        QVERIFY(picker.waitForStarted());
        // The prompt refused, then the picker's own Escape.
        QVERIFY(typeInto(u"^Tavio$"_s, { u"Escape"_s }));
        QVERIFY(typeInto(u"^Tavio · Code de connexion$"_s, { u"Escape"_s }));
        QTRY_COMPARE_WITH_TIMEOUT(picker.state(), QProcess::NotRunning, 5000);
        QCOMPARE(picker.exitCode(), 1);
        QCOMPARE(OTPKeychain(m_store).account(m_github.id)->counter, 2u);
    }
};

TAVIO_TEST(AutoFillX11Test)
#include "AutoFillX11Test.moc"
