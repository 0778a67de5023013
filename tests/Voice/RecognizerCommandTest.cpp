/*
 * Tests CommandRecognizer with real child processes, so that pipes, exit codes and process
 * lifetime are the system's own. CommandRig writes a shell script into a temporary home, stores
 * its path as the setting and starts a run whose callback appends to a list, which the tests then
 * poll. The setting has to be in place before the start, and audio goes in before the run is
 * finished or cancelled. The parsing of the setting is tested apart, without starting a process.
 */
#include "Base/Defaults.h"
#include "Platform/CommandRecognizer.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;
using End = RecognitionResult::End;

namespace {

// A recognizer command made of a shell script in the temporary home.
struct CommandRig {
    // The order of the members matters: defaults takes its path from env and recognizer takes
    // defaults. run comes last and so is destroyed first, while the results its callback appends
    // to still exist.
    TempEnv env;
    Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
    CommandRecognizer recognizer { defaults };
    QList<RecognitionResult> results;
    std::unique_ptr<Recognition> run;

    void script(const QByteArray& body)
    {
        const QString path = env.root() + u"/recognize.sh"_s;
        env.writeFile(path, "#!/bin/sh\n" + body);
        // The command names the script itself, not sh, so the file needs its execute bit.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The second entry reaches the script as $1: a place for it to write what it wants the
        // test to read.
        defaults.set(CommandRecognizer::key, QStringList { path, env.root() + u"/heard.wav"_s });
    }
    bool start()
    {
        run = *Tasks::result(recognizer.start(
            { 16000, 1 }, [this](const RecognitionResult& result) { results.append(result); }));
        return bool(run);
    }
    // A result given while the command still runs has End::none, so only the last one tells
    // whether the run is over.
    bool ended() const { return !results.isEmpty() && results.last().end != End::none; }
    QStringList texts() const
    {
        QStringList seen;
        // A result without text shows as "-", which keeps it apart from an empty text.
        for (const RecognitionResult& result : results)
            seen.append(result.text.value_or(u"-"_s));
        return seen;
    }
};

} // namespace

class RecognizerCommandTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandFromTheSetting_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QStringList>("command");
        QTest::newRow("absent") << QVariant() << QStringList();
        // A list is taken entry by entry: the space in "/opt/a b/whisper" splits nothing.
        QTest::newRow("list") << QVariant(QStringList { u"/opt/a b/whisper"_s, u"-l"_s, u"fr"_s })
                              << QStringList { u"/opt/a b/whisper"_s, u"-l"_s, u"fr"_s };
        // A line is split at the spaces outside double quotes, and no shell expands it: $HOME
        // stays as written.
        QTest::newRow("line, double quotes group")
            << QVariant(u"\"/opt/a b/whisper\" -l \"fr FR\" $HOME"_s)
            << QStringList { u"/opt/a b/whisper"_s, u"-l"_s, u"fr FR"_s, u"$HOME"_s };
        QTest::newRow("blank line") << QVariant(u"  "_s) << QStringList();
        // One entry that is not a string voids the whole list; 3 is neither dropped nor turned
        // into "3".
        QTest::newRow("list with a number")
            << QVariant(QVariantList { u"whisper"_s, 3 }) << QStringList();
    }
    void commandFromTheSetting()
    {
        QFETCH(QVariant, setting);
        QFETCH(QStringList, command);
        CommandRig rig;
        rig.defaults.set(CommandRecognizer::key, setting);
        QCOMPARE(rig.recognizer.command(), command);
        QCOMPARE(rig.recognizer.isConfigured(), !command.isEmpty());
    }

    void streamsAWavAndReadsEachLine()
    {
        CommandRig rig;
        // Two lines come before any audio is read, cat then copies the input to the file, and the
        // last text has no newline. So lines must be reported as they come and trimmed, and what
        // is left at the end counts as a line too.
        rig.script("echo un\necho '  un deux '\ncat > \"$1\"\nprintf 'un deux trois'\n");
        QVERIFY(rig.start());
        QTRY_COMPARE(rig.texts(), (QStringList { u"un"_s, u"un deux"_s }));
        const QByteArray pcm = QByteArray::fromHex("01020304");
        rig.run->append(pcm);
        QVERIFY(!rig.ended());
        // cat returns only at the end of its input, so finish() has to close it for the last line
        // to be printed.
        rig.run->finish();
        QTRY_VERIFY(rig.ended());
        QCOMPARE(rig.results.last().end, End::done);
        QCOMPARE(rig.texts().last(), u"un deux trois"_s);

        QFile wav(rig.env.root() + u"/heard.wav"_s);
        QVERIFY(wav.open(QIODevice::ReadOnly));
        const QByteArray bytes = wav.readAll();
        // A 44-byte header, then the samples unchanged: 44 + 4 = 48 bytes here. In the header the
        // channel count is at 22, the sample rate at 24 and the bits per sample at 34.
        QCOMPARE(bytes.size(), 44 + pcm.size());
        QCOMPARE(bytes.left(4), QByteArray("RIFF"));
        QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 22), quint16(1));
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 24), quint32(16000));
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 34), quint16(16));
        QCOMPARE(bytes.mid(36, 4), QByteArray("data"));
        QCOMPARE(bytes.mid(44), pcm);
    }

    void endings_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("exit 0, nothing printed")
            << QByteArray("cat >/dev/null\n") << false << int(End::silent) << u"-"_s << QString();
        // exec puts sleep in the shell's place, so stopping the process leaves no child behind.
        // The end is silent, not failed, and the last result does not repeat "bon".
        QTest::newRow("stopped by us") << QByteArray("echo bon\nexec sleep 30\n") << true
                                       << int(End::silent) << u"-"_s << QString();
        // The message is the last line of the error output that is not blank, so neither
        // 'chargement' nor the empty line after it.
        QTest::newRow("fails, its last error line")
            << QByteArray("cat >/dev/null\necho 'chargement' >&2\necho 'modèle absent' >&2\n"
                          "echo '' >&2\nexit 3\n")
            << false << int(End::failed) << u"-"_s << u"modèle absent"_s;
        // With no error output the message is made from the exit code, and the text heard before
        // still comes with the failure.
        QTest::newRow("fails silently after some text")
            << QByteArray("echo 'à demain'\ncat >/dev/null\nexit 1\n") << false << int(End::failed)
            << u"à demain"_s << u"Le moteur de dictée a terminé avec le code 1."_s;
    }
    void endings()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, cancel);
        QFETCH(int, end);
        QFETCH(QString, text);
        QFETCH(QString, message);
        CommandRig rig;
        rig.script(body);
        QVERIFY(rig.start());
        if (cancel) {
            // Cancelled only once "bon" has come, so the command is known to be running.
            QTRY_VERIFY(!rig.results.isEmpty());
            rig.run->cancel();
        } else {
            rig.run->finish();
        }
        QTRY_VERIFY(rig.ended());
        QCOMPARE(int(rig.results.last().end), end);
        QCOMPARE(rig.results.last().text.value_or(u"-"_s), text);
        QCOMPARE(rig.results.last().message, message);
    }

    void missingProgramDoesNotStart()
    {
        CommandRig rig;
        rig.defaults.set(CommandRecognizer::key, QStringList { rig.env.root() + u"/absent"_s });
        QVERIFY(!rig.start());
        rig.defaults.set(CommandRecognizer::key, QVariant());
        QVERIFY(!rig.start());
    }

    void droppedRunStopsTheCommand()
    {
        CommandRig rig;
        // The shell writes its own process id, and exec keeps that id for sleep: the file names
        // the very process that has to go.
        rig.script("echo $$ > \"$1\"\nexec sleep 30\n");
        QVERIFY(rig.start());
        const auto pid = [&] {
            QFile file(rig.env.root() + u"/heard.wav"_s);
            // Empty while the file is absent or created but not yet written, so the caller goes on
            // waiting.
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
        };
        QTRY_VERIFY(!pid().isEmpty());
        const QString proc = u"/proc/"_s + QString::fromLatin1(pid());
        QVERIFY(QFile::exists(proc));
        // Neither finish() nor cancel(): destroying the run must end the command by itself. The
        // sleep of 30 s outlasts the wait below, so it cannot pass by the command ending on its
        // own.
        rig.run.reset();
        QTRY_VERIFY(!QFile::exists(proc));
        QVERIFY(rig.results.isEmpty());
    }
};

TAVIO_TEST(RecognizerCommandTest)
#include "RecognizerCommandTest.moc"
