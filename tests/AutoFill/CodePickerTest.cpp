// The AutoFill program's request and picker over doubles of the platform, on the in-memory
// store that the application's codes model would read too.
#include "AutoFillExtension/CodePicker.h"
#include "AutoFillExtension/CredentialProvider.h"
#include "AutoFillExtension/PickerRow.h"

#include "Codes/OTPKeychain.h"
#include "support/FakeOwnerAuth.h"
#include "support/FakePasteboard.h"
#include "support/FakeTextTyper.h"
#include "support/FakeWindows.h"
#include "support/MemorySecretStore.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Outcome = OwnerAuth::Outcome;

namespace {

const FocusedWindow signIn { 7, u"Connexion à GitHub — Mozilla Firefox"_s };
const FocusedWindow pickerWindow { 99, u"Tavio · Code de connexion"_s };

// One request of the program with its backends, short delays, and a few accounts.
struct Request {
    MemorySecretStore store;
    FakeOwnerAuth auth;
    FakePasteboard pasteboard;
    FakeWindows windows;
    FakeTextTyper typer;
    TestClock clock;
    CredentialProvider provider { store, auth, pasteboard, windows, typer, clock,
        CredentialProvider::Timing { 150ms, 150ms } };
    QSignalSpy finished { &provider, &CredentialProvider::finished };

    Request() { windows.setWindows({ signIn, pickerWindow }); }

    OTPAccount save(const QString& issuer, const QString& label,
        OTPAccount::Kind kind = OTPAccount::Kind::totp, quint64 counter = 0)
    {
        const OTPAccount account { QUuid::createUuid(), issuer, label,
            QByteArrayLiteral("12345678901234567890"), kind, OTPAccount::Algorithm::sha1, 6, 30,
            counter };
        OTPKeychain(store).save(account);
        return account;
    }
    // Starts the request; the picker then has the focus, as a new window does.
    void start(const QStringList& identifiers = {})
    {
        provider.prepare(identifiers);
        windows.focus(pickerWindow);
    }
    CodePicker& picker() const { return *provider.picker(); }
    bool unlocked() const { return provider.picker()->accounts().has_value(); }
    PickerRow* row(const OTPAccount& account) const
    {
        for (PickerRow* row : provider.picker()->rows())
            if (row->account().id == account.id)
                return row;
        return nullptr;
    }
};

// The list as read top to bottom: section headers in brackets, then the rows' names.
QStringList listed(const CodePicker& picker)
{
    QStringList lines;
    const auto* sections = picker.findChild<QWidget*>(u"sections"_s);
    if (!sections)
        return { u"<locked>"_s };
    for (int i = 0; i < sections->layout()->count(); ++i) {
        QWidget* shown = sections->layout()->itemAt(i)->widget();
        if (auto* row = qobject_cast<PickerRow*>(shown))
            lines.append(row->name());
        else if (auto* label = qobject_cast<QLabel*>(shown))
            lines.append(u"["_s + label->text() + u"]"_s);
    }
    return lines;
}

} // namespace

class CodePickerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void site_data()
    {
        QTest::addColumn<QStringList>("identifiers");
        QTest::addColumn<QString>("site");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("only empty ones") << QStringList { QString(), QString() } << QString();
        QTest::newRow("an address gives its host, subdomains kept")
            << QStringList { u"https://accounts.github.com/login?next=/"_s }
            << u"accounts.github.com"_s;
        QTest::newRow("the host as written")
            << QStringList { u"https://GitHub.com:8443/x"_s } << u"GitHub.com"_s;
        QTest::newRow("a bare domain") << QStringList { u"github.com"_s } << u"github.com"_s;
        QTest::newRow("the first non-empty decides") << QStringList { QString(), u"gitlab.com"_s,
            u"https://github.com"_s } << u"gitlab.com"_s;
    }
    void site()
    {
        QFETCH(QStringList, identifiers);
        QFETCH(QString, site);
        QCOMPARE(CredentialProvider::site(identifiers), site);
    }

    void sections_data()
    {
        QTest::addColumn<QStringList>("identifiers");
        QTest::addColumn<QStringList>("issuers");
        QTest::addColumn<QStringList>("list");
        const QStringList three { u"GitHub"_s, u"Amazon"_s, u"Zulip"_s };
        QTest::newRow("no accounts")
            << QStringList { u"github.com"_s } << QStringList()
            << QStringList {
                   u"Aucun code dans Tavio. Ajoute-les dans Tavio sur cet ordinateur."_s
               };
        QTest::newRow("the site's accounts first")
            << QStringList { u"https://github.com/login"_s } << three
            << QStringList { u"[Pour github.com]"_s, u"GitHub"_s, u"[Autres comptes]"_s,
                   u"Amazon"_s, u"Zulip"_s };
        QTest::newRow("a site that matches none")
            << QStringList { u"example.org"_s } << three
            << QStringList { u"[Tous les comptes]"_s, u"Amazon"_s, u"GitHub"_s, u"Zulip"_s };
        QTest::newRow("a site every account matches")
            << QStringList { u"github.com"_s }
            << QStringList { u"GitHub"_s, u"GitHub Enterprise"_s }
            << QStringList { u"[Pour github.com]"_s, u"GitHub"_s, u"GitHub Enterprise"_s };
        QTest::newRow("no site: the focused window's title")
            << QStringList() << three
            << QStringList { u"[Pour GitHub]"_s, u"GitHub"_s, u"[Autres comptes]"_s, u"Amazon"_s,
                   u"Zulip"_s };
    }
    void sections()
    {
        QFETCH(QStringList, identifiers);
        QFETCH(QStringList, issuers);
        QFETCH(QStringList, list);
        Request request;
        for (const QString& issuer : issuers)
            request.save(issuer, QString());
        request.start(identifiers);
        QCOMPARE(listed(request.picker()), QStringList { u"<locked>"_s });
        QTRY_VERIFY(request.unlocked());
        if (issuers.isEmpty()) {
            QVERIFY(request.picker().findChildren<QLabel*>(u"sectionHeader"_s).isEmpty());
            QCOMPARE(request.picker().findChild<QLabel*>(u"empty"_s)->text(), list.value(0));
            return;
        }
        QCOMPARE(listed(request.picker()), list);
        QCOMPARE(request.auth.reasons(), QStringList(u"remplir un code de connexion"_s));
    }

    void refusedCheckStaysLockedAndAsksAgain()
    {
        Request request;
        request.save(u"GitHub"_s, QString());
        request.auth.setOutcome(Outcome::cancelled);
        request.start();
        QTRY_COMPARE(request.auth.prompts(), 1);
        QTest::qWait(20);
        QVERIFY(!request.unlocked());
        auto* unlock = request.picker().findChild<QPushButton*>(u"unlock"_s);
        QCOMPARE(unlock->text(), u"Déverrouiller avec mot de passe"_s);
        QVERIFY(unlock->isVisible());
        request.auth.setOutcome(Outcome::success);
        unlock->click();
        QTRY_VERIFY(request.unlocked());
        QCOMPARE(request.auth.prompts(), 2);
        QVERIFY(request.finished.isEmpty());
    }

    void rowsCountDown()
    {
        Request request;
        // 20 s before the next step of a 30 s period.
        request.clock.set(QDateTime::fromSecsSinceEpoch(1'699'999'990, Qt::UTC));
        const OTPAccount github = request.save(u"GitHub"_s, u"nilo"_s);
        const OTPAccount bank = request.save(u"Banque"_s, QString(), OTPAccount::Kind::hotp, 5);
        request.start();
        QTRY_VERIFY(request.unlocked());
        PickerRow* totp = request.row(github);
        QCOMPARE(totp->name(), u"GitHub · nilo"_s);
        QCOMPARE(totp->codeText(), OTP::grouped(github.code(request.clock.now())));
        QCOMPARE(totp->secondsText(), u"20 s"_s);
        QCOMPARE(request.row(bank)->secondsText(), QString());
        QCOMPARE(request.row(bank)->codeText(), OTP::grouped(bank.code(request.clock.now())));
        request.clock.advanceSeconds(1);
        QTRY_COMPARE_WITH_TIMEOUT(totp->secondsText(), u"19 s"_s, 3000);
        QVERIFY(!totp->grab().isNull());
    }

    void pickTypesIntoTheWindowFocusedAtStart()
    {
        Request request;
        const OTPAccount github = request.save(u"GitHub"_s, QString());
        std::optional<FocusedWindow> focusedThen;
        request.typer.onType([&](const QString&) { focusedThen = request.windows.focused(); });
        request.start();
        QCOMPARE(request.provider.target(), std::optional(signIn));
        QTRY_VERIFY(request.unlocked());
        request.row(github)->click();

        QTRY_COMPARE(request.finished.size(), 1);
        QCOMPARE(request.finished.at(0).at(0).toInt(), 0);
        QCOMPARE(request.typer.typed(), QStringList(github.code(request.clock.now())));
        QCOMPARE(request.windows.activated(), QList<quint32> { signIn.id });
        QCOMPARE(focusedThen, std::optional(signIn));
        QVERIFY(!request.picker().isVisible());
        QVERIFY(request.pasteboard.writes().isEmpty());
    }

    void hotpPickAdvancesTheStoredCounterOnce()
    {
        Request request;
        const OTPAccount bank = request.save(u"Banque"_s, QString(), OTPAccount::Kind::hotp, 41);
        request.start();
        QTRY_VERIFY(request.unlocked());
        request.row(bank)->click();
        request.row(bank)->click();
        QTRY_COMPARE(request.finished.size(), 1);
        QCOMPARE(request.typer.typed(), QStringList(bank.code(request.clock.now())));
        // As the application reads the same items.
        QCOMPARE(OTPKeychain(request.store).account(bank.id)->counter, 42u);
    }

    void lockedKeyringStaysLockedWithItsReason()
    {
        Request request;
        request.save(u"GitHub"_s, QString());
        request.store.setLocked(true);
        request.start();
        QTRY_COMPARE(request.auth.prompts(), 1);
        QTest::qWait(20);
        QVERIFY(!request.unlocked());
        auto* problem = request.picker().findChild<QLabel*>(u"problem"_s);
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(), u"Impossible de lire les codes : le trousseau est verrouillé."_s);

        request.store.setLocked(false);
        request.picker().findChild<QPushButton*>(u"unlock"_s)->click();
        QTRY_VERIFY(request.unlocked());
        QCOMPARE(request.picker().rows().size(), 1);
        QVERIFY(!problem->isVisible());
    }

    void failedPick_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("account gone") << false;
        QTest::newRow("keyring locked meanwhile") << true;
    }
    void failedPick()
    {
        QFETCH(bool, locked);
        Request request;
        const OTPAccount github = request.save(u"GitHub"_s, QString());
        request.start();
        QTRY_VERIFY(request.unlocked());
        if (locked)
            request.store.setLocked(true);
        else
            OTPKeychain(request.store).remove(github.id);
        request.row(github)->click();
        QTest::qWait(50);
        QVERIFY(request.finished.isEmpty());
        QVERIFY(request.picker().isVisible());
        QVERIFY(request.typer.typed().isEmpty());
        QVERIFY(request.pasteboard.writes().isEmpty());
    }

    void cancelling_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Annuler") << u"button"_s;
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("closing the window") << u"close"_s;
    }
    void cancelling()
    {
        QFETCH(QString, how);
        Request request;
        request.save(u"GitHub"_s, QString());
        request.start();
        QTRY_VERIFY(request.unlocked());
        if (how == u"button")
            request.picker().findChild<QPushButton*>(u"cancel"_s)->click();
        else if (how == u"escape")
            QTest::keyClick(&request.picker(), Qt::Key_Escape);
        else
            request.picker().close();
        QTRY_COMPARE(request.finished.size(), 1);
        QCOMPARE(request.finished.at(0).at(0).toInt(), 1);
        QVERIFY(request.typer.typed().isEmpty());
    }

    void copiedWhenTypingCannotReachTheWindow_data()
    {
        QTest::addColumn<bool>("typing");
        QTest::addColumn<bool>("focusComesBack");
        QTest::addColumn<bool>("windowKnown");
        QTest::newRow("no typing here") << false << true << true;
        QTest::newRow("the focus never comes back") << true << false << true;
        QTest::newRow("no window focused at start") << true << true << false;
    }
    void copiedWhenTypingCannotReachTheWindow()
    {
        QFETCH(bool, typing);
        QFETCH(bool, focusComesBack);
        QFETCH(bool, windowKnown);
        Request request;
        const OTPAccount github = request.save(u"GitHub"_s, QString());
        request.typer.setAvailable(typing);
        request.windows.setObeys(focusComesBack);
        if (!windowKnown)
            request.windows.focus(std::nullopt);
        request.start();
        QTRY_VERIFY(request.unlocked());
        request.row(github)->click();

        const QString code = github.code(request.clock.now());
        QTRY_COMPARE(request.pasteboard.text(), std::optional(code));
        QVERIFY(request.pasteboard.isConcealed());
        QVERIFY(request.typer.typed().isEmpty());
        // The copy lives as long as the program: it ends with the clear.
        QVERIFY(request.finished.isEmpty());
        QVERIFY(request.provider.copying());
        QTRY_COMPARE_WITH_TIMEOUT(request.finished.size(), 1, 1000);
        QCOMPARE(request.finished.at(0).at(0).toInt(), 0);
        QCOMPARE(request.pasteboard.text(), std::nullopt);
    }

    void anotherCopyEndsTheWait()
    {
        Request request;
        const OTPAccount github = request.save(u"GitHub"_s, QString());
        request.typer.setAvailable(false);
        request.start();
        QTRY_VERIFY(request.unlocked());
        request.row(github)->click();
        QVERIFY(request.provider.copying());
        request.pasteboard.preset(u"copié ailleurs"_s);
        QTRY_COMPARE(request.finished.size(), 1);
        QCOMPARE(request.pasteboard.text(), std::optional(u"copié ailleurs"_s));
    }
};

TAVIO_TEST(CodePickerTest)
#include "CodePickerTest.moc"
