/*
 * Follows script commands through the launcher, from files in a folder to rows, search results and
 * a real run whose output file is read back. A row's run() either starts the script, asks for its
 * arguments or asks for confirmation, and the pending script held by the forms carries the choice
 * from one step to the next. The helper made() writes two scripts, names their folder in the
 * defaults and resets the model into search; a test that needs more scripts writes them before
 * calling it. Scripts run as separate processes, so results are polled for rather than read at
 * once.
 */
#include "LauncherFixtures.h"
#include "LauncherRig.h"

#include "support/TestMain.h"

#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace LauncherFixtures;

namespace {

// Builds a script whose header comments carry the title and the icon; the body is the single
// command true, so running it would succeed and do nothing.
QByteArray scriptWithIcon(const QString& title, const QString& icon)
{
    return (u"#!/bin/sh\n# @raycast.schemaVersion 1\n# @raycast.title "_s + title
        + u"\n# @raycast.mode silent\n# @raycast.icon "_s + icon + u"\ntrue\n"_s)
        .toUtf8();
}

} // namespace

class LauncherScriptsTest : public QObject {
    Q_OBJECT

    QString folder(LauncherRig& rig) { return rig.rig.env.path(u"scripts"_s); }

    LauncherModel& made(LauncherRig& rig)
    {
        TempEnv& env = rig.rig.env;
        env.writeFile(folder(rig) + u"/plain.sh"_s, plainScript);
        env.writeFile(folder(rig) + u"/greet.sh"_s, greetScript);
        // The folder setting must be in place before the reset below, after which the tests expect
        // the scripts to be listed.
        rig.rig.defaults.set(u"scripts.folders"_s, QStringList { folder(rig) });
        // The data folder named here is never created, which keeps the machine's own applications
        // out of the results.
        env.setVariable("XDG_DATA_DIRS", env.path(u"none"_s).toUtf8());
        LauncherModel& model = rig.make();
        model.reset(LauncherModel::Mode::search);
        return model;
    }

    // Gives a pointer to the listed command, not a copy, so it is meant for immediate use;
    // launch() copies the command because it goes on to change the model. It is null when no title
    // matches.
    const ScriptCommand* script(LauncherModel& model, const QString& title)
    {
        for (const ScriptCommand& found : model.search().scripts())
            if (found.title == title)
                return &found;
        return nullptr;
    }

private Q_SLOTS:
    void rows()
    {
        LauncherRig rig;
        TempEnv& env = rig.rig.env;
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QDir().mkpath(folder(rig));
        QVERIFY(picture.save(folder(rig) + u"/logo.png"_s));
        // This picture lies outside the script folder, so it can be found only if an absolute icon
        // path is taken as it stands, whereas logo.png has to be resolved against the script's
        // folder.
        const QString elsewhere = env.path(u"pictures/abs.png"_s);
        QDir().mkpath(QFileInfo(elsewhere).path());
        QVERIFY(picture.save(elsewhere));
        env.writeFile(folder(rig) + u"/a.sh"_s, scriptWithIcon(u"A relatif"_s, u"logo.png"_s));
        env.writeFile(folder(rig) + u"/b.sh"_s, scriptWithIcon(u"B absolu"_s, elsewhere));
        // Three code points, one character.
        env.writeFile(folder(rig) + u"/c.sh"_s, scriptWithIcon(u"C emoji"_s, u"👩‍💻"_s));
        env.writeFile(folder(rig) + u"/d.sh"_s, scriptWithIcon(u"D mot"_s, u"rocket"_s));
        // No picture of this name is written, so the icon stays null, and the name must not be
        // taken for an emoji either.
        env.writeFile(folder(rig) + u"/e.sh"_s, scriptWithIcon(u"E absente"_s, u"nope.png"_s));
        LauncherModel& model = made(rig);

        struct Expected {
            QString title;
            bool icon;
            std::optional<QString> emoji;
        };
        // A row gets a picture or an emoji, not both. A plain word and a missing picture give
        // neither, which leaves the terminal symbol that the loop expects on all five rows.
        const QList<Expected> expected { { u"A relatif"_s, true, std::nullopt },
            { u"B absolu"_s, true, std::nullopt }, { u"C emoji"_s, false, u"👩‍💻"_s },
            { u"D mot"_s, false, std::nullopt }, { u"E absente"_s, false, std::nullopt } };
        for (const Expected& row : expected) {
            const ScriptCommand* found = script(model, row.title);
            QVERIFY2(found, qPrintable(row.title));
            const LauncherItem item = model.forms().scriptItem(*found);
            QCOMPARE(item.kind == LauncherItem::Kind::script, true);
            QCOMPARE(item.subtitle, u"Script"_s);
            QCOMPARE(item.symbol, std::optional(u"terminal"_s));
            QCOMPARE(!item.icon.isNull(), row.icon);
            QCOMPARE(item.emoji, row.emoji);
        }
        // The package name is added to the subtitle only when the script declares one; the scripts
        // above have none and read just Script.
        QCOMPARE(model.forms().scriptItem(*script(model, u"Noter la trace"_s)).subtitle,
            u"Script · Outils"_s);
    }

