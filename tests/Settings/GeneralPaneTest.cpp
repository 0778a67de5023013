/*
 * Checks the general settings pane: start at login, updates, shortcuts and the button that replays
 * the first steps. A SettingsRig supplies the model, the defaults and the program path, and each
 * widget test builds the rig, then the model, then the pane. State that the pane must find at
 * start is put in place before the model is made. Results are read from widgets found by object
 * name and, for the login switch, also from the login item and the stored defaults.
 */
#include "SettingsRig.h"

#include "Platform/LoginItem.h"
#include "Tavio/Settings/GeneralPane.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Settings/ShortcutRecorder.h"
#include "Tavio/Support/OnboardingOpener.h"
#include "VunKit/Views/AppBundle.h"
#include "support/TestMain.h"
#include "support/WidgetLookup.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the first-run window and counts the requests to show it, so a test can tell one
// click from two without opening anything.
class CountingOpener final : public OnboardingOpener {
public:
    int shown = 0;
    void show() override { ++shown; }
};

// A missing row, a hidden help label and an empty help text all give an empty string. A test
// expecting help text thus also proves that the label shows; one expecting none does not tell
// these cases apart.
QString help(QWidget* pane, const QString& row)
{
    Row* found = child<Row>(pane, row);
    return found && found->helpLabel()->isVisibleTo(found) ? found->helpLabel()->text() : QString();
}

// How many pixels differ from the corner's: a blank picture has none.
int drawn(const QImage& image)
{
    // Every second pixel is read in both directions, a quarter of the picture: 460 by 600 gives
    // 230 × 300 = 69000 samples. The picture must have at least one pixel for the corner to exist.
    const QRgb corner = image.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            count += image.pixel(x, y) != corner;
    return count;
}

} // namespace

class GeneralPaneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loginHelp_data()
    {
        // The status travels as an int and is cast back in loginHelp(), so the table needs no meta
        // type for the enum.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("help");
        QTest::newRow("enabled") << int(SettingsModel::LoginStatus::enabled)
                                 << u"Tavio démarre tout seul quand tu ouvres ta session."_s;
        QTest::newRow("approval") << int(SettingsModel::LoginStatus::requiresApproval)
                                  << u"À autoriser dans les paramètres du système."_s;
        QTest::newRow("not found") << int(SettingsModel::LoginStatus::notFound)
                                   << u"Indisponible dans cette version de développement."_s;
        QTest::newRow("not registered") << int(SettingsModel::LoginStatus::notRegistered)
                                        << u"Tavio ne démarre pas tout seul."_s;
    }
    void loginHelp()
    {
        QFETCH(int, status);
        QFETCH(QString, help);
        // Called without a pane: the text depends on the status alone, which lets this table cover
        // statuses that the row test below does not produce.
        QCOMPARE(GeneralPane::loginHelp(SettingsModel::LoginStatus(status)), help);
    }

    // The row as each status the desktop gives reads it, then the switch at work.
    void loginRow_data()
    {
        // The first two columns are the situation to set up; the last three are what the row must
        // then show.
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("help");
        // Outside an installation the switch is both off and disabled, and the help says why. The
        // other two rows keep it enabled and differ only in the registration.
        QTest::newRow("build folder")
            << false << false << false << false << GeneralPane::unavailable;
        QTest::newRow("not registered")
            << true << false << false << true << u"Tavio ne démarre pas tout seul."_s;
        QTest::newRow("enabled") << true << true << true << true
                                 << u"Tavio démarre tout seul quand tu ouvres ta session."_s;
    }
    void loginRow()
    {
        QFETCH(bool, installed);
        QFETCH(bool, registered);
        QFETCH(bool, on);
        QFETCH(bool, enabled);
        QFETCH(QString, help);
        SettingsRig rig;
        // Has to be set before rig.model(), so that the model and the pane start from this
        // situation.
        rig.installed = installed;
        QString error;
        // Registered through LoginItem itself rather than through the switch, which shows that the
        // pane reads an existing registration when it is built.
        if (registered)
            QVERIFY(LoginItem::enable(rig.program(), &error));
        auto model = rig.model(SettingsSection::general);
        GeneralPane pane(*model, rig.base.defaults, nullptr);
        QCheckBox* toggle = child<QCheckBox>(&pane, u"login"_s);
        QCOMPARE(toggle->isChecked(), on);
        QCOMPARE(toggle->isEnabled(), enabled);
        // The leading :: is needed because the fetched variable help hides the function of the
        // same name.
        QCOMPARE(::help(&pane, u"loginRow"_s), help);
    }

    void loginSwitch()
    {
        // Two clicks, on and then off. After each, the registration, the stored choice, the switch
        // and its help must agree.
        SettingsRig rig;
        auto model = rig.model(SettingsSection::general);
        GeneralPane pane(*model, rig.base.defaults, nullptr);
        pane.show();
        QCheckBox* toggle = child<QCheckBox>(&pane, u"login"_s);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(LoginItem::isEnabled(rig.program()));
        // The stored value is the opposite of the switch: on stores false, off stores true.
        // Comparing with a filled optional also proves that something was stored, since an absent
        // value would not be equal.
        QCOMPARE(rig.base.defaults.boolean(u"login.optOut"_s), std::optional(false));
        QVERIFY(toggle->isChecked());
        QCOMPARE(
            help(&pane, u"loginRow"_s), u"Tavio démarre tout seul quand tu ouvres ta session."_s);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!LoginItem::isEnabled(rig.program()));
        QCOMPARE(rig.base.defaults.boolean(u"login.optOut"_s), std::optional(true));
        QVERIFY(!toggle->isChecked());
        QCOMPARE(help(&pane, u"loginRow"_s), u"Tavio ne démarre pas tout seul."_s);
    }

    // No update service here: the switch and the check stay off; out of the install folder the
    // version is still the build's, as in the tray and the changelog.
    void updatesDisabled()
    {
        SettingsRig rig;
        auto model = rig.model(SettingsSection::general);
        GeneralPane pane(*model, rig.base.defaults, nullptr);
        QCheckBox* automatic = child<QCheckBox>(&pane, u"autoUpdate"_s);
        QVERIFY(!automatic->isEnabled());
        QVERIFY(!automatic->isChecked());
        QCOMPARE(help(&pane, u"updatesRow"_s), GeneralPane::unavailable);
        // The button is disabled along with the switch, so a check cannot be started by hand
        // either.
        QVERIFY(!child<QPushButton>(&pane, u"checkNow"_s)->isEnabled());
        QVERIFY(!AppBundle::isInstalled());
        QCOMPARE(child<QLabel>(&pane, u"version"_s)->text(), AppBundle::projectVersion());
        // Keeps the comparison above meaningful: two empty strings would be equal too.
        QVERIFY(!AppBundle::projectVersion().isEmpty());
        QCOMPARE(help(&pane, u"versionRow"_s), QString());
    }

    void shortcuts()
    {
        SettingsRig rig;
        auto model = rig.model(SettingsSection::general);
        GeneralPane pane(*model, rig.base.defaults, nullptr);
        QWidget* section = child<QWidget>(&pane, u"shortcuts"_s);
        QCOMPARE(section->findChild<QLabel*>(u"sectionHeader"_s)->text(), u"Raccourcis"_s);
        // The rows are compared by position with the titles and with allShortcutSlots(), so a
        // change of order in either place fails here even if every row is still present.
        const QList<Row*> rows = section->findChildren<Row*>();
        QCOMPARE(rows.size(), 3);
        const QStringList titles = { u"Ouvrir le lanceur"_s, u"Parler à Tavio (maintenir)"_s,
            u"Historique du presse-papiers"_s };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i]->titleLabel()->text(), titles[i]);
            QCOMPARE(rows[i]->helpLabel()->text(),
                u"Clique, puis tape la combinaison (avec Ctrl, Alt ou Super). Échap annule."_s);
            auto* recorder = qobject_cast<ShortcutRecorder*>(rows[i]->control());
            // The cast gives null if the control is of another class, so this has to hold before
            // slot() is called on it.
            QVERIFY(recorder);
            QVERIFY(recorder->slot() == allShortcutSlots().at(i));
        }
    }

    void firstRunAgain()
    {
        // Covers the button with an opener and without one, and checks in between that the pane
        // really paints.
        SettingsRig rig;
        auto model = rig.model(SettingsSection::general);
        CountingOpener opener;
        GeneralPane pane(*model, rig.base.defaults, &opener);
        pane.resize(460, 600);
        pane.show();
        QCOMPARE(help(&pane, u"firstRunRow"_s),
            u"Refait les premières étapes : compte Orbeline, titres de fenêtres."_s);
        QTest::mouseClick(child<QPushButton>(&pane, u"onboarding"_s), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&pane, u"onboarding"_s), Qt::LeftButton);
        // Two clicks, two calls: the button stays usable after its first use.
        QCOMPARE(opener.shown, 2);

        const QString shots = rig.base.env.path(u"grabs"_s);
        QVERIFY(QDir().mkpath(shots));
        const QImage image = pane.grab().toImage();
        // 500 of about 69000 samples is under one percent, a low bar that still rules out a blank
        // picture without tying the test to fonts or colours.
        QVERIFY(drawn(image) > 500);
        QVERIFY(image.save(shots + u"/general.png"_s));

        // Without the first-run window the button only beeps.
        GeneralPane alone(*model, rig.base.defaults, nullptr);
        QTest::mouseClick(child<QPushButton>(&alone, u"onboarding"_s), Qt::LeftButton);
        // The pane accepts a null opener, and the count of the first opener stays at 2.
        QCOMPARE(opener.shown, 2);
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the .moc include below is required;
// without it the slots of the test have no meta-object code.
TAVIO_TEST(GeneralPaneTest)
#include "GeneralPaneTest.moc"
