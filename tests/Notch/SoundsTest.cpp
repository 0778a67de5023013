/*
 * Exercises the lookup, playing, listing, per-level choice and import of sounds against real files
 * in a temporary home. Most tests build a Bench, plant files with put() in the paths held by
 * Folders, act through Sounds, then read the paths the fake player recorded or the files left on
 * disk. The order of steps inside a test matters: Sounds remembers where it found a name, so a
 * file planted before a play and one planted after it give different results. Two tests also need
 * the system's freedesktop theme and are skipped without it.
 */
#include "Tavio/Assistant/Sounds.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Platform/SoundPlayerQt.h"
#include "support/FakeSoundPlayer.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

// addColumn and QFETCH carry Level through Qt's meta-type system. The macro has to stand at global
// scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Level)

namespace {

// The folders of a test home, by their place in the search.
struct Folders {
    // own is searched first and receives the imports, user comes second and zulk last. The two
    // system folders between user and zulk are outside the test's control.
    QString own, user, zulk;
    // Plain strings computed once: no folder is created, and a later change of HOME does not move
    // them.
    explicit Folders(const TempEnv& env)
        : own(env.support() + u"/Tavio/Sounds"_s)
        , user(env.home() + u"/.local/share/sounds"_s)
        , zulk(env.home() + u"/.config/zulk/sounds"_s)
    {
    }
};

// A sound as the fake player loads it: a file that is not empty.
void put(const TempEnv& env, const QString& path, const QByteArray& bytes = "RIFF")
{
    // A failed check marks the test as failed but by default returns from this helper only, so the
    // calling test goes on.
    QVERIFY(env.writeFile(path, bytes));
}

// A test's sounds: a home, its defaults and a recording player.
struct Bench {
    // Members are built in this order: folders and defaults take their paths from env, and sounds
    // is handed player and defaults. Destruction runs backwards, so the temporary home goes last.
    TempEnv env;
    Folders folders { env };
    Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
    FakeSoundPlayer player;
    Sounds sounds { player, defaults };
};

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. The class has no fields, so nothing passes from one test to the next.
class SoundsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void foldersFollowTheEnvironment()
    {
        TempEnv env;
        const Folders folders(env);
        QCOMPARE(Sounds::folders(),
            QStringList({ folders.own, folders.user, u"/usr/local/share/sounds"_s,
                u"/usr/share/sounds/freedesktop/stereo"_s, folders.zulk }));
        // Changed after a first call, so a list cached by that call would fail here.
        // TAVIO_SUPPORT_DIR moves the first folder and HOME the second and the last.
        env.setVariable("HOME", "/home/autre");
        env.setVariable("TAVIO_SUPPORT_DIR", "/srv/tavio");
        QCOMPARE(Sounds::folders().first(), u"/srv/tavio/Tavio/Sounds"_s);
        QCOMPARE(Sounds::folders().at(1), u"/home/autre/.local/share/sounds"_s);
        QCOMPARE(Sounds::folders().last(), u"/home/autre/.config/zulk/sounds"_s);
    }

    void chosen_data()
    {
        QTest::addColumn<Level>("level");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        // An invalid QVariant means nothing is stored, unlike QVariant(QString()), which is a
        // stored choice of no sound.
        const QVariant absent;
        const QVariant choice(u"Choisi"_s);
        QTest::newRow("interrupt, nothing stored")
            << Level::interrupt << Sounds::interruptKey << absent << u"message-new-instant"_s;
        QTest::newRow("interrupt, chosen")
            << Level::interrupt << Sounds::interruptKey << choice << u"Choisi"_s;
        // The stored empty name must win over the default, or a sound the user turned off would
        // come back.
        QTest::newRow("interrupt, none chosen")
            << Level::interrupt << Sounds::interruptKey << QVariant(QString()) << QString();
        // A value that is not a string counts as nothing stored: 3 gives the default name, not
        // "3".
        QTest::newRow("interrupt, another type")
            << Level::interrupt << Sounds::interruptKey << QVariant(3) << u"message-new-instant"_s;
        // Unlike interrupt, glance and dot have no default and stay silent until a sound is
        // chosen.
        QTest::newRow("glance, nothing stored")
            << Level::glance << Sounds::glanceKey << absent << QString();
        QTest::newRow("glance, chosen")
            << Level::glance << Sounds::glanceKey << choice << u"Choisi"_s;
        QTest::newRow("dot, nothing stored") << Level::dot << Sounds::dotKey << absent << QString();
        QTest::newRow("dot, chosen") << Level::dot << Sounds::dotKey << choice << u"Choisi"_s;
        // The interrupt key only fills the column. All three keys hold a sound in this row, so the
        // empty result comes from the level itself.
        QTest::newRow("muted") << Level::muted << Sounds::interruptKey << choice << QString();
    }
    void chosen()
    {
        QFETCH(Level, level);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        Bench bench;
        // Every level has a sound of its own but the one under test.
        bench.defaults.set(Sounds::dotKey, u"Tink"_s);
        bench.defaults.set(Sounds::glanceKey, u"Pop"_s);
        bench.defaults.set(Sounds::interruptKey, u"Bip"_s);
        // Replaces one of the three values above. In "glance, nothing stored", Pop goes while Tink
        // and Bip stay, so reading the wrong key would return one of those instead of an empty
        // name.
        bench.defaults.set(key, stored);
        QCOMPARE(bench.sounds.chosen(level), expected);
    }

