/*
 * Checks how the launcher model changes state: what a reset reloads and clears, which replaced
 * captures leave the disk, how the modes follow one another and which mood the face shows. The
 * tests get their model from LauncherRig, whose constructor makes a private runtime folder called
 * run in a temporary home before make() builds the model on it. Signal spies are attached once the
 * model is in its starting state, so they count only the steps under test.
 */
#include "LauncherFixtures.h"
#include "LauncherRig.h"

#include "Base/TavioHome.h"
#include "support/TestMain.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace LauncherFixtures;

class LauncherModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resetReloadsTheSources_data()
    {
        QTest::addColumn<QByteArray>("exportDay");
        QTest::addColumn<int>("tasks");
        // The task counts only when the export carries the rig's own day: 2025-06-02 gives one
        // task, while 2025-06-01 gives none, just as a missing file does.
        QTest::newRow("today's export") << QByteArray("2025-06-02") << 1;
        QTest::newRow("yesterday's export") << QByteArray("2025-06-01") << 0;
        QTest::newRow("no export") << QByteArray() << 0;
    }
    void resetReloadsTheSources()
    {
        QFETCH(QByteArray, exportDay);
        LauncherRig rig;
        LauncherModel& model = rig.make();
        // The sources are written after make(), so the link and the task found further down can
        // only come from the reset.
        QVERIFY(model.search().links().isEmpty());
        TempEnv& env = rig.rig.env;
        env.writeFile(env.data() + u"/Tavio/links.json"_s, oneLink);
        // An empty day writes no file at all, which keeps the missing export apart from an export
        // of another day.
        if (!exportDay.isEmpty())
            env.writeFile(env.documents() + u"/Odrin/.tasks-today.json"_s, tasksOf(exportDay));
        // Flash, query and front site are filled first; otherwise the comparisons after the reset
        // would pass without anything having been cleared.
        model.setFlash(u"Lien enregistré."_s);
        model.setQuery(u"wi"_s);
        model.frontSite = u"vun.fr"_s;

        model.reset(LauncherModel::Mode::search);
        QCOMPARE(model.search().links().size(), 1);
        QCOMPARE(model.search().links().first().name, u"Wiki"_s);
        QTEST(int(model.search().tasks().size()), "tasks");
        QCOMPARE(model.flash(), std::nullopt);
        QCOMPARE(model.query(), QString());
        QCOMPARE(model.frontSite, std::nullopt);
        QCOMPARE(model.search().selection(), 0);
    }

    void replacedCapturesGoOnlyFromTheCaptureFolder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("linkTo"); // the file is a link to this when not empty
        QTest::addColumn<bool>("deleted");
        QTest::newRow("a capture of ours") << u"run/tavio-1.jpg"_s << QString() << true;
        QTest::newRow("not named by us") << u"run/capture.jpg"_s << QString() << false;
        // The name run-autre begins with run, so a prefix test that ignored the folder separator
        // would take this file for a capture and delete it.
        QTest::newRow("a sibling sharing the prefix")
            << u"run-autre/tavio-1.jpg"_s << QString() << false;
        QTest::newRow("a capture kept on the Desktop")
            << u"home/Desktop/tavio-1.png"_s << QString() << false;
        // The address lies in the run folder and the name fits, but the link resolves to
        // home/photo.jpg, so neither the link nor its target may go.
        QTest::newRow("a link leading out") << u"run/tavio-2.jpg"_s << u"home/photo.jpg"_s << false;
        // As text this path starts with run/, yet it lands in home once the two dots are resolved.
        QTest::newRow("a path climbing out") << u"run/../home/tavio-3.jpg"_s << QString() << false;
    }
    void replacedCapturesGoOnlyFromTheCaptureFolder()
    {
        QFETCH(QString, file);
        QFETCH(QString, linkTo);
        LauncherRig rig;
        TempEnv& env = rig.rig.env;
        const QString path = env.path(file);
        if (linkTo.isEmpty()) {
            QVERIFY(env.writeFile(path, "jpeg"));
        } else {
            QVERIFY(env.writeFile(env.path(linkTo), "jpeg"));
            QVERIFY(QFile::link(env.path(linkTo), path));
        }
        LauncherModel& model = rig.make();
        QSignalSpy changed(&model.chat(), &LauncherChat::attachmentChanged);
        model.chat().setAttachment(QUrl::fromLocalFile(path));
        model.chat().setAttachment(QUrl::fromLocalFile(path)); // the same address deletes nothing
        QVERIFY(QFileInfo::exists(path));
        // Setting the same address twice announces one change only, and the file must survive the
        // second call.
        QCOMPARE(changed.size(), 1);

        // The next capture is never written to disk: replacing the address is enough to trigger
        // the deletion of the previous file.
        model.chat().setAttachment(QUrl::fromLocalFile(env.path(u"run/tavio-next.jpg"_s)));
        QFETCH(bool, deleted);
        // QFileInfo::exists follows links, so in the row with a link the path counts as present
        // only while its target is there too.
        QCOMPARE(!QFileInfo::exists(path), deleted);
        if (!linkTo.isEmpty())
            QVERIFY(QFileInfo::exists(env.path(linkTo)));
    }

    // A reset into ask keeps both the attachment and its file, while a reset into search drops the
    // attachment and deletes the file with it.
    void resetKeepsACaptureOnlyForAsk()
    {
        LauncherRig rig;
        const QString capture = rig.rig.env.path(u"run/tavio-ask.jpg"_s);
        QVERIFY(rig.rig.env.writeFile(capture, "jpeg"));
        LauncherModel& model = rig.make();
        model.chat().setAttachment(QUrl::fromLocalFile(capture));
        model.reset(LauncherModel::Mode::ask);
        QCOMPARE(model.chat().attachment(), std::optional(QUrl::fromLocalFile(capture)));
        QVERIFY(QFileInfo::exists(capture));
        model.reset(LauncherModel::Mode::search);
        QCOMPARE(model.chat().attachment(), std::nullopt);
        QVERIFY(!QFileInfo::exists(capture));
    }

    void modes()
    {
        LauncherRig rig;
        LauncherModel& model = rig.make();
        model.reset(LauncherModel::Mode::newLink);
        QVERIFY(!model.isList());
        // The spies come after the reset to newLink, so its own signals stay out of the counts:
        // two mode changes follow, but the items are rebuilt only on the way into search.
        QSignalSpy items(&model.search(), &LauncherSearch::itemsChanged);
        QSignalSpy modes(&model, &LauncherModel::modeChanged);
        model.search().toggleMode();
        QVERIFY(model.mode() == LauncherModel::Mode::search);
        QCOMPARE(items.size(), 1);
        model.search().toggleMode();
        QVERIFY(model.mode() == LauncherModel::Mode::ask);
        QCOMPARE(items.size(), 1);
        QCOMPARE(modes.size(), 2);

        model.search().enterList(LauncherModel::Mode::bookmarks);
        QVERIFY(model.isList());
        model.setQuery(u"x"_s);
        model.forms().backToSearch();
        QVERIFY(model.mode() == LauncherModel::Mode::search);
        QCOMPARE(model.query(), QString());
        QCOMPARE(model.forms().pendingLink(), std::nullopt);
    }

    void clearConversationStartsAFreshToken()
    {
        LauncherRig rig;
        LauncherModel& model = rig.make();
        model.chat().setLastFromVoice(true);
        // The token is read just before clearing, because the rule is a step of exactly one, not a
        // given starting value.
        const int token = model.chat().askToken();
        model.chat().clearConversation();
        QCOMPARE(model.chat().askToken(), token + 1);
        QVERIFY(!model.chat().lastFromVoice());
        QVERIFY(model.chat().turns().isEmpty());
        QVERIFY(!model.chat().asking());
    }

    void faceMood()
    {
        LauncherRig rig;
        LauncherModel& model = rig.make();
        QVERIFY(model.faceMood() == Mood::idle);
        model.reset(LauncherModel::Mode::ask);
        QVERIFY(model.faceMood() == Mood::idle);
        // The cloud mood needs both the ask mode and this provider: the toggle below leaves ask
        // and the mood falls back to idle with the provider untouched.
        model.chat().setProvider(Provider::claude);
        QVERIFY(model.faceMood() == Mood::cloud);
        model.search().toggleMode();
        QVERIFY(model.faceMood() == Mood::idle);
    }
};

// The moc file included below is needed because the Q_OBJECT class is defined in a source file;
// without it the meta-object code would be missing at link time.
TAVIO_TEST(LauncherModelTest)
#include "LauncherModelTest.moc"
