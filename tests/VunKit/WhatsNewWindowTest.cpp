#include "VunKit/Views/WhatsNewWindow.h"
#include "VunKit/Views/AppBundle.h"
#include "VunKit/Views/VunKitApp.h"
#include "VunKit/Views/WhatsNewView.h"

#include "Base/Defaults.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList texts(const QWidget& root, const QString& name)
{
    QStringList out;
    for (const QLabel* label : root.findChildren<QLabel*>(name))
        out.append(label->text());
    return out;
}

const QList<ChangelogEntry> sample {
    { u"1.5.0"_s, u"Barre de notes"_s,
        { u"Nouvelle **barre** <b>brute</b>"_s, u"Deuxième point"_s } },
    { u"1.4.0"_s, std::nullopt, {} },
};

} // namespace

class WhatsNewWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void viewShowsEntries()
    {
        int closes = 0;
        WhatsNewView view(u"Tavio"_s, sample, [&] { ++closes; });
        QCOMPARE(view.size(), QSize(520, 460));
        QCOMPARE(texts(view, u"heading"_s), QStringList { u"Quoi de neuf dans Tavio"_s });
        QCOMPARE(texts(view, u"entryHeader"_s),
            (QStringList { u"Version 1.5.0 — Barre de notes"_s, u"Version 1.4.0"_s }));
        QCOMPARE(texts(view, u"bullet"_s),
            (QStringList {
                u"Nouvelle <b>barre</b> &lt;b&gt;brute&lt;/b&gt;"_s, u"Deuxième point"_s }));
        QCOMPARE(texts(view, u"bulletSign"_s), (QStringList { u"•"_s, u"•"_s }));
        QVERIFY(texts(view, u"empty"_s).isEmpty());
        QVERIFY(!view.grab().isNull());
        auto* close = view.findChild<QPushButton*>(u"close"_s);
        QCOMPARE(close->text(), u"Fermer"_s);
        QVERIFY(close->isDefault());
        close->click();
        QCOMPARE(closes, 1);

        WhatsNewView empty(u"Tavio"_s, {}, {});
        QCOMPARE(texts(empty, u"empty"_s),
            QStringList { u"Rien de nouveau à te montrer pour l’instant."_s });
    }

    void bundledChangelogIsTheProjects()
    {
        const QList<ChangelogEntry> entries = WhatsNew::parse(WhatsNewWindow::bundledChangelog());
        QVERIFY(!entries.isEmpty());
        // The newest entry is the version the project builds.
        QCOMPARE(entries.first().version, AppBundle::projectVersion());
        QVERIFY(!entries.first().bullets.isEmpty());
    }

    void oneWindowAtATime()
    {
        QPointer<QWidget> first = WhatsNewWindow::show(u"Tavio"_s, sample);
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->windowTitle(), u"Quoi de neuf"_s);
        QCOMPARE(first->size(), QSize(520, 460));
        QPointer<QWidget> second = WhatsNewWindow::show(u"Tavio"_s);
        QVERIFY(!first);
        QCOMPARE(WhatsNewWindow::current(), second.data());
        // Without entries: the whole changelog the program carries.
        const QStringList headers = texts(*second, u"entryHeader"_s);
        QCOMPARE(headers.size(), WhatsNew::parse(WhatsNewWindow::bundledChangelog()).size());
        QVERIFY(headers.first().startsWith(u"Version "_s + AppBundle::projectVersion()));
        int windows = 0;
        for (const QWidget* widget : QApplication::topLevelWidgets())
            windows += widget->objectName() == u"whatsNewWindow" && widget->isVisible();
        QCOMPARE(windows, 1);

        // An empty list given by the caller stays empty.
        QPointer<QWidget> empty = WhatsNewWindow::show(u"Tavio"_s, QList<ChangelogEntry>());
        QCOMPARE(texts(*empty, u"empty"_s).size(), 1);
        // Return presses "Fermer".
        QTest::keyClick(empty->findChild<QPushButton*>(u"close"_s), Qt::Key_Return);
        QTRY_VERIFY(!empty->isVisible());
        delete empty.data();
    }

    void launchCheckFromBuildFolder()
    {
        // A program run from its build folder has no version: nothing is recorded.
        TempEnv env;
        Defaults defaults(Defaults::defaultPath());
        QVERIFY(!AppBundle::isInstalled());
        QVERIFY(!AppBundle::version());
        WhatsNewWindow::showIfUpdated(u"Tavio"_s, defaults);
        QVERIFY(!defaults.contains(WhatsNew::lastSeenKey));
        QVERIFY(!WhatsNewWindow::current() || !WhatsNewWindow::current()->isVisible());
        QVERIFY(!VunKitApp::autoInstallNote(defaults));
        QVERIFY(AppBundle::isInstallFolder(QStringLiteral(VUN_TEST_INSTALL_BINDIR))
            == QFileInfo::exists(QStringLiteral(VUN_TEST_INSTALL_BINDIR)));
    }

    void sheetsHoldTheInstaller()
    {
        QVERIFY(VunKitApp::noSheetOpen());
        QWidget window;
        window.show();
        QVERIFY(VunKitApp::noSheetOpen());
        QDialog sheet(&window);
        sheet.setWindowModality(Qt::WindowModal);
        sheet.show();
        QVERIFY(!VunKitApp::noSheetOpen());
        sheet.hide();
        QDialog modal;
        modal.setModal(true);
        modal.show();
        QVERIFY(!VunKitApp::noSheetOpen());
        modal.hide();
        QVERIFY(VunKitApp::noSheetOpen());

        // The installer the owner makes waits on the sheets until the application guards it.
        TempEnv env;
        Defaults defaults(Defaults::defaultPath());
        const std::unique_ptr<AutoInstaller> installer
            = VunKitApp::makeAutoInstaller(defaults, [] { return std::optional<double>(); });
        QCOMPARE(installer->canRestartNow()(), true);
        modal.show();
        QCOMPARE(installer->canRestartNow()(), false);
        modal.hide();
    }
};

TAVIO_TEST(WhatsNewWindowTest)
#include "WhatsNewWindowTest.moc"