    void isSound_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sound");
        QTest::newRow("aiff") << u"Glass.aiff"_s << true;
        // The extension is matched without regard to case, while playNothing shows that the name
        // is not.
        QTest::newRow("wav, upper case") << u"BIP.WAV"_s << true;
        QTest::newRow("mp3") << u"a.mp3"_s << true;
        QTest::newRow("oga") << u"message.oga"_s << true;
        QTest::newRow("flac") << u"long.flac"_s << true;
        // Core Audio files have no type in the shared MIME database: not offered here.
        QTest::newRow("caf") << u"Frog.caf"_s << false;
        // The text after the last dot decides, so the name itself may hold dots.
        QTest::newRow("dotted name") << u"a.b.wav"_s << true;
        QTest::newRow("text") << u"notes.txt"_s << false;
        QTest::newRow("video") << u"clip.mp4"_s << false;
        QTest::newRow("no extension") << u"wav"_s << false;
        // A sound needs a name before its extension, since that name is what is listed, stored and
        // played.
        QTest::newRow("no name") << u".wav"_s << false;
    }
    void isSound()
    {
        QFETCH(QString, name);
        QFETCH(bool, sound);
        QCOMPARE(Sounds::isSound(name), sound);
    }

    void availableListsEachNameOnceInOrder()
    {
        Bench bench;
        const Folders& f = bench.folders;
        for (const QString& name : { u"b10.wav"_s, u"b9.wav"_s, u"B1.wav"_s, u"a.oga"_s })
            put(bench.env, f.own + u'/' + name);
        // This file and the next two entries must stay out of the list: a file that is no sound, a
        // sound in a subfolder, and a folder named like a sound.
        put(bench.env, f.own + u"/notes.txt"_s);
        put(bench.env, f.own + u"/inside/deep.wav"_s);
        QVERIFY(QDir().mkpath(f.own + u"/folder.wav"_s));
        // a.wav here and b9.ogg below repeat names already found in the first folder, so each must
        // be listed only once, at its first place.
        put(bench.env, f.user + u"/a.wav"_s);
        put(bench.env, f.user + u"/c.mp3"_s);
        put(bench.env, f.zulk + u"/b9.ogg"_s);
        put(bench.env, f.zulk + u"/z.aiff"_s);

        const QStringList available = bench.sounds.available();
        QStringList ours;
        // The system folders may add sounds of their own, so the result is cut down to the planted
        // names. notes, deep and folder are included so that listing one by mistake shows up.
        const QStringList planted { u"a"_s, u"B1"_s, u"b9"_s, u"b10"_s, u"c"_s, u"z"_s, u"notes"_s,
            u"deep"_s, u"folder"_s };
        for (const QString& name : available) {
            if (planted.contains(name))
                ours.append(name);
        }
        // Our folder first in natural order, then the user's; the agent runner's comes last.
        QCOMPARE(ours, QStringList({ u"a"_s, u"B1"_s, u"b9"_s, u"b10"_s, u"c"_s, u"z"_s }));
        // Checked on the full list: the zulk folder is searched last, so z closes it whatever the
        // system folders add.
        QCOMPARE(available.last(), u"z"_s);
        // removeDuplicates() changes the list in place and returns how many it removed, hence the
        // copy and the zero.
        QCOMPARE(QStringList(available).removeDuplicates(), 0);
    }

    void playFindsTheEarliestFolder()
    {
        Bench bench;
        const Folders& f = bench.folders;
        // Planted first but in the last folder: the order of the folders decides, not that of the
        // writes. The two extensions differ because a name is looked up without one.
        put(bench.env, f.zulk + u"/Glass.wav"_s);
        put(bench.env, f.own + u"/Glass.aiff"_s);
        bench.sounds.play(u"Glass"_s);
        QCOMPARE(bench.player.played(), QStringList { f.own + u"/Glass.aiff"_s });

        // Again from the start: the player restarts the same file.
        bench.sounds.play(u"Glass"_s);
        QCOMPARE(bench.player.played().size(), 2);
        QCOMPARE(bench.player.played().last(), f.own + u"/Glass.aiff"_s);
    }

    void playNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty name") << QString();
        QTest::newRow("unknown name") << u"Nope"_s;
        QTest::newRow("no sound of that name") << u"notes"_s;
        // Empty.wav is found by its name, but the fake refuses an empty file, so no play is
        // recorded.
        QTest::newRow("a file the player cannot load") << u"Empty"_s;
        QTest::newRow("another case") << u"glass"_s;
        QTest::newRow("with its extension") << u"Glass.aiff"_s;
    }
    void playNothing()
    {
        QFETCH(QString, name);
        Bench bench;
        put(bench.env, bench.folders.own + u"/notes.txt"_s);
        put(bench.env, bench.folders.own + u"/Empty.wav"_s, QByteArray());
        // Playable under the name Glass, so the last two rows would record a play if matching
        // ignored case or accepted an extension.
        put(bench.env, bench.folders.own + u"/Glass.aiff"_s);
        bench.sounds.play(name);
        QCOMPARE(bench.player.played(), QStringList());
    }

    void playKeepsTheFileItFound()
    {
        Bench bench;
        const Folders& f = bench.folders;
        put(bench.env, f.user + u"/Glass.wav"_s);
        // This first play searches the folders and fixes the path that the second one reuses.
        bench.sounds.play(u"Glass"_s);
        // A file put in an earlier folder by hand is not searched for: the name is known.
        put(bench.env, f.own + u"/Glass.wav"_s);
        bench.sounds.play(u"Glass"_s);
        QCOMPARE(bench.player.played(),
            QStringList({ f.user + u"/Glass.wav"_s, f.user + u"/Glass.wav"_s }));

        // A file gone since is looked for again at the next play.
        QVERIFY(QFile::remove(f.user + u"/Glass.wav"_s));
        bench.sounds.play(u"Glass"_s);
        bench.sounds.play(u"Glass"_s);
        // Four plays but three records: the play that meets the missing file records nothing, and
        // the following one searches again and finds the file in own.
        QCOMPARE(bench.player.played().size(), 3);
        QCOMPARE(bench.player.played().last(), f.own + u"/Glass.wav"_s);
    }

    void importedSoundWinsOverTheSystems()
    {
        Bench bench;
        const Folders& f = bench.folders;
        put(bench.env, f.user + u"/Glass.wav"_s);
        // Played before the import so that the user's path is already remembered. The import has
        // to drop it, or the last play would still use the old file.
        bench.sounds.play(u"Glass"_s);
        put(bench.env, u"picked/Glass.aiff"_s, "FORM mine");
        QCOMPARE(bench.sounds.importSound(bench.env.path(u"picked/Glass.aiff"_s)), u"Glass"_s);
        QCOMPARE(bench.env.readFile(f.own + u"/Glass.aiff"_s), QByteArray("FORM mine"));
        // The folder is created private, as every folder of the application.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::ExeOther;
        // One read or enter bit for the group or for others is enough to fail.
        QVERIFY(!(QFileInfo(f.own).permissions() & others));
        bench.sounds.play(u"Glass"_s);
        QCOMPARE(bench.player.played().last(), f.own + u"/Glass.aiff"_s);
        QVERIFY(bench.sounds.available().contains(u"Glass"_s));
    }

    void importReplacesOrKeepsBeside()
    {
        Bench bench;
        const QString own = bench.folders.own;
        put(bench.env, u"a/Bip.wav"_s, "first");
        put(bench.env, u"b/Bip.wav"_s, "second");
        put(bench.env, u"b/Bip.mp3"_s, "ID3");
        QCOMPARE(bench.sounds.importSound(bench.env.path(u"a/Bip.wav"_s)), u"Bip"_s);
        // Same name and extension: the second import overwrites the first, leaving one file that
        // holds "second".
        QCOMPARE(bench.sounds.importSound(bench.env.path(u"b/Bip.wav"_s)), u"Bip"_s);
        QCOMPARE(QDir(own).entryList(QDir::Files), QStringList { u"Bip.wav"_s });
        QCOMPARE(bench.env.readFile(own + u"/Bip.wav"_s), QByteArray("second"));

        // Another extension keeps both files; the name plays the first in the listing.
        QCOMPARE(bench.sounds.importSound(bench.env.path(u"b/Bip.mp3"_s)), u"Bip"_s);
        QCOMPARE(QDir(own).entryList(QDir::Files), QStringList({ u"Bip.mp3"_s, u"Bip.wav"_s }));
        bench.sounds.play(u"Bip"_s);
        // Bip.mp3 sorts before Bip.wav, so it plays whichever was imported last.
        QCOMPARE(bench.player.played(), QStringList { own + u"/Bip.mp3"_s });
        QCOMPARE(bench.sounds.available().count(u"Bip"_s), 1);

        // One of the folder's own files, imported again, is kept as it is.
        QCOMPARE(bench.sounds.importSound(own + u"/Bip.wav"_s), u"Bip"_s);
        QCOMPARE(bench.env.readFile(own + u"/Bip.wav"_s), QByteArray("second"));
    }

    void importRefuses_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The message quotes the file name with its extension, not the name of the sound.
        const QString unreadable = u"« %1 » n’est pas un son que Tavio sait lire."_s;
        QTest::newRow("cannot be loaded")
            << u"Vide.wav"_s << QByteArray() << unreadable.arg(u"Vide.wav"_s);
        QTest::newRow("not a sound file")
            << u"notes.txt"_s << QByteArray("bip") << unreadable.arg(u"notes.txt"_s);
        QTest::newRow("missing") << u"Absent.wav"_s << QByteArray()
                                 << unreadable.arg(u"Absent.wav"_s);
    }
    void importRefuses()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        Bench bench;
        if (file != u"Absent.wav")
            put(bench.env, u"picked/"_s + file, bytes);
        // Caught by hand because QVERIFY_THROWS_EXCEPTION checks the type but gives no access to
        // the description.
        try {
            bench.sounds.importSound(bench.env.path(u"picked/"_s + file));
            QFAIL("imported");
        } catch (const MessageFailure& failure) {
            QCOMPARE(failure.description(), message);
        }
        // Nothing copied, not even the folder made.
        QVERIFY(!QFileInfo::exists(bench.folders.own));
    }

    void importReadsTheContent()
    {
        // The desktop's player, which reads what the file holds, not its name.
        TempEnv env;
        Defaults defaults(env.config() + u"/Tavio/defaults.json"_s);
        SoundPlayerQt player;
        Sounds sounds(player, defaults);
        const QString own = env.support() + u"/Tavio/Sounds"_s;
        // The name passes as a sound, so only reading the content can refuse it.
        put(env, u"picked/Faux.wav"_s, "pas un son\n");
        QVERIFY_THROWS_EXCEPTION(
            MessageFailure, sounds.importSound(env.path(u"picked/Faux.wav"_s)));
        QVERIFY(!QFileInfo::exists(own));

        const QString theme = u"/usr/share/sounds/freedesktop/stereo/message-new-instant.oga"_s;
        // The checks above have already run by this point; only the rest needs a real sound.
        if (!QFileInfo::exists(theme))
            QSKIP("the freedesktop sound theme is not installed");
        QVERIFY(QFile::copy(theme, env.path(u"picked/Bip.oga"_s)));
        QCOMPARE(sounds.importSound(env.path(u"picked/Bip.oga"_s)), u"Bip"_s);
        QCOMPARE(QDir(own).entryList(QDir::Files), QStringList { u"Bip.oga"_s });
        // A text put in place of the import is refused, and the sound there stays.
        put(env, u"other/Bip.oga"_s, "pas un son\n");
        QVERIFY_THROWS_EXCEPTION(MessageFailure, sounds.importSound(env.path(u"other/Bip.oga"_s)));
        QCOMPARE(QDir(own).entryList(QDir::Files), QStringList { u"Bip.oga"_s });
        // Comparing sizes shows that the eleven bytes of text did not replace the theme's sound.
        QCOMPARE(env.readFile(own + u"/Bip.oga"_s).size(), QFileInfo(theme).size());
    }

    void importFailsWhenTheFolderCannotBeMade()
    {
        Bench bench;
        // The application's folder is taken by a file.
        put(bench.env, bench.folders.own, "not a folder");
        // The default bytes load in the fake, so the failure comes from the folder and not from
        // the sound.
        put(bench.env, u"picked/Bip.wav"_s);
        QVERIFY_THROWS_EXCEPTION(
            MessageFailure, bench.sounds.importSound(bench.env.path(u"picked/Bip.wav"_s)));
        QCOMPARE(bench.env.readFile(bench.folders.own), QByteArray("not a folder"));
    }

    void theDefaultInterruptRingsFromTheSoundTheme()
    {
        const QString theme = u"/usr/share/sounds/freedesktop/stereo/message-new-instant.oga"_s;
        if (!QFileInfo::exists(theme))
            QSKIP("the freedesktop sound theme is not installed");
        Bench bench;
        // With nothing stored, chosen() gives message-new-instant, which play() then finds in the
        // fourth folder of the search.
        bench.sounds.play(bench.sounds.chosen(Level::interrupt));
        QCOMPARE(bench.player.played(), QStringList { theme });
        QVERIFY(bench.sounds.available().contains(u"message-new-instant"_s));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it.
TAVIO_TEST(SoundsTest)
#include "SoundsTest.moc"
