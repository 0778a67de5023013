// The application's codes model over doubles of the owner's check, the clipboard and the
// screens, on the store that StoreFactory gives (memory, or the session's keyring).
#include "CodesRig.h"

#include "Base/Uuid.h"
#include "support/QrPicture.h"
#include "support/TaskOutcome.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using Outcome = OwnerAuth::Outcome;
using ScreenShown = FakeScreenGrabber::Display;

// Makes the two types known to Qt's meta-type system, through which addColumn and QFETCH pass the
// table values.
Q_DECLARE_METATYPE(OwnerAuth::Outcome)
Q_DECLARE_METATYPE(FakeScreenGrabber::Display)

namespace {

const QString githubLink = u"otpauth://totp/GitHub:nilo?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"_s;
const QString webLink = u"https://example.com/connexion"_s;
// The one answer expected for any text that holds no code, whether it is passed to add() or taken
// from the clipboard.
const QString notACode
    = u"Ce n’est pas un code de connexion (lien otpauth:// ou export Google Authenticator)."_s;

// A missing fixture ends the whole program, so it cannot pass for a refusal by add(). Trimming
// drops the line end that a text file may carry.
QString threeAccounts()
{
    QFile file(QFINDTESTDATA("fixtures/migration-three-accounts.txt"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture missing");
    return QString::fromUtf8(file.readAll()).trimmed();
}

// One overload takes the accounts the model shows, the other the entries the keychain lists, so
// both sides can be compared with the same expected names. The order is kept and therefore tested
// too.
QStringList names(const QList<OTPAccount>& accounts)
{
    QStringList result;
    for (const OTPAccount& account : accounts)
        result.append(account.displayName());
    return result;
}

QStringList names(const QList<OTPEntry>& entries)
{
    QStringList result;
    for (const OTPEntry& entry : entries)
        result.append(entry.displayName());
    return result;
}

} // namespace

class MacCodesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unlock_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("shown");
        QTest::newRow("check passes") << Outcome::success << true;
        QTest::newRow("cancelled by the owner") << Outcome::cancelled << false;
        QTest::newRow("wrong password") << Outcome::failed << false;
        QTest::newRow("no means to ask") << Outcome::unavailable << false;
    }
    // The accounts are saved as Zulip then Acme and expected as Acme then Zulip, so the list must
    // come sorted. Acme has no label and shows its issuer alone, without the separator.
    void unlock()
    {
        QFETCH(Outcome, outcome);
        QFETCH(bool, shown);
        CodesRig rig;
        rig.save(u"Zulip"_s, u"nilo"_s);
        rig.save(u"Acme"_s, QString());
        rig.auth.setOutcome(outcome);

        QCOMPARE(Tasks::result(rig.codes.unlock()), std::optional(shown));
        // Exactly one reason is recorded in each row: a refusal must not lead to a second prompt.
        QCOMPARE(rig.auth.reasons(), QStringList(u"afficher tes codes de connexion"_s));
        QCOMPARE(rig.codes.unlocked(), shown);
        const QStringList all { u"Acme"_s, u"Zulip · nilo"_s };
        QCOMPARE(names(rig.codes.accounts()), shown ? all : QStringList());
    }

    // While a new check is pending, codes from the earlier unlock must not be readable, even
    // though no relock has hidden them yet.
    void stateReadsLockedWhileAsking()
    {
        CodesRig rig;
        rig.save(u"Acme"_s, QString());
        QVERIFY(*Tasks::result(rig.codes.unlock()));
        rig.clock.advanceSeconds(3600); // the window has passed, the relock not yet
        // Keeps the prompt open until answer() is called, which gives the test a moment to look at
        // the model in between.
        rig.auth.setHolding(true);
        TaskOutcome<bool> outcome;
        bool done = false;
        // Starts the unlock without waiting for its end. The result arrives in outcome and done,
        // which the test reads once the prompt is answered.
        QCoro::Task<> asking = Tasks::capture(rig.codes.unlock(), outcome, done);
        QCOMPARE(rig.auth.open(), 1);
        QVERIFY(!rig.codes.unlocked());
        QVERIFY(rig.codes.accounts().isEmpty());
        // A cancelled check must leave the model locked and must not bring back the list shown
        // before it.
        QVERIFY(rig.auth.answer(Outcome::cancelled));
        Tasks::wait(done, 1000);
        QCOMPARE(outcome.value, std::optional(false));
        QVERIFY(rig.codes.accounts().isEmpty());
    }

