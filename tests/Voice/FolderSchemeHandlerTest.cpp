#include "Platform/FolderSchemeHandler.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

class FolderSchemeHandlerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serves_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("page") << u"/tavio.html"_s << QByteArray("text/html; charset=utf-8")
                              << QByteArray("<p>page</p>");
        QTest::newRow("module in a folder")
            << u"/lib/tavio.js"_s << QByteArray("text/javascript; charset=utf-8")
            << QByteArray("export {};");
        QTest::newRow("runtime") << u"/engine.wasm"_s << QByteArray("application/wasm")
                                 << QByteArray("\0asm", 4);
        QTest::newRow("model") << u"/model.json"_s << QByteArray("application/json")
                               << QByteArray("{}");
        QTest::newRow("extensions compare exactly")
            << u"/model.JSON"_s << QByteArray("application/octet-stream") << QByteArray("{}");
        QTest::newRow("a link inside the folder")
            << u"/inner-link.html"_s << QByteArray("text/html; charset=utf-8")
            << QByteArray("<p>page</p>");
        QTest::newRow("dot-dot back in")
            << u"/lib/../tavio.html"_s << QByteArray("text/html; charset=utf-8")
            << QByteArray("<p>page</p>");
        QTest::newRow("dot-dot out") << u"/../secret.txt"_s << QByteArray() << QByteArray();
        QTest::newRow("link out") << u"/outer-link.txt"_s << QByteArray() << QByteArray();
        QTest::newRow("missing") << u"/absent.js"_s << QByteArray() << QByteArray();
        QTest::newRow("the folder itself") << u"/"_s << QByteArray() << QByteArray();
        QTest::newRow("an absolute path in it")
            << u"//etc/passwd"_s << QByteArray() << QByteArray();
    }
    void serves()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, contents);
        TempEnv env;
        const QString folder = env.root() + u"/Sarmenta"_s;
        QVERIFY(QDir().mkpath(folder + u"/lib"_s));
        env.writeFile(folder + u"/tavio.html"_s, "<p>page</p>");
        env.writeFile(folder + u"/lib/tavio.js"_s, "export {};");
        env.writeFile(folder + u"/engine.wasm"_s, QByteArray("\0asm", 4));
        env.writeFile(folder + u"/model.json"_s, "{}");
        env.writeFile(folder + u"/model.JSON"_s, "{}");
        env.writeFile(env.root() + u"/secret.txt"_s, "secret");
        QVERIFY(QFile::link(env.root() + u"/secret.txt"_s, folder + u"/outer-link.txt"_s));
        QVERIFY(QFile::link(folder + u"/tavio.html"_s, folder + u"/inner-link.html"_s));
        // Reached through a link to the folder, as an installed copy may be.
        QVERIFY(QFile::link(folder, env.root() + u"/linked"_s));
        const FolderSchemeHandler handler(env.root() + u"/linked"_s);
        const auto file = handler.fileFor(path);
        QCOMPARE(bool(file), !type.isEmpty());
        if (file) {
            QCOMPARE(file->type, type);
            QCOMPARE(file->contents, contents);
        }
    }

    void servesQtsChannelScript()
    {
        TempEnv env;
        const FolderSchemeHandler handler(env.root());
        const auto file = handler.fileFor(u"/qwebchannel.js"_s);
        QVERIFY(file);
        QVERIFY(file->contents.contains("QWebChannel"));
        QVERIFY(!FolderSchemeHandler(env.root() + u"/absent"_s).fileFor(u"/qwebchannel.js"_s));
    }
};

TAVIO_TEST(FolderSchemeHandlerTest)
#include "FolderSchemeHandlerTest.moc"
