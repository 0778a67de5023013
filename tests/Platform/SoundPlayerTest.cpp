#include "Platform/SoundPlayerQt.h"

#include "support/SecretLog.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A RIFF WAVE file of 16-bit mono PCM at 8 kHz: a few milliseconds of a square wave.
QByteArray wave(int samples = 40)
{
    QByteArray pcm;
    QDataStream out(&pcm, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < samples; ++i)
        out << qint16((i / 4) % 2 ? 8000 : -8000);
    QByteArray file;
    QDataStream header(&file, QIODevice::WriteOnly);
    header.setByteOrder(QDataStream::LittleEndian);
    header.writeRawData("RIFF", 4);
    header << quint32(36 + pcm.size());
    header.writeRawData("WAVEfmt ", 8);
    header << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000)
           << quint16(2) << quint16(16);
    header.writeRawData("data", 4);
    header << quint32(pcm.size());
    return file + pcm;
}

// How many of the log's messages ("category: text") begin with the prefix.
int count(const SecretLog& log, const QString& prefix)
{
    int n = 0;
    for (const QString& message : log.messages())
        n += message.startsWith(prefix);
    return n;
}

const QString systemSound = u"/usr/share/sounds/freedesktop/stereo/message-new-instant.oga"_s;

} // namespace

// Runs with no audio device: what is checked is what the player says, never what is heard.
class SoundPlayerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loads");
        QTest::newRow("a WAV") << u"Glass.wav"_s << wave() << true;
        QTest::newRow("WAV bytes under another name") << u"Glass.txt"_s << wave() << true;
        QTest::newRow("text named .wav") << u"faux.wav"_s << QByteArray("pas un son\n") << false;
        QTest::newRow("a header alone") << u"court.wav"_s << wave().left(8) << false;
        QTest::newRow("empty") << u"vide.wav"_s << QByteArray() << false;
        QTest::newRow("missing") << u"absent.wav"_s << QByteArray() << false;
    }
    void loads()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        TempEnv env;
        if (name != u"absent.wav")
            QVERIFY(env.writeFile(name, bytes));
        SoundPlayerQt player;
        QCOMPARE(player.loads(env.path(name)), loads);
    }

    void loadsTheSystemSounds()
    {
        // The freedesktop theme's Ogg Vorbis sounds, the default alert among them.
        QVERIFY2(QFile::exists(systemSound), "sound-theme-freedesktop is installed");
        SoundPlayerQt player;
        QVERIFY(player.loads(systemSound));
        QVERIFY(!player.loads(QFileInfo(systemSound).absolutePath()));
    }

    void playsWithoutWaiting()
    {
        TempEnv env;
        QVERIFY(env.writeFile(u"Glass.wav"_s, wave(8000)));
        QVERIFY(env.writeFile(u"faux.wav"_s, "pas un son\n"));
        SoundPlayerQt player;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!player.play(env.path(u"faux.wav"_s)));
        QVERIFY(!player.play(env.path(u"absent.wav"_s)));
        QVERIFY(player.play(env.path(u"Glass.wav"_s)));
        // Rung again while it plays: restarted, not refused.
        QVERIFY(player.play(env.path(u"Glass.wav"_s)));
        QVERIFY(player.play(systemSound));
        // A file replaced under the same name is read anew: refused once it is no sound.
        QVERIFY(env.writeFile(u"Glass.wav"_s, "plus un son\n"));
        QVERIFY(!player.play(env.path(u"Glass.wav"_s)));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(u"%1 ms"_s.arg(clock.elapsed())));
        // The players' own work goes on in the loop without harm.
        QTest::qWait(100);
    }

    // With no sound server, sounds rung again and again leave one line of ours, and none of the
    // media player's own.
    void noSoundServerIsToldOnce()
    {
        TempEnv env;
        QVERIFY(env.writeFile(u"Glass.wav"_s, wave(800)));
        SecretLog log({});
        SoundPlayerQt player;
        for (int i = 0; i < 4; ++i) {
            QVERIFY(player.play(env.path(u"Glass.wav"_s)));
            QVERIFY(player.play(systemSound));
            QTest::qWait(150);
        }
        QTest::qWait(300);
        QCOMPARE(count(log, u"qt.multimedia.player: "_s), 0);
        QVERIFY(count(log, u"fr.vun.tavio.sound: Tavio: "_s) <= 1);
    }
};

TAVIO_TEST(SoundPlayerTest)
#include "SoundPlayerTest.moc"
