#include "Tavio/Shell/ProcessEntry.h"

#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using ProcessEntry::Mode;

Q_DECLARE_METATYPE(ProcessEntry::Mode)

class ProcessEntryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choose_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QStringList>("handedOn");

        const QString tavio = u"/usr/bin/tavio"_s;
        QTest::newRow("no flag") << QStringList { tavio } << Mode::normal << QStringList();
        QTest::newRow("development server") << QStringList { tavio, u"--mcp-dev"_s, u"0"_s, u"d"_s }
                                            << Mode::mcpDev << QStringList { u"0"_s, u"d"_s };
        QTest::newRow("later flags are handed on")
            << QStringList { tavio, u"--mcp-dev"_s, u"1"_s, u"d"_s, u"--codes-check"_s }
            << Mode::mcpDev << QStringList { u"1"_s, u"d"_s, u"--codes-check"_s };
        QTest::newRow("first mode of the order wins, not the first written")
            << QStringList { tavio, u"--toast-snapshot"_s, u"a"_s, u"--mcp-dev"_s, u"2"_s }
            << Mode::mcpDev << QStringList { u"2"_s };
        QTest::newRow("first occurrence") << QStringList { tavio, u"--mcp-dev"_s, u"--mcp-dev"_s }
                                          << Mode::mcpDev << QStringList { u"--mcp-dev"_s };
        QTest::newRow("exact match only")
            << QStringList { tavio, u"--MCP-dev"_s, u"--mcp-dev=1"_s, u"--mcp-devx"_s }
            << Mode::normal << QStringList();
        QTest::newRow("settings snapshot before codes check")
            << QStringList { tavio, u"--codes-check"_s, u"--settings-snapshot"_s, u"x"_s }
            << Mode::settingsSnapshot << QStringList { u"x"_s };
        QTest::newRow("codes check hands nothing on")
            << QStringList { tavio, u"--codes-check"_s, u"x"_s, u"--toast-snapshot"_s }
            << Mode::codesCheck << QStringList();
        QTest::newRow("toast snapshot") << QStringList { tavio, u"--toast-snapshot"_s, u"f.png"_s }
                                        << Mode::toastSnapshot << QStringList { u"f.png"_s };
    }

    void choose()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Mode, mode);
        QFETCH(QStringList, handedOn);
        const ProcessEntry::Choice choice = ProcessEntry::choose(arguments);
        QVERIFY(choice.mode == mode);
        QCOMPARE(choice.handedOn, handedOn);
    }
};

TAVIO_TEST(ProcessEntryTest)
#include "ProcessEntryTest.moc"
