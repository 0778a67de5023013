#include "Tavio/Connector/CodexSteps.h"
#include "Tavio/Connector/MCPCommands.h"

#include "ConnectorRig.h"
#include "support/TestMain.h"
#include "support/WidgetLookup.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString shown(QWidget* sheet, const QString& name)
{
    auto* label = child<QLabel>(sheet, name);
    return label && label->isVisibleTo(sheet) ? label->text() : QString();
}

// Clicks "Ajouter à ~/.bashrc…", then the confirmation's button of that text.
bool append(CodexSteps& sheet, const QString& answer)
{
    child<QPushButton>(&sheet, u"append"_s)->click();
    auto* box = sheet.findChild<QMessageBox*>(u"appendConfirmation"_s);
    if (!box || box->text() != u"Ajouter cette ligne à la fin de ~/.bashrc ?"_s
        || box->informativeText() != MCPCommands::codexEnvLine(sheet.client()))
        return false;
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == answer) {
            button->click();
            return true;
        }
    }
    return false;
}

} // namespace

class CodexStepsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void agents_data()
    {
        QTest::addColumn<bool>("codex");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("agent");
        QTest::newRow("Codex") << true << u"Brancher Codex (mon-agent)"_s << u"Codex"_s;
        QTest::newRow("Claude Code")
            << false << u"Brancher Claude Code (mon-agent)"_s << u"Claude Code"_s;
    }
    void agents()
    {
        QFETCH(bool, codex);
        QFETCH(QString, title);
        QFETCH(QString, agent);
        ConnectorRig rig;
        CodexSteps sheet(*rig.connector, u"mon-agent"_s,
            codex ? CodexSteps::Agent::codex : CodexSteps::Agent::claudeCode, nullptr,
            u"/bin/bash"_s);
        QCOMPARE(shown(&sheet, u"title"_s), title);
        const QString command = codex ? MCPCommands::codex(rig.connector->url())
                                      : MCPCommands::claude(rig.connector->url());
        QCOMPARE(shown(&sheet, u"command"_s), command);
        QCOMPARE(shown(&sheet, u"line"_s), *MCPCommands::codexEnvLine(u"mon-agent"_s));
        bool secondStep = false;
        for (QLabel* label : sheet.findChildren<QLabel*>())
            secondStep
                = secondStep || label->text().startsWith(u"2. "_s + agent + u" lit le jeton"_s);
        QVERIFY(secondStep);
        QCOMPARE(sheet.windowModality(), Qt::WindowModal);

        child<QPushButton>(&sheet, u"copyCommand"_s)->click();
        QCOMPARE(rig.pasteboard.lastWrite().text, command);
        QVERIFY(rig.pasteboard.lastWrite().concealed);
        child<QPushButton>(&sheet, u"copyLine"_s)->click();
        QCOMPARE(rig.pasteboard.lastWrite().text, MCPCommands::codexEnvLine(u"mon-agent"_s));

        sheet.show();
        QVERIFY(!sheet.grab().isNull());
        child<QPushButton>(&sheet, u"close"_s)->click();
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
    }

    void appendsToAMissingRcFile()
    {
        ConnectorRig rig;
        const QString rc = rig.env.home() + u"/.bashrc"_s;
        CodexSteps sheet(
            *rig.connector, u"codex"_s, CodexSteps::Agent::codex, nullptr, u"/bin/bash"_s);
        QVERIFY(!sheet.present());
        QCOMPARE(shown(&sheet, u"present"_s), QString());
        QVERIFY(append(sheet, u"Annuler"_s));
        QVERIFY(!QFile::exists(rc));

        QVERIFY(append(sheet, u"Ajouter"_s));
        QCOMPARE(rig.env.readFile(rc),
            "# Tavio, connecteur MCP pour Claude Code et Codex\n"
                + MCPCommands::codexEnvLine(u"codex"_s)->toUtf8() + '\n');
        QCOMPARE(shown(&sheet, u"note"_s), u"Ligne ajoutée à la fin de ~/.bashrc."_s);
        QCOMPARE(shown(&sheet, u"present"_s),
            u"~/.bashrc parle déjà de TAVIO_MCP_TOKEN : rien à ajouter."_s);
        QVERIFY(!child<QPushButton>(&sheet, u"append"_s)->isEnabled());
    }

    void aCommentCountsAsPresent()
    {
        ConnectorRig rig;
        QVERIFY(rig.env.writeFile(rig.env.home() + u"/.bashrc"_s, "# TAVIO_MCP_TOKEN\n"));
        CodexSteps sheet(
            *rig.connector, u"codex"_s, CodexSteps::Agent::codex, nullptr, u"/bin/bash"_s);
        QVERIFY(sheet.present());
        QVERIFY(!shown(&sheet, u"present"_s).isEmpty());
        QVERIFY(!child<QPushButton>(&sheet, u"append"_s)->isEnabled());
    }

    void theFileChangedMeanwhile()
    {
        ConnectorRig rig;
        const QString rc = rig.env.home() + u"/.bashrc"_s;
        CodexSteps sheet(
            *rig.connector, u"codex"_s, CodexSteps::Agent::codex, nullptr, u"/bin/bash"_s);
        const QByteArray edited = "export TAVIO_MCP_TOKEN=à-la-main";
        QVERIFY(rig.env.writeFile(rc, edited));
        QVERIFY(append(sheet, u"Ajouter"_s));
        QCOMPARE(shown(&sheet, u"note"_s), u"~/.bashrc l'avait déjà : rien changé."_s);
        QCOMPARE(rig.env.readFile(rc), edited);
        QVERIFY(sheet.present());
    }

    void aFailedAppendSaysWhy()
    {
        ConnectorRig rig;
        QVERIFY(QDir().mkpath(rig.env.home() + u"/.bashrc"_s));
        CodexSteps sheet(
            *rig.connector, u"codex"_s, CodexSteps::Agent::codex, nullptr, u"/bin/bash"_s);
        QVERIFY(append(sheet, u"Ajouter"_s));
        const QString note = shown(&sheet, u"note"_s);
        QVERIFY2(note.startsWith(u"~/.bashrc n'a pas pu être modifié ("_s), qPrintable(note));
        QVERIFY(note.endsWith(u"). Copie la ligne et ajoute-la toi-même."_s));
        QVERIFY(!sheet.present());
    }
};

TAVIO_TEST(CodexStepsTest)
#include "CodexStepsTest.moc"
