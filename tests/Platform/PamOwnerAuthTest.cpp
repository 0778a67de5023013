// The owner's check through PAM, under pam_wrapper with the pam_matrix module: a service of
// the test's own and a password file it writes. The program runs with libpam_wrapper preloaded.
#include "Platform/PamOwnerAuth.h"
#include "Platform/PasswordPrompt.h"

#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;
using Outcome = OwnerAuth::Outcome;

Q_DECLARE_METATYPE(OwnerAuth::Outcome)

namespace {

const QString matrix = QStringLiteral(TAVIO_PAM_TEST_MODULES "/pam_matrix.so");

PasswordPrompt* openPrompt()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* prompt = qobject_cast<PasswordPrompt*>(widget); prompt && prompt->isVisible())
            return prompt;
    return nullptr;
}

// The password file of a test; the services are the program's, as pam_wrapper reads their
// folder once: "tavio-test" checks the password, "tavio-chatty" talks first.
struct PamService {
    TempEnv env;
    explicit PamService(bool withPasswords = true, const QByteArray& service = "tavio-test")
    {
        if (withPasswords) {
            env.writeFile(u"passdb"_s,
                PamOwnerAuth::currentUser().toUtf8() + ":bon mot de passe:" + service + '\n');
            env.setVariable("PAM_MATRIX_PASSWD", env.path(u"passdb"_s).toUtf8());
        } else {
            env.unsetVariable("PAM_MATRIX_PASSWD");
        }
    }
};

} // namespace

class PamOwnerAuthTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_services;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qgetenv("LD_PRELOAD").contains("pam_wrapper"),
            "the test runs with libpam_wrapper preloaded");
        QVERIFY(QFile::exists(matrix));
        const QByteArray checks
            = "auth required " + matrix.toUtf8() + "\naccount required " + matrix.toUtf8() + "\n";
        const auto write = [&](const QString& name, const QByteArray& lines) {
            QFile file(m_services.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(lines) == lines.size();
        };
        QVERIFY(write(u"tavio-test"_s, checks));
        QVERIFY(write(u"tavio-chatty"_s,
            "auth required " TAVIO_PAM_TEST_MODULES "/pam_chatty.so num_lines=1 info\n" + checks));
        qputenv("PAM_WRAPPER_SERVICE_DIR", m_services.path().toUtf8());
    }

    void check_data()
    {
        QTest::addColumn<std::optional<QString>>("answer"); // nothing: Annuler
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("right password") << std::optional(u"bon mot de passe"_s) << Outcome::success;
        QTest::newRow("wrong password") << std::optional(u"mauvais"_s) << Outcome::failed;
        QTest::newRow("cancelled") << std::optional<QString>() << Outcome::cancelled;
    }
    void check()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(Outcome, outcome);
        PamService service;
        PamOwnerAuth auth(u"tavio-test"_s);
        std::optional<Outcome> result;
        const QThread* answeredOn = nullptr;
        auth.authenticate(u"afficher tes codes de connexion"_s, [&](Outcome given) {
            result = given;
            answeredOn = QThread::currentThread();
        });

        // The GUI keeps running while the check waits for its answer.
        int ticks = 0;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        PasswordPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = openPrompt()));
        QCOMPARE(prompt->findChild<QLabel*>(u"reason"_s)->text(),
            u"Tavio veut afficher tes codes de connexion."_s);
        auto* field = prompt->findChild<QLineEdit*>(u"password"_s);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QTest::qWait(200);
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QVERIFY(!result);

        if (answer) {
            QTest::keyClicks(field, *answer);
            prompt->findChild<QPushButton*>(u"ok"_s)->click();
        } else {
            prompt->findChild<QPushButton*>(u"cancel"_s)->click();
        }
        QTRY_VERIFY(result);
        QVERIFY(*result == outcome);
        QCOMPARE(answeredOn, QThread::currentThread());
        QTRY_VERIFY(!openPrompt());
    }

    void theStacksWordsShowWithTheQuestion()
    {
        PamService service(true, "tavio-chatty");
        PamOwnerAuth auth(u"tavio-chatty"_s);
        std::optional<Outcome> result;
        auth.authenticate(
            u"afficher tes codes de connexion"_s, [&](Outcome given) { result = given; });
        PasswordPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = openPrompt()));
        const auto* note = prompt->findChild<QLabel*>(u"note"_s);
        QVERIFY(note->isVisible());
        QVERIFY(!note->text().trimmed().isEmpty());
        QTest::keyClicks(prompt->findChild<QLineEdit*>(u"password"_s), u"bon mot de passe"_s);
        prompt->findChild<QPushButton*>(u"ok"_s)->click();
        QTRY_VERIFY(result);
        QVERIFY(*result == Outcome::success);
    }

    void noPasswordFileIsNoMeans()
    {
        PamService service(false);
        PamOwnerAuth auth(u"tavio-test"_s);
        std::optional<Outcome> result;
        auth.authenticate(
            u"afficher tes codes de connexion"_s, [&](Outcome given) { result = given; });
        // Nothing to compare a password with: no question is asked.
        QTRY_VERIFY(result);
        QVERIFY(!openPrompt());
        QVERIFY(*result == Outcome::unavailable);
    }

    void goingAwayRefusesTheOpenQuestion()
    {
        PamService service;
        bool answered = false;
        {
            PamOwnerAuth auth(u"tavio-test"_s);
            auth.authenticate(
                u"afficher tes codes de connexion"_s, [&](Outcome) { answered = true; });
            QTRY_VERIFY(openPrompt());
        }
        // The check's thread was waited for; its answer went with the authenticator.
        QVERIFY(!openPrompt());
        QTest::qWait(50);
        QVERIFY(!answered);
    }

    void fieldLabel_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("label");
        QTest::newRow("the usual question") << u"Password: "_s << u"Mot de passe :"_s;
        QTest::newRow("none") << QString() << u"Mot de passe :"_s;
        QTest::newRow("a module's own") << u"Code PIN :"_s << u"Code PIN :"_s;
    }
    void fieldLabel()
    {
        QFETCH(QString, question);
        QFETCH(QString, label);
        QCOMPARE(PasswordPrompt::fieldLabel(question), label);
    }
};

TAVIO_TEST(PamOwnerAuthTest)
#include "PamOwnerAuthTest.moc"
