#include "Platform/WorkspaceDesktop.h"
#include "Platform/XcbDisplay.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

using namespace Qt::StringLiterals;

// A file manager on its own connection, as another program would be.
class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
    QString startup;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        shown += uris;
        startup = startupId;
    }
};

class FileManagerRevealTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void revealsThroughTheFileManager()
    {
        TempEnv env;
        const QString file = env.path(u"Rapports/été 2025.pdf"_s);
        env.writeFile(file, "pdf");
        XcbDisplay display;
        WorkspaceDesktop workspace(display);
        QVERIFY(QDBusConnection::sessionBus().isConnected());

        // Nobody owns the name (and nothing here can be started for it): the caller falls back.
        QVERIFY(!workspace.reveal(QUrl::fromLocalFile(file)));

        FileManager manager;
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"fm"_s);
        QVERIFY(bus.registerObject(
            u"/org/freedesktop/FileManager1"_s, &manager, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(u"org.freedesktop.FileManager1"_s));
        QVERIFY(workspace.reveal(QUrl::fromLocalFile(file)));
        QTRY_COMPARE(
            manager.shown, QStringList { QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) });
        QCOMPARE(manager.startup, QString());
        // Only local files.
        QVERIFY(!workspace.reveal(QUrl(u"https://vun.fr/"_s)));

        bus.unregisterService(u"org.freedesktop.FileManager1"_s);
        QDBusConnection::disconnectFromBus(u"fm"_s);
    }
};

TAVIO_TEST(FileManagerRevealTest)
#include "FileManagerRevealTest.moc"
