#include "Platform/ActiveWindowX11.h"
#include "Platform/WorkspaceDesktop.h"
#include "Platform/XcbDisplay.h"

#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray entry(const QByteArray& name, const QByteArray& extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + name + "\n" + extra
        + "[Desktop Action neuf]\nStartupWMClass=Ailleurs\n";
}

} // namespace

class DesktopAppsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void installedApplications_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("installed");
        QTest::newRow("an entry of the data home") << u"dev.zaro.Zaro-Stable"_s << true;
        QTest::newRow("an entry in a vendor folder, by its id") << u"vendeur-terminal"_s << true;
        QTest::newRow("a dash that is no folder") << u"vendeur-terminal-x"_s << false;
        QTest::newRow("no such entry") << u"dev.zaro.Zaro-Nightly"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("a path") << u"vendeur/terminal"_s << false;
        QTest::newRow("out of the folder") << u"../applications/dev.zaro.Zaro-Stable"_s << false;
        QTest::newRow("hidden") << u".dev.zaro.Zaro-Stable"_s << false;
    }
    void installedApplications()
    {
        QFETCH(QString, id);
        QFETCH(bool, installed);
        TempEnv env;
        QVERIFY(env.writeFile(
            env.data() + u"/applications/dev.zaro.Zaro-Stable.desktop"_s, entry("zaro")));
        QVERIFY(env.writeFile(
            env.data() + u"/applications/.dev.zaro.Zaro-Stable.desktop"_s, entry("zaro")));
        QVERIFY(
            env.writeFile(env.data() + u"/applications/vendeur/terminal.desktop"_s, entry("term")));
        XcbDisplay display;
        WorkspaceDesktop workspace(display);
        QCOMPARE(workspace.hasApplication(id), installed);
    }

    void applicationsForAType()
    {
        TempEnv env;
        // The system's MIME database, without the system's applications.
        const QString system = env.path(u"system"_s);
        QVERIFY(QDir().mkpath(system));
        QVERIFY(QFile::link(u"/usr/share/mime"_s, system + u"/mime"_s));
        env.setVariable("XDG_DATA_DIRS", system.toUtf8());
        const QString apps = env.data() + u"/applications/"_s;
        QVERIFY(env.writeFile(
            apps + u"typora.desktop"_s, entry("typora", "MimeType=text/markdown;\n")));
        QVERIFY(env.writeFile(apps + u"ghostwriter.desktop"_s,
            entry("ghostwriter", "MimeType=text/x-markdown;text/markdown;\n")));
        QVERIFY(env.writeFile(
            apps + u"gone.desktop"_s, entry("gone", "MimeType=text/markdown;\nHidden=true\n")));
        QVERIFY(
            env.writeFile(apps + u"kde/kate.desktop"_s, entry("kate", "MimeType=text/plain;\n")));
        QVERIFY(
            env.writeFile(apps + u"images.desktop"_s, entry("images", "MimeType=image/png;\n")));
        QVERIFY(env.writeFile(env.config() + u"/mimeapps.list"_s,
            "[Default Applications]\ntext/markdown=missing.desktop;ghostwriter.desktop\n"
            "[Removed Associations]\ntext/markdown=typora.desktop;\n"));
        XcbDisplay display;
        WorkspaceDesktop workspace(display);
        // The default first, the removed and hidden ones never, the plain text editor after.
        QCOMPARE(workspace.applicationsFor(u"text/markdown"_s),
            (QStringList { u"ghostwriter"_s, u"kde-kate"_s }));
        QCOMPARE(workspace.applicationsFor(u"image/png"_s), QStringList { u"images"_s });
        QVERIFY(workspace.applicationsFor(u"application/x-nothing"_s).isEmpty());
    }

    void windowToDesktopID_data()
    {
        QTest::addColumn<QString>("instance");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("gtk");
        QTest::addColumn<QString>("id"); // empty: nothing
        QTest::newRow("the GTK application id first")
            << u"zaro"_s << u"dev.zaro.Zaro-Stable"_s << u"org.tavio.Essai"_s
            << u"org.tavio.Essai"_s;
        QTest::newRow("an uninstalled GTK id falls back to the class")
            << u"zaro"_s << u"dev.zaro.Zaro-Stable"_s << u"org.absent.App"_s
            << u"dev.zaro.Zaro-Stable"_s;
        QTest::newRow("the class before the instance")
            << u"org.tavio.Essai"_s << u"dev.zaro.Zaro-Stable"_s << QString()
            << u"dev.zaro.Zaro-Stable"_s;
        QTest::newRow("the instance")
            << u"dev.zaro.Zaro-Stable"_s << u"Zaro"_s << QString() << u"dev.zaro.Zaro-Stable"_s;
        QTest::newRow("an entry naming the class, in a vendor folder")
            << u"term"_s << u"Vendeur"_s << QString() << u"vendeur-terminal"_s;
        QTest::newRow("an entry naming the instance")
            << u"ZaroTerm"_s << u"Autre"_s << QString() << u"dev.zaro.Zaro-Stable"_s;
        QTest::newRow("a class named only in another group")
            << u"x"_s << u"Ailleurs"_s << QString() << QString();
        QTest::newRow("an id that is a path")
            << u"x"_s << u"../applications/org.tavio.Essai"_s << QString() << QString();
        QTest::newRow("unknown") << u"inconnu"_s << u"Inconnu"_s << QString() << QString();
    }
    void windowToDesktopID()
    {
        QFETCH(QString, instance);
        QFETCH(QString, className);
        QFETCH(QString, gtk);
        QFETCH(QString, id);
        TempEnv env;
        QVERIFY(env.writeFile(env.data() + u"/applications/dev.zaro.Zaro-Stable.desktop"_s,
            entry("zaro", "StartupWMClass=ZaroTerm\n")));
        QVERIFY(
            env.writeFile(env.data() + u"/applications/org.tavio.Essai.desktop"_s, entry("essai")));
        QVERIFY(env.writeFile(env.data() + u"/applications/vendeur/terminal.desktop"_s,
            entry("term", "StartupWMClass=Vendeur\n")));
        QCOMPARE(WorkspaceDesktop::desktopID({ instance, className, gtk }).value_or(QString()), id);
    }

    void schemeHandler_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QByteArray>("mimeapps"); // the config home's mimeapps.list
        QTest::addColumn<QByteArray>("gnome"); // its gnome-mimeapps.list
        QTest::addColumn<QString>("expected"); // the entry's file name; empty: none

        const QByteArray none;
        QTest::newRow("an entry that declares it")
            << u"odrin"_s << none << none << u"odrin.desktop"_s;
        QTest::newRow("in capitals") << u"ODRIN"_s << none << none << u"odrin.desktop"_s;
        QTest::newRow("the default before the declared")
            << u"odrin"_s
            << QByteArray("[Default Applications]\nx-scheme-handler/odrin=odrin-beta.desktop\n")
            << none << u"odrin-beta.desktop"_s;
        QTest::newRow("a default not installed: the next one")
            << u"odrin"_s
            << QByteArray(
                   "[Default "
                   "Applications]\nx-scheme-handler/odrin=absent.desktop;odrin-beta.desktop;\n")
            << none << u"odrin-beta.desktop"_s;
        QTest::newRow("an added association of an entry that does not declare it")
            << u"garno"_s
            << QByteArray("[Added Associations]\nx-scheme-handler/garno=vendeur-web.desktop\n")
            << none << u"web.desktop"_s;
        QTest::newRow("a removed association: the next declared entry")
            << u"odrin"_s
            << QByteArray("[Removed Associations]\nx-scheme-handler/odrin=odrin.desktop\n") << none
            << u"odrin-beta.desktop"_s;
        QTest::newRow("the desktop's own list first")
            << u"odrin"_s
            << QByteArray("[Default Applications]\nx-scheme-handler/odrin=odrin.desktop\n")
            << QByteArray("[Default Applications]\nx-scheme-handler/odrin=odrin-beta.desktop\n")
            << u"odrin-beta.desktop"_s;
        QTest::newRow("a hidden entry") << u"quennel"_s << none << none << QString();
        QTest::newRow("nobody") << u"nyra"_s << none << none << QString();
        QTest::newRow("no scheme") << u"od/rin"_s << none << none << QString();
    }
    void schemeHandler()
    {
        QFETCH(QString, scheme);
        QFETCH(QByteArray, mimeapps);
        QFETCH(QByteArray, gnome);
        QFETCH(QString, expected);
        TempEnv env;
        env.setVariable("XDG_CURRENT_DESKTOP", "GNOME");
        const QString apps = env.data() + u"/applications/"_s;
        QVERIFY(env.writeFile(apps + u"odrin.desktop"_s,
            entry("odrin", "MimeType=text/plain;x-scheme-handler/odrin;\n")));
        QVERIFY(env.writeFile(apps + u"odrin-beta.desktop"_s,
            entry("odrin-beta", "MimeType=x-scheme-handler/odrin;\n")));
        QVERIFY(env.writeFile(apps + u"vendeur/web.desktop"_s, entry("web")));
        QVERIFY(env.writeFile(apps + u"cache.desktop"_s,
            entry("cache", "Hidden=true\nMimeType=x-scheme-handler/quennel;\n")));
        if (!mimeapps.isEmpty())
            QVERIFY(env.writeFile(env.config() + u"/mimeapps.list"_s, mimeapps));
        if (!gnome.isEmpty())
            QVERIFY(env.writeFile(env.config() + u"/gnome-mimeapps.list"_s, gnome));
        XcbDisplay display;
        WorkspaceDesktop workspace(display);
        const auto found = workspace.handler(scheme);
        QCOMPARE(found ? QFileInfo(*found).fileName() : QString(), expected);
    }
};

TAVIO_TEST(DesktopAppsTest)
#include "DesktopAppsTest.moc"