    void windowAndRelock()
    {
        CodesRig rig;
        const OTPAccount acme = rig.save(u"Acme"_s, QString());
        QVERIFY(*Tasks::result(rig.codes.copy(acme.id)));
        // Within the window: no new prompt.
        rig.clock.advance(300);
        QVERIFY(*Tasks::result(rig.codes.copy(acme.id)));
        QCOMPARE(rig.auth.prompts(), 1);
        // The window ends exactly at its length.
        rig.clock.advance(100);
        // 300 + 100 = 400 since the first prompt. The second prompt shows that the end no longer
        // belongs to the window, and that the copy made at 300 did not start a new one.
        QVERIFY(*Tasks::result(rig.codes.unlock()));
        QCOMPARE(rig.auth.prompts(), 2);
        // A clock set back closes it too.
        rig.clock.set(rig.clock.now().addSecs(-60));
        // The time is now 60 s before the last prompt. A negative age must not count as a recent
        // check, or setting the clock back would keep the codes open.
        QVERIFY(*Tasks::result(rig.codes.unlock()));
        QCOMPARE(rig.auth.prompts(), 3);

        // The relock hides the codes once its delay has run from the last prompt.
        QVERIFY(rig.codes.unlocked());
        // The test's clock is not moved here: the relock comes from real time passing while this
        // macro runs the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.codes.unlocked(), 2000);
        QVERIFY(rig.codes.accounts().isEmpty());
        // The test's clock still reads the time of the third prompt, yet a fourth is needed: the
        // relock ends the window as well as hiding the list.
        QVERIFY(*Tasks::result(rig.codes.unlock()));
        QCOMPARE(rig.auth.prompts(), 4);
    }

