#include "Tools/ToolsEnv.h"
#include "Base/Failure.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Pairs = QList<QPair<QString, QString>>;

namespace {
const QString home = u"/home/nilo"_s;
}

class ToolsEnvTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultValues()
    {
        const Pairs expected { { u"VUN_MODELS"_s, home + u"/Models"_s },
            { u"OLLAMA_MODELS"_s, home + u"/Models/ollama"_s },
            { u"HF_HOME"_s, home + u"/Models/huggingface"_s },
            { u"OLLAMA_CONTEXT_LENGTH"_s, u"65536"_s }, { u"OLLAMA_NUM_PARALLEL"_s, u"1"_s },
            { u"OLLAMA_KEEP_ALIVE"_s, u"5m"_s } };
        QCOMPARE(ToolsEnv { ToolsEnv::defaultText() }.values(home), expected);
        QCOMPARE(ToolsEnv::defaultText().count(u'\n'), 13);
        // Without a home of its own, the account's home stands for $HOME.
        QCOMPARE(ToolsEnv { ToolsEnv::defaultText() }.value(u"VUN_MODELS"_s),
            ToolsEnv::accountHome() + u"/Models"_s);
    }

    void values_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Pairs>("expected");

        QTest::newRow("export and blanks")
            << u" \texport A=1\t \nB=2"_s << Pairs { { u"A"_s, u"1"_s }, { u"B"_s, u"2"_s } };
        QTest::newRow("double quotes, expanded")
            << u"A=\"$HOME/x\""_s << Pairs { { u"A"_s, home + u"/x"_s } };
        QTest::newRow("single quotes still expand") << u"A='$HOME'"_s << Pairs { { u"A"_s, home } };
        QTest::newRow("one quote kept") << u"A=\""_s << Pairs { { u"A"_s, u"\""_s } };
        QTest::newRow("mismatched quotes kept") << u"A=\"x'"_s << Pairs { { u"A"_s, u"\"x'"_s } };
        QTest::newRow("empty value") << u"A="_s << Pairs { { u"A"_s, QString() } };
        QTest::newRow("later and unknown names stay")
            << u"A=$B/$NOPE\nB=1"_s << Pairs { { u"A"_s, u"$B/$NOPE"_s }, { u"B"_s, u"1"_s } };
        QTest::newRow("braced home then letters")
            << u"A=${HOME}dir\nB=$HOMEdir"_s
            << Pairs { { u"A"_s, home + u"dir"_s }, { u"B"_s, u"$HOMEdir"_s } };
        QTest::newRow("tilde") << u"A=~\nB=~/x\nC=~nilo/x"_s
                               << Pairs { { u"A"_s, home }, { u"B"_s, home + u"/x"_s },
                                      { u"C"_s, u"~nilo/x"_s } };
        QTest::newRow("twice defined") << u"A=1\nB=$A\nA=2\nC=$A"_s
                                       << Pairs { { u"A"_s, u"1"_s }, { u"B"_s, u"1"_s },
                                              { u"A"_s, u"2"_s }, { u"C"_s, u"2"_s } };
        QTest::newRow("bad names and comments skipped")
            << u"# A=1\nB =2\n=3\n1C=4\nnoequals\nD=a=b"_s << Pairs { { u"D"_s, u"a=b"_s } };
        QTest::newRow("replacements not scanned again")
            << u"A=$B\nB=$A"_s << Pairs { { u"A"_s, u"$B"_s }, { u"B"_s, u"$B"_s } };
        QTest::newRow("HOME redefined")
            << u"HOME=/x\nA=~/y"_s << Pairs { { u"HOME"_s, u"/x"_s }, { u"A"_s, u"/x/y"_s } };
        QTest::newRow("carriage returns")
            << u"A=1\r\nB=\"2\"\r\n"_s << Pairs { { u"A"_s, u"1"_s }, { u"B"_s, u"2"_s } };
    }

    void values()
    {
        QFETCH(QString, text);
        QFETCH(Pairs, expected);
        QCOMPARE(ToolsEnv { text }.values(home), expected);
    }

    void subscriptGivesTheLastValue()
    {
        const ToolsEnv env { u"A=1\nA=2"_s };
        QCOMPARE(env.value(u"A"_s), u"2"_s);
        QVERIFY(!env.value(u"B"_s));
    }

    void loadAndSave()
    {
        TempEnv temp;
        const QString path = temp.path(u"home/.config/vun/outils.env"_s);
        QCOMPARE(ToolsEnv::load(path).text, ToolsEnv::defaultText());
        QVERIFY(!QFile::exists(path));

        const ToolsEnv env { u"A = 1 kept as typed\nB=é\n"_s };
        env.save(path);
        QCOMPARE(ToolsEnv::load(path), env);

        QVERIFY(temp.writeFile(path, QByteArray("A=\xff\xfe")));
        QCOMPARE(ToolsEnv::load(path).text, ToolsEnv::defaultText());

        // A folder where the file's folder should be: the error reaches the caller.
        QVERIFY(temp.writeFile(u"blocked"_s, "x"));
        QVERIFY_THROWS_EXCEPTION(Failure, env.save(temp.path(u"blocked/outils.env"_s)));
    }
};

TAVIO_TEST(ToolsEnvTest)
#include "ToolsEnvTest.moc"
