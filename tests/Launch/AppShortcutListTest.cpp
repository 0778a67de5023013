#include "Launch/AppShortcutList.h"

#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class AppShortcutListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void query_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("isShortcuts");
        QTest::addColumn<QString>("app"); // empty: none
        QTest::addColumn<QString>("name");
        QTest::newRow("alone, any case") << u"RACCOURCIS"_s << true << u"tavio"_s << u"tavio"_s;
        QTest::newRow("singular") << u"raccourci"_s << true << u"tavio"_s << u"tavio"_s;
        QTest::newRow("prefix of the notes app")
            << u"raccourci od"_s << true << u"odrin"_s << u"od"_s;
        QTest::newRow("one letter") << u"raccourci e"_s << true << u"elvane"_s << u"e"_s;
        QTest::newRow("extra spaces")
            << u"  raccourcis   garno  "_s << true << u"garno"_s << u"garno"_s;
        QTest::newRow("tab and accent") << u"Raccourcis\tNyrä"_s << true << u"nyra"_s << u"nyra"_s;
        QTest::newRow("not a family app")
            << u"raccourcis safari"_s << true << QString() << u"safari"_s;
        QTest::newRow("two words") << u"raccourcis mon app"_s << true << QString() << u"mon app"_s;
        QTest::newRow("longer first word") << u"raccourcisx"_s << false << QString() << QString();
        QTest::newRow("another word") << u"aide raccourcis"_s << false << QString() << QString();
        QTest::newRow("empty") << u"   "_s << false << QString() << QString();
    }

    void query()
    {
        QFETCH(QString, query);
        QFETCH(bool, isShortcuts);
        QFETCH(QString, app);
        QFETCH(QString, name);
        const std::optional<ShortcutsQuery> parsed = shortcutsQuery(query);
        QCOMPARE(parsed.has_value(), isShortcuts);
        if (!parsed)
            return;
        QCOMPARE(parsed->app ? toString(*parsed->app) : QString(), app);
        QCOMPARE(parsed->name, name);
    }

    void tavioSheet()
    {
        Shortcut launcher = Shortcut::launcher();
        launcher.modifiers = Shortcut::control;
        const AppShortcutList sheet
            = AppShortcutList::tavio(launcher, Shortcut::voice(), Shortcut::clipboard());
        QCOMPARE(sheet.app, u"tavio"_s);
        QCOMPARE(sheet.shortcuts.size(), 11);
        QCOMPARE(sheet.shortcuts[0].keys, u"Ctrl+Espace"_s); // as recorded
        QCOMPARE(sheet.shortcuts[1].keys, u"Alt+Maj+Espace"_s);
        QCOMPARE(sheet.shortcuts[2].title, u"Historique du presse-papiers"_s);
        QCOMPARE(sheet.shortcuts[2].group, std::optional<QString>(u"Partout"_s));
        QCOMPARE(sheet.shortcuts[10].keys, u"esc"_s);
        QCOMPARE(sheet.shortcuts[10].group, std::optional<QString>(u"Dans le lanceur"_s));
        // Encoding and decoding give the sheet back.
        QCOMPARE(AppShortcutList::fromJson(JsonWriter::write(sheet.toJson())), sheet);
    }

    void files_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rows"); // -1: unreadable
        QTest::newRow("no group") << QByteArray(
            "{\"app\":\"odrin\",\"shortcuts\":["
            "{\"keys\":\"Ctrl+N\",\"title\":\"Nouvelle note\",\"extra\":1},"
            "{\"keys\":\"Ctrl+F\",\"title\":\"Chercher\",\"group\":"
            "\"G\u00e9n\u00e9ral\"}]}")
                                  << 2;
        QTest::newRow("no title") << QByteArray(
            "{\"app\":\"odrin\",\"shortcuts\":[{\"keys\":\"a\"}]}")
                                  << -1;
        QTest::newRow("group not a text") << QByteArray(
            "{\"app\":\"o\",\"shortcuts\":[{\"keys\":\"a\",\"title\":"
            "\"b\",\"group\":1}]}") << -1;
        QTest::newRow("no app") << QByteArray("{\"shortcuts\":[]}") << -1;
        QTest::newRow("not JSON") << QByteArray("{") << -1;
    }

    void files()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rows);
        TempEnv env;
        // The first data folder that has the app's sheet wins.
        const QString system = env.path(u"system-data"_s);
        env.setVariable("XDG_DATA_DIRS", system.toUtf8());
        QVERIFY(env.writeFile(system + u"/fr.vun.odrin/shortcuts.json"_s, "{}"));
        QCOMPARE(AppShortcutList::sheetPath(VunApp::odrin),
            std::optional<QString>(system + u"/fr.vun.odrin/shortcuts.json"_s));
        QVERIFY(env.writeFile(env.data() + u"/fr.vun.odrin/shortcuts.json"_s, bytes));
        const std::optional<QString> path = AppShortcutList::sheetPath(VunApp::odrin);
        QCOMPARE(path, std::optional<QString>(env.data() + u"/fr.vun.odrin/shortcuts.json"_s));
        QVERIFY(!AppShortcutList::sheetPath(VunApp::garno));

        const std::optional<AppShortcutList> sheet = AppShortcutList::load(*path);
        QCOMPARE(sheet.has_value(), rows >= 0);
        if (!sheet)
            return;
        QCOMPARE(sheet->shortcuts.size(), rows);
        QCOMPARE(sheet->shortcuts[0].group, std::nullopt);
        QCOMPARE(sheet->shortcuts[1].group, std::optional<QString>(u"Général"_s));
    }
};

TAVIO_TEST(AppShortcutListTest)
#include "AppShortcutListTest.moc"
