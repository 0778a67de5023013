// The codes section on the offscreen platform, over the codes model of CodesRig.
#include "CodesRig.h"

#include "Base/Uuid.h"
#include "Tavio/Codes/CodesRow.h"
#include "Tavio/Codes/CodesSection.h"
#include "Tavio/Support/Pill.h"
#include "support/TaskOutcome.h"
#include "support/TestMain.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The section as the notch shows it: on black, at the day tab's width, as tall as it asks.
struct Shown {
    QWidget tab;
    CodesSection& section;
    explicit Shown(MacCodes& codes)
        : section(*new CodesSection(codes, &tab))
    {
        QPalette black = tab.palette();
        black.setColor(QPalette::Window, Qt::black);
        tab.setPalette(black);
        tab.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&tab);
        layout->addWidget(&section);
        layout->addStretch(1);
        tab.resize(440, 300);
        tab.show();
    }
    // The picture once the layouts have caught up with what changed.
    QImage picture() const
    {
        // Each layout asks its parent's in turn.
        for (int depth = 0; depth < 4; ++depth)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return section.grab().toImage();
    }
    QString text(const char* name) const
    {
        const auto* label = section.findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : u"<none>"_s;
    }
    bool visible(const char* name) const
    {
        const auto* child = section.findChild<QWidget*>(QLatin1String(name));
        return child && child->isVisibleTo(&section);
    }
    QList<CodesRow*> rows() const { return section.findChildren<CodesRow*>(); }
    CodesRow* row(const OTPAccount& account) const
    {
        return section.findChild<CodesRow*>(u"row:"_s + Uuid::text(account.id));
    }
    static QString code(const CodesRow* row) { return row->findChild<QLabel*>(u"code"_s)->text(); }
    void click(const char* name) const
    {
        section.findChild<QAbstractButton*>(QLatin1String(name))->click();
    }
};

// How many pixels of the picture are close to the colour.
int pixelsNear(const QImage& picture, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < 40 && qAbs(pixel.green() - colour.green()) < 40
                && qAbs(pixel.blue() - colour.blue()) < 40)
                ++count;
        }
    return count;
}

} // namespace

class CodesSectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lockedLine_data()
    {
        QTest::addColumn<QStringList>("issuers");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("summary");
        QTest::newRow("none") << QStringList() << u"CODES"_s << QString();
        QTest::newRow("one") << QStringList { u"Acme"_s } << u"CODES · 1"_s << u"Acme"_s;
        QTest::newRow("three") << QStringList { u"Zulip"_s, u"Acme"_s, u"Banque"_s }
                               << u"CODES · 3"_s << u"Acme, Banque, Zulip"_s;
        QTest::newRow("four") << QStringList { u"Zulip"_s, u"Acme"_s, u"Banque"_s, u"Dropbox"_s }
                              << u"CODES · 4"_s << u"Acme, Banque, Dropbox…"_s;
    }
    void lockedLine()
    {
        QFETCH(QStringList, issuers);
        QFETCH(QString, title);
        QFETCH(QString, summary);
        CodesRig rig(60s);
        for (const QString& issuer : issuers)
            rig.save(issuer, QString());
        Shown shown(rig.codes);

        QCOMPARE(shown.text("title"), title);
        QCOMPARE(shown.visible("empty"), issuers.isEmpty());
        QCOMPARE(shown.text("empty"), u"Aucun · scanne le QR du site ici"_s);
        QCOMPARE(shown.visible("locked"), !issuers.isEmpty());
        QCOMPARE(shown.text("summary"), summary);
        QVERIFY(!shown.visible("rows"));
        QCOMPARE(shown.section.findChild<Pill*>(u"unlock"_s)->text(), u"Afficher (mot de passe)"_s);
        // Nothing was asked, and no secret read, to show this.
        QCOMPARE(rig.auth.prompts(), 0);

        if (!issuers.isEmpty()) {
            // The capsule shows as translucent white on the black.
            const QImage picture = shown.picture();
            const QRect pill = shown.section.findChild<Pill*>(u"unlock"_s)->geometry();
            const QColor capsule = picture.pixelColor(
                pill.translated(shown.section.findChild<QWidget*>(u"locked"_s)->pos()).left() + 6,
                pill.translated(shown.section.findChild<QWidget*>(u"locked"_s)->pos()).center().y()
                    - 6);
            QVERIFY2(capsule.red() > 30 && capsule.red() < 90, qPrintable(capsule.name()));
        }
    }

    void unlockShowsLiveRows()
    {
        CodesRig rig(60s);
        // 20 s before the next step of a 30 s period.
        rig.clock.set(QDateTime::fromSecsSinceEpoch(1'699'999'990, Qt::UTC));
        const OTPAccount acme = rig.save(u"Acme"_s, u"nilo"_s);
        const OTPAccount bank = rig.save(u"Banque"_s, QString(), OTPAccount::Kind::hotp, 7);
        Shown shown(rig.codes);
        shown.click("unlock");
        QTRY_VERIFY(shown.visible("rows"));
        QVERIFY(!shown.visible("locked"));

        const QList<CodesRow*> rows = shown.rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]->findChild<QLabel*>(u"name"_s)->text(), u"Acme · nilo"_s);
        QCOMPARE(Shown::code(rows[0]), OTP::grouped(acme.code(rig.clock.now())));
        QCOMPARE(rows[0]->findChild<QLabel*>(u"seconds"_s)->text(), u"20 s"_s);
        QCOMPARE(Shown::code(rows[1]), OTP::grouped(bank.code(rig.clock.now())));
        QVERIFY(!rows[1]->findChild<QLabel*>(u"seconds"_s));
        const auto* copy = rows[0]->findChild<QToolButton*>(u"copy"_s);
        QCOMPARE(copy->toolTip(), u"Copier (effacé du presse-papiers dans 30 s)"_s);
        QCOMPARE(copy->accessibleName(), u"Copier le code de Acme · nilo"_s);
        QVERIFY(!copy->icon().isNull());
        QCOMPARE(rows[0]->actions().value(0)->text(), u"Supprimer « Acme · nilo »…"_s);

        // The countdown follows the clock at each tick, and the code changes with the step.
        rig.clock.advanceSeconds(1);
        QTRY_COMPARE_WITH_TIMEOUT(
            rows[0]->findChild<QLabel*>(u"seconds"_s)->text(), u"19 s"_s, 3000);
        rig.clock.advanceSeconds(19);
        QTRY_COMPARE_WITH_TIMEOUT(
            Shown::code(rows[0]), OTP::grouped(acme.code(rig.clock.now())), 3000);
        QCOMPARE(rows[0]->findChild<QLabel*>(u"seconds"_s)->text(), u"30 s"_s);
    }

    void unreadableAccountsShowNoRow()
    {
        CodesRig rig(60s);
        rig.inner->write(OTPKeychain::service(), Uuid::text(QUuid::createUuid()), "pas du JSON",
            u"Tavio · Cassé"_s);
        Shown shown(rig.codes);
        QCOMPARE(shown.text("title"), u"CODES · 1"_s);
        shown.click("unlock");
        QTRY_VERIFY(rig.codes.unlocked());
        QVERIFY(shown.visible("rows"));
        QVERIFY(shown.rows().isEmpty());
    }

    void copiedMovesToTheLastCopy()
    {
        CodesRig rig(60s);
        const OTPAccount acme = rig.save(u"Acme"_s, QString());
        const OTPAccount zulip = rig.save(u"Zulip"_s, QString());
        Shown shown(rig.codes);
        shown.click("unlock");
        QTRY_COMPARE(shown.rows().size(), 2);

        shown.row(acme)->findChild<QToolButton*>(u"copy"_s)->click();
        QTRY_COMPARE(Shown::code(shown.row(acme)), u"Copié"_s);
        QCOMPARE(shown.section.copied(), std::optional(acme.id));
        QCOMPARE(rig.pasteboard.text(), std::optional(acme.code(rig.clock.now())));
        QVERIFY(pixelsNear(shown.picture(), QColor(48, 209, 88)) > 10);

        shown.row(zulip)->findChild<QToolButton*>(u"copy"_s)->click();
        QTRY_COMPARE(Shown::code(shown.row(zulip)), u"Copié"_s);
        QCOMPARE(Shown::code(shown.row(acme)), OTP::grouped(acme.code(rig.clock.now())));
        // One check for both copies.
        QCOMPARE(rig.auth.prompts(), 1);

        // A copy that fails keeps "Copié" where it was.
        rig.keychain().remove(acme.id);
        shown.row(acme)->findChild<QToolButton*>(u"copy"_s)->click();
        QTest::qWait(50);
        QCOMPARE(shown.section.copied(), std::optional(zulip.id));
        QCOMPARE(Shown::code(shown.row(zulip)), u"Copié"_s);
    }

    void deletion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("locked");
        QTest::newRow("Annuler") << u"cancel"_s << false;
        QTest::newRow("Supprimer") << u"remove"_s << false;
        QTest::newRow("Supprimer, the keyring locked meanwhile") << u"remove"_s << true;
    }
    void deletion()
    {
        QFETCH(QString, answer);
        QFETCH(bool, locked);
        CodesRig rig(60s);
        const OTPAccount acme = rig.save(u"Acme"_s, QString());
        rig.save(u"Banque"_s, QString());
        rig.save(u"Zulip"_s, QString());
        Shown shown(rig.codes);
        shown.click("unlock");
        QTRY_COMPARE(shown.rows().size(), 3);

        shown.row(acme)->actions().value(0)->trigger();
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = shown.section.findChild<QMessageBox*>(u"deleteAlert"_s))
            && alert->isVisible());
        QCOMPARE(alert->text(), u"Supprimer « Acme » ?"_s);
        QCOMPARE(alert->informativeText(),
            u"Sans lui, tu ne pourras plus te connecter à ce site : garde un code de secours du "
            u"site."_s);
        QCOMPARE(alert->defaultButton()->text(), u"Annuler"_s);
        rig.store.setLocked(locked);
        alert->findChild<QPushButton*>(answer)->click();
        QTRY_VERIFY(!shown.section.findChild<QMessageBox*>(u"deleteAlert"_s));

        if (locked) {
            QVERIFY(rig.codes.unlocked());
            QVERIFY(rig.keychain().account(acme.id));
            QCOMPARE(shown.text("title"), u"CODES · 3"_s);
            QCOMPARE(shown.rows().size(), 3);
            QVERIFY(shown.visible("message"));
            QCOMPARE(
                shown.text("message"), u"Impossible de supprimer : le trousseau est verrouillé."_s);
            return;
        }
        if (answer == u"cancel") {
            QVERIFY(rig.codes.unlocked());
            QCOMPARE(shown.text("title"), u"CODES · 3"_s);
            QVERIFY(rig.keychain().account(acme.id));
            return;
        }
        QVERIFY(!rig.codes.unlocked());
        QVERIFY(!rig.keychain().account(acme.id));
        QCOMPARE(shown.text("title"), u"CODES · 2"_s);
        QVERIFY(shown.visible("locked"));
        QCOMPARE(shown.text("summary"), u"Banque, Zulip"_s);
    }

    void namesAreNeverMarkup()
    {
        CodesRig rig(60s);
        // As an imported link may name an account.
        const OTPAccount odd = rig.save(u"<b>AT&T</b>"_s, QString());
        Shown shown(rig.codes);
        shown.click("unlock");
        QTRY_COMPARE(shown.rows().size(), 1);
        QCOMPARE(shown.row(odd)->findChild<QLabel*>(u"name"_s)->textFormat(), Qt::PlainText);
        QAction* remove = shown.row(odd)->actions().value(0);
        QCOMPARE(remove->text(), u"Supprimer « <b>AT&&T</b> »…"_s);
        remove->trigger();
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = shown.section.findChild<QMessageBox*>(u"deleteAlert"_s)));
        QCOMPARE(alert->textFormat(), Qt::PlainText);
        QCOMPARE(alert->text(), u"Supprimer « <b>AT&T</b> » ?"_s);
        alert->findChild<QPushButton*>(u"cancel"_s)->click();
    }

    void hidingLocks()
    {
        CodesRig rig(60s);
        rig.save(u"Acme"_s, QString());
        Shown shown(rig.codes);
        shown.click("unlock");
        QTRY_VERIFY(shown.visible("rows"));
        shown.section.hide();
        QVERIFY(!rig.codes.unlocked());
        shown.section.show();
        QVERIFY(shown.visible("locked"));
        QVERIFY(!shown.visible("rows"));
    }

    void scanAndPasteShowTheirOutcome()
    {
        CodesRig rig(60s);
        Shown shown(rig.codes);
        QVERIFY(!shown.visible("message"));
        shown.click("scan");
        QTRY_COMPARE(shown.text("message"),
            u"Aucun QR code à l’écran. Affiche celui du site, puis recommence."_s);
        QVERIFY(shown.visible("message"));

        rig.pasteboard.preset(u"otpauth://totp/GitHub:nilo?secret=GEZDGNBVGY3TQOJQ"_s);
        shown.click("paste");
        QCOMPARE(shown.text("message"), u"« GitHub · nilo » ajouté."_s);
        QCOMPARE(shown.text("title"), u"CODES · 1"_s);
        QCOMPARE(shown.text("summary"), u"GitHub · nilo"_s);

        // The message lives in the model: a new section shows it still.
        Shown again(rig.codes);
        QCOMPARE(again.text("message"), u"« GitHub · nilo » ajouté."_s);
    }
};

TAVIO_TEST(CodesSectionTest)
#include "CodesSectionTest.moc"