    void copy_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("copied");
        QTest::newRow("a code") << Outcome::success << true << true;
        QTest::newRow("check refused") << Outcome::cancelled << true << false;
        QTest::newRow("account gone") << Outcome::success << false << false;
    }
    void copy()
    {
        QFETCH(Outcome, outcome);
        QFETCH(bool, stored);
        QFETCH(bool, copied);
        CodesRig rig;
        const OTPAccount acme = rig.save(u"Acme"_s, QString());
        // Removed straight from the keychain, so the check passes and only then does the model
        // find no account to copy.
        if (!stored)
            rig.keychain().remove(acme.id);
        rig.auth.setOutcome(outcome);

        QCOMPARE(Tasks::result(rig.codes.copy(acme.id)), std::optional(copied));
        if (!copied) {
            // Looks at the writes and not at the present text, so a code that was put there and
            // cleared again would still be caught.
            QVERIFY(rig.pasteboard.writes().isEmpty());
            return;
        }
        // The clock has not moved since the copy, so the same time step gives the same code.
        QCOMPARE(rig.pasteboard.text(), std::optional(acme.code(rig.clock.now())));
        QVERIFY(rig.pasteboard.isConcealed());
    }

    void copiedCodeIsCleared_data()
    {
        QTest::addColumn<QString>("then");
        // No value means an empty clipboard, which is distinct from one that holds a text.
        QTest::addColumn<std::optional<QString>>("left");
        QTest::newRow("nothing else") << QString() << std::optional<QString>();
        // The pending clear may remove only the code it was set for: a text copied in the meantime
        // belongs to the user and stays.
        QTest::newRow("the user copies a text") << u"texte"_s << std::optional(u"texte"_s);
    }
    void copiedCodeIsCleared()
    {
        QFETCH(QString, then);
        QFETCH(std::optional<QString>, left);
        CodesRig rig;
        const OTPAccount acme = rig.save(u"Acme"_s, QString());
        QVERIFY(*Tasks::result(rig.codes.copy(acme.id)));
        if (!then.isEmpty())
            rig.pasteboard.preset(then);
        // qWait runs the event loop, which a timer needs in order to fire; the extra 100 ms leaves
        // room for a late one.
        QTest::qWait(int(CodesRig::clipboard.count()) + 100);
        QCOMPARE(rig.pasteboard.text(), left);
    }

    void secondCopyMovesTheClear()
    {
        CodesRig rig;
        const OTPAccount acme = rig.save(u"Acme"_s, QString());
        const OTPAccount zulip = rig.save(u"Zulip"_s, QString(), OTPAccount::Kind::hotp);
        QVERIFY(*Tasks::result(rig.codes.copy(acme.id)));
        // With a clear delay D, the second copy comes at 2D/3 and the check below at 2D/3 + D/2 =
        // 7D/6. The first clear would have struck at D, while the second is due only at 5D/3.
        QTest::qWait(int(CodesRig::clipboard.count()) * 2 / 3);
        QVERIFY(*Tasks::result(rig.codes.copy(zulip.id)));
        // Computed from the account as it was saved, so it is the code of the counter before the
        // copy moved it on.
        const QString code = zulip.code(rig.clock.now());
        // The first copy's clear has passed: the second code is still there.
        QTest::qWait(int(CodesRig::clipboard.count()) / 2);
        QCOMPARE(rig.pasteboard.text(), std::optional(code));
        QTRY_COMPARE_WITH_TIMEOUT(rig.pasteboard.text(), std::nullopt, 1000);
    }

    void hotpCopyShowsTheNextCounter()
    {
        CodesRig rig;
        const OTPAccount bank = rig.save(u"Banque"_s, QString(), OTPAccount::Kind::hotp, 41);
        QVERIFY(*Tasks::result(rig.codes.unlock()));
        // value(0) gives a default account when the list is empty, so the comparison fails where
        // an index would be out of range.
        QCOMPARE(rig.codes.accounts().value(0).counter, 41u);
        QVERIFY(*Tasks::result(rig.codes.copy(bank.id)));
        // The code handed out is that of counter 41. The store and the list shown must both be at
        // 42 afterwards, without another unlock, or the next copy would give the same code again.
        QCOMPARE(rig.pasteboard.text(), std::optional(bank.code(rig.clock.now())));
        QCOMPARE(rig.keychain().account(bank.id)->counter, 42u);
        QCOMPARE(rig.codes.accounts().value(0).counter, 42u);
    }

    void add_data()
    {
        QTest::addColumn<QString>("text");
        // The number of the first write that fails, counted from 1; 0 lets all of them through.
        QTest::addColumn<int>("failFrom");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("one link") << githubLink << 0 << u"« GitHub · nilo » ajouté."_s
                                  << QStringList { u"GitHub · nilo"_s };
        QTest::newRow("an export of three") << threeAccounts() << 0 << u"3 comptes ajoutés."_s
                                            << QStringList { u"Acme · alice@example.com"_s,
                                                   u"Dropbox · bob"_s, u"Zulip · carol"_s };
        QTest::newRow("ordinary text") << u"bonjour"_s << 0 << notACode << QStringList();
        // The first write succeeds and the second fails, so one account of three is kept: what was
        // already saved is not undone, and nothing after the failure is saved.
        QTest::newRow("store failing part-way")
            << threeAccounts() << 2 << u"Impossible d’enregistrer : le trousseau est verrouillé."_s
            << QStringList { u"Acme · alice@example.com"_s };
    }
    void add()
    {
        QFETCH(QString, text);
        QFETCH(int, failFrom);
        QFETCH(QString, message);
        QFETCH(QStringList, saved);
        CodesRig rig;
        QVERIFY(*Tasks::result(rig.codes.unlock()));
        // Set once the unlock is over, so only the writes made by add() can meet the failure.
        rig.store.failFromWrite(failFrom);

        QCOMPARE(rig.codes.add(text), message);
        QCOMPARE(names(rig.keychain().entries()), saved);
        // Adding needs no check, and what was saved shows at once while unlocked, unless the
        // store failed.
        QCOMPARE(rig.auth.prompts(), 1);
        // After a failure the list is empty, although Acme did reach the keychain and the model
        // had been unlocked.
        QCOMPARE(names(rig.codes.accounts()), failFrom ? QStringList() : saved);
    }

    // The clipboard is emptied as soon as its text is recognised as a code, even if saving it
    // fails, since the link carries the secret. Any other text is left as it was.
    void addFromClipboard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("a link") << githubLink << false << u"« GitHub · nilo » ajouté."_s << true;
        QTest::newRow("a link the store refuses")
            << githubLink << true << u"Impossible d’enregistrer : le trousseau est verrouillé."_s
            << true;
        QTest::newRow("ordinary text") << u"à midi"_s << false << notACode << false;
        QTest::newRow("nothing") << QString() << false << notACode << false;
    }
    void addFromClipboard()
    {
        QFETCH(QString, text);
        QFETCH(bool, storeFails);
        QFETCH(QString, message);
        QFETCH(bool, emptied);
        CodesRig rig;
        // Without a preset the clipboard holds nothing at all, which is not the same as holding an
        // empty text.
        if (!text.isEmpty())
            rig.pasteboard.preset(text);
        // 1 makes the very first write fail, so nothing from the link is saved.
        rig.store.failFromWrite(storeFails ? 1 : 0);

        QCOMPARE(rig.codes.addFromClipboard(), message);
        QCOMPARE(
            rig.pasteboard.text(), emptied || text.isEmpty() ? std::nullopt : std::optional(text));
        // Only the section sets the message.
        QCOMPARE(rig.codes.message(), std::nullopt);
    }

    void scanScreen_data()
    {
        // Each display is either the picture a grab gives or the text of the error it fails with.
        QTest::addColumn<QList<ScreenShown>>("displays");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("added");
        QImage white(200, 200, QImage::Format_RGB32);
        white.fill(Qt::white);
        const QString noQR = u"Aucun QR code à l’écran. Affiche celui du site, puis recommence."_s;
        QTest::newRow("no display") << QList<ScreenShown>() << noQR << QStringList();
        QTest::newRow("no QR code") << QList<ScreenShown> { white } << noQR << QStringList();
        QTest::newRow("a web link only")
            << QList<ScreenShown> { qrPicture(webLink) }
            << u"Ce QR code n’est pas un code de connexion."_s << QStringList();
        // A QR code that is no login code must not end the search: the next screen still counts.
        QTest::newRow("web link first, code on the second screen")
            << QList<ScreenShown> { qrPicture(webLink), qrPicture(githubLink) }
            << u"« GitHub · nilo » ajouté."_s << QStringList { u"GitHub · nilo"_s };
        // One scan adds one account at most. The GitHub code on the second screen is neither saved
        // nor mentioned.
        QTest::newRow("two codes: the first screen's wins") << QList<ScreenShown> {
            qrPicture(u"otpauth://totp/Acme:a?secret=GEZDGNBV"_s), qrPicture(githubLink)
        } << u"« Acme · a » ajouté."_s << QStringList { u"Acme · a"_s };
        // A screen that cannot be read outweighs a code already found: the scan reports the error
        // and saves nothing, so saving has to wait until all screens are read.
        QTest::newRow("the second screen fails after a code on the first")
            << QList<ScreenShown> { qrPicture(githubLink), u"écran débranché"_s }
            << u"Impossible de regarder l’écran : écran débranché."_s << QStringList();
    }
    void scanScreen()
    {
        QFETCH(QList<ScreenShown>, displays);
        QFETCH(QString, message);
        QFETCH(QStringList, added);
        CodesRig rig;
        rig.grabber.setDisplays(displays);
        QCOMPARE(*Tasks::result(rig.codes.scanScreen()), message);
        QCOMPARE(names(rig.keychain().entries()), added);
        // All screens are grabbed, even when the first already gave a code, and the grab that
        // fails is counted too.
        QCOMPARE(rig.grabber.grabs(), displays.size());
    }

    void screensRefused()
    {
        CodesRig rig;
        // The reason has no full stop; the model puts it behind its own opening words and adds the
        // stop.
        rig.grabber.refuse(u"une session Wayland ne laisse pas Tavio lire l’écran"_s);
        QCOMPARE(*Tasks::result(rig.codes.scanScreen()),
            u"Impossible de regarder l’écran : une session Wayland ne laisse pas Tavio lire "
            u"l’écran."_s);
    }

    // A locked keyring shows no code and loses none: the check passes but nothing is shown or
    // rewritten, a copy and a removal say why they failed, and all works once it is unlocked.
    void lockedKeyring()
    {
        CodesRig rig(60s);
        const OTPAccount acme = rig.save(u"Acme"_s, QString());
        rig.store.setLocked(true);

        // The owner's check itself passes here, so false can only come from reading the store.
        QVERIFY(!*Tasks::result(rig.codes.unlock()));
        QVERIFY(!rig.codes.unlocked());
        QVERIFY(rig.codes.accounts().isEmpty());
        QCOMPARE(rig.codes.message(),
            std::optional(u"Impossible d’afficher les codes : le trousseau est verrouillé."_s));
        // The flag must stay unset: marking the migration as done while the items could not be
        // read would leave them in their old form for good.
        QCOMPARE(rig.defaults.boolean(MacCodes::migratedKey), std::nullopt);

        QVERIFY(!*Tasks::result(rig.codes.copy(acme.id)));
        QVERIFY(rig.pasteboard.writes().isEmpty());
        QCOMPARE(rig.auth.prompts(), 2); // the failed read kept no check open

        rig.store.setLocked(false);
        QVERIFY(*Tasks::result(rig.codes.unlock()));
        QCOMPARE(names(rig.codes.accounts()), QStringList(u"Acme"_s));
        QCOMPARE(rig.defaults.boolean(MacCodes::migratedKey), std::optional(true));

        // Now the store is locked while the codes are already shown. Both failures below leave the
        // model unlocked and the account in place.
        rig.store.setLocked(true);
        QVERIFY(!*Tasks::result(rig.codes.copy(acme.id)));
        QCOMPARE(rig.codes.message(),
            std::optional(u"Impossible de copier le code : le trousseau est verrouillé."_s));
        QVERIFY(rig.pasteboard.writes().isEmpty());
        QCOMPARE(rig.codes.remove(acme.id),
            std::optional(u"Impossible de supprimer : le trousseau est verrouillé."_s));
        QVERIFY(rig.keychain().account(acme.id));
        QVERIFY(rig.codes.unlocked());

        rig.store.setLocked(false);
        QCOMPARE(rig.codes.remove(acme.id), std::nullopt);
        QVERIFY(!rig.keychain().account(acme.id));
        // The removal that succeeds leaves the model locked, whereas the refused one above left it
        // open.
        QVERIFY(!rig.codes.unlocked());
    }

    void migration_data()
    {
        QTest::addColumn<bool>("migratedBefore");
        QTest::newRow("not yet") << false;
        QTest::newRow("already") << true;
    }
    void migration()
    {
        QFETCH(bool, migratedBefore);
        CodesRig rig;
        // An item as an earlier version wrote it: no description nor comment.
        const OTPAccount acme = rig.save(u"Acme"_s, u"nilo"_s);
        // Writing under the same service and account replaces the item that save() made. No
        // attributes are passed, so the description is gone.
        rig.inner->write(
            OTPKeychain::service(), Uuid::text(acme.id), acme.toJson(), u"Tavio · Acme · nilo"_s);
        if (migratedBefore)
            rig.defaults.set(MacCodes::migratedKey, true);
        const auto described = [&] {
            // With no entry at all, value(0) is a default one and the answer is simply false.
            return rig.inner->entries(OTPKeychain::service())
                .value(0)
                .attributes.contains(u"description"_s);
        };
        QVERIFY(!described());

        rig.auth.setOutcome(Outcome::cancelled);
        QVERIFY(!*Tasks::result(rig.codes.unlock()));
        // A refused check must not touch the items.
        QVERIFY(!described());
        rig.auth.setOutcome(Outcome::success);
        QVERIFY(*Tasks::result(rig.codes.unlock()));
        // With the flag set beforehand the item stays in its old form, so the flag alone decides
        // and the items are not inspected again.
        QCOMPARE(described(), !migratedBefore);
        QCOMPARE(rig.defaults.boolean(MacCodes::migratedKey), std::optional(true));

        // Only the first successful unlock migrates.
        rig.inner->write(
            OTPKeychain::service(), Uuid::text(acme.id), acme.toJson(), u"Tavio · Acme · nilo"_s);
        // Locks so that the next unlock has to load the codes anew. The item, put back in its old
        // form, must stay so because the flag is now set.
        rig.codes.lock();
        QVERIFY(*Tasks::result(rig.codes.unlock()));
        QVERIFY(!described());
    }
};

TAVIO_TEST(MacCodesTest)
#include "MacCodesTest.moc"