    void searchFindsScripts_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("by title") << u"saluer"_s << QStringList { u"Saluer"_s };
        QTest::newRow("by package") << u"outils"_s << QStringList { u"Noter la trace"_s };
        QTest::newRow("by file name") << u"greet"_s << QStringList { u"Saluer"_s };
        // In scan order: without a package first.
        QTest::newRow("the word script")
            << u"script"_s << QStringList { u"Saluer"_s, u"Noter la trace"_s };
    }
    void searchFindsScripts()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        QFETCH(QString, query);
        model.setQuery(query);
        QStringList titles;
        // Other kinds of rows can match the same word, so only the script rows are gathered, in
        // the order in which the launcher lists them.
        for (const LauncherItem& item : model.search().items())
            if (item.kind == LauncherItem::Kind::script)
                titles.append(item.title);
        QTEST(titles, "titles");
    }

    void launch_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("flash");
        QTest::addColumn<QString>("output");
        // An empty flash means that the launch is accepted and the output is compared; a flash
        // text means that it is refused and the output column goes unused.
        QTest::newRow("no argument, no confirmation")
            << u"Noter la trace"_s << false << QString() << QString() << u"ran 0\n"_s;
        QTest::newRow("no argument, confirmation on")
            << u"Noter la trace"_s << true << QString() << QString() << u"ran 0\n"_s;
        // The typed text is cut at the bar and the spaces around it are dropped, and the choice
        // Fort reaches the script as fort, hence Léa/fort in the output file.
        QTest::newRow("arguments accepted")
            << u"Saluer"_s << false << u"Léa | Fort"_s << QString() << u"Léa/fort\n"_s;
        QTest::newRow("arguments accepted, confirmation on")
            << u"Saluer"_s << true << u"Léa|Doux"_s << QString() << u"Léa/doux\n"_s;
        QTest::newRow("a missing argument")
            << u"Saluer"_s << false << QString() << u"Il manque « nom »."_s << QString();
        QTest::newRow("not one of the choices")
            << u"Saluer"_s << false << u"Léa|Tiède"_s << u"« ton » : choisis parmi Doux, Fort."_s
            << QString();
    }
    void launch()
    {
        QFETCH(QString, title);
        QFETCH(bool, confirm);
        QFETCH(QString, typed);
        QFETCH(QString, flash);
        QFETCH(QString, output);
        LauncherRig rig;
        LauncherModel& model = made(rig);
        const ScriptCommand chosen = *script(model, title);
        // The confirmation choice is stored in the rig's defaults and must be there before the row
        // runs.
        ScriptRunner::setAsks(chosen, confirm, rig.rig.defaults);
        const bool asks = !chosen.arguments.isEmpty();

        // Running the row of a script with arguments starts nothing yet: it moves to the argument
        // mode and keeps the script pending until fillScript() reads the query as its arguments.
        model.forms().scriptItem(chosen).run();
        if (asks) {
            QVERIFY(model.mode() == LauncherModel::Mode::argument);
            QCOMPARE(model.forms().pendingScript(), std::optional(chosen));
            model.setQuery(typed);
            model.forms().fillScript(*model.forms().pendingScript());
        }
        // After a refusal the mode, the typed text and the pending script all stay and the
        // launcher remains open, so the entry can be corrected and sent again.
        if (!flash.isEmpty()) {
            QCOMPARE(model.flash(), std::optional(flash));
            QVERIFY(model.mode() == LauncherModel::Mode::argument);
            QCOMPARE(model.query(), typed);
            QVERIFY(model.forms().pendingScript());
            QCOMPARE(rig.closed, 0);
            return;
        }
        if (confirm) {
            QVERIFY(model.mode() == LauncherModel::Mode::confirmScript);
            QCOMPARE(rig.closed, 0);
            // Starting a script is asynchronous, so the event loop runs for a moment before the
            // check that nothing started ahead of confirmScript().
            QTest::qWait(100);
            QVERIFY(rig.scripts->running().isEmpty());
            model.forms().confirmScript();
        }
        // Whether or not a confirmation came between, the launcher closes exactly once and the
        // pending script is gone by then.
        QCOMPARE(rig.closed, 1);
        QCOMPARE(model.forms().pendingScript(), std::nullopt);
        const QString out = folder(rig) + (asks ? u"/greet.out"_s : u"/plain.out"_s);
        // The script writes its file from its own process, so the comparison is retried until the
        // text is there.
        QTRY_COMPARE(QString::fromUtf8(rig.rig.env.readFile(out)), output);
        // Nothing pending: nothing more starts.
        model.forms().confirmScript();
        model.forms().launchScript({}, true);
        QTRY_VERIFY(rig.scripts->running().isEmpty());
        QCOMPARE(QString::fromUtf8(rig.rig.env.readFile(out)), output);
        QCOMPARE(rig.closed, 1);
    }

    void leavingTheFormStartsNothing()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        // With confirmation off, the missing arguments are the only thing that holds this script
        // back.
        ScriptRunner::setAsks(*script(model, u"Saluer"_s), false, rig.rig.defaults);
        model.forms().scriptItem(*script(model, u"Saluer"_s)).run();
        model.forms().backToSearch();
        QCOMPARE(model.forms().pendingScript(), std::nullopt);
        // Going back to search has dropped the pending script, so this late confirmation finds
        // nothing to start and greet.out must not appear.
        model.forms().confirmScript();
        QTest::qWait(100);
        QVERIFY(!QFile::exists(folder(rig) + u"/greet.out"_s));
    }
};

// As the Q_OBJECT class is defined in this source file, its moc output has to be included here as
// well.
TAVIO_TEST(LauncherScriptsTest)
#include "LauncherScriptsTest.moc"
