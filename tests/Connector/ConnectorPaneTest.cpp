#include "Tavio/Settings/ConnectorPane.h"
#include "Tavio/Connector/MCPCommands.h"

#include "ConnectorRig.h"
#include "Settings/SettingsRig.h"
#include "Tavio/Settings/SettingsView.h"
#include "support/HttpServer.h"
#include "support/PaneFit.h"
#include "support/TestMain.h"
#include "support/Wheel.h"
#include "support/WidgetLookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool visible(QWidget* pane, const QString& name)
{
    QWidget* widget = pane->findChild<QWidget*>(name);
    return widget && widget->isVisibleTo(pane);
}

QPushButton* button(QWidget* pane, const QString& client, const QString& name)
{
    QWidget* row = child<QWidget>(pane, u"client:"_s + client);
    return row ? child<QPushButton>(row, name) : nullptr;
}

MCPLogEntry logged(int i)
{
    MCPLogEntry entry;
    entry.at = QDateTime(QDate(2025, 3, 3), QTime(14, 7, 9), Qt::UTC).addSecs(i);
    entry.client = u"codex"_s;
    entry.tool = u"tavio_note_%1"_s.arg(i);
    entry.decision = u"allow"_s;
    entry.ok = true;
    entry.ms = i;
    return entry;
}

// A pane on the rig's connector, shown, with the tools listed.
struct Pane {
    ConnectorPane pane;
    explicit Pane(ConnectorRig& rig)
        : pane(*rig.connector, rig.defaults)
    {
        pane.resize(900, 700);
        pane.show();
    }
};

bool toolsListed(ConnectorRig& rig)
{
    return QTest::qWaitFor([&] { return !rig.connector->tools().isEmpty(); }, 5000);
}

} // namespace

class ConnectorPaneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addButton_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("one letter") << u"a"_s << true;
        QTest::newRow("32 characters") << u"a-0123456789-0123456789-01234567"_s << true;
        QTest::newRow("a leading hyphen") << u"-a"_s << false;
        QTest::newRow("a capital") << u"Mon-agent"_s << false;
        QTest::newRow("a space") << u"mon agent"_s << false;
        QTest::newRow("33 characters") << u"a-0123456789-0123456789-012345678"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("a client already there") << u"codex"_s << false;
    }
    void addButton()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        ConnectorRig rig;
        ConnectorPane pane(*rig.connector, rig.defaults);
        child<QLineEdit>(&pane, u"newClient"_s)->setText(name);
        QCOMPARE(child<QPushButton>(&pane, u"add"_s)->isEnabled(), enabled);
    }

    void addingWritesRulesAndNoSecret()
    {
        ConnectorRig rig;
        Pane shown(rig);
        QVERIFY(toolsListed(rig));
        QVERIFY(!shown.pane.findChild<QComboBox*>(u"upstream:mon-agent:tavio"_s));
        child<QLineEdit>(&shown.pane, u"newClient"_s)->setText(u"mon-agent"_s);
        child<QPushButton>(&shown.pane, u"add"_s)->click();
        QCOMPARE(child<QLineEdit>(&shown.pane, u"newClient"_s)->text(), QString());
        QVERIFY(!child<QPushButton>(&shown.pane, u"add"_s)->isEnabled());
        QVERIFY(child<QComboBox>(&shown.pane, u"upstream:mon-agent:tavio"_s));
        const auto rules = MCPRules::decode(rig.env.readFile(rig.rulesPath()));
        QVERIFY(rules && rules->clients.contains(u"mon-agent"_s));
        QCOMPARE(rig.secrets.writes, 0);
        QCOMPARE(rig.secrets.store.count(), 0);
    }

    void ruleMenus()
    {
        ConnectorRig rig;
        QVERIFY(rig.env.writeFile(rig.rulesPath(),
            MCPWire::quotes("{'clients':{'alpha':{'upstreams':{'tavio':'allow'}}}}")));
        rig.make();
        Pane shown(rig);
        QVERIFY(toolsListed(rig));

        QComboBox* upstream = child<QComboBox>(&shown.pane, u"upstream:alpha:tavio"_s);
        QCOMPARE(upstream->currentText(), u"Autoriser"_s);
        QCOMPARE(upstream->itemText(0), u"Par défaut"_s);
        Q_EMIT upstream->activated(0);
        auto rules = MCPRules::decode(rig.env.readFile(rig.rulesPath()));
        QVERIFY(rules && !rules->clients.value(u"alpha"_s).upstreams.contains(u"tavio"_s));

        Q_EMIT child<QComboBox>(&shown.pane, u"upstream:alpha:tavio"_s)->activated(3);
        QVERIFY(rig.env.readFile(rig.rulesPath()).contains("\"tavio\": \"deny\""));
        QCOMPARE(
            child<QComboBox>(&shown.pane, u"upstream:alpha:tavio"_s)->currentText(), u"Refuser"_s);

        QComboBox* reads = child<QComboBox>(&shown.pane, u"tool:alpha:tavio_ma_journee"_s);
        QCOMPARE(reads->itemText(0), u"Défaut : autoriser"_s);
        QComboBox* changes = child<QComboBox>(&shown.pane, u"tool:alpha:tavio_minuteur"_s);
        QCOMPARE(changes->itemText(0), u"Défaut : demander"_s);
        Q_EMIT changes->activated(2);
        rules = MCPRules::decode(rig.env.readFile(rig.rulesPath()));
        QVERIFY(rules
            && rules->clients.value(u"alpha"_s).tools.value(u"tavio_minuteur"_s)
                == MCPDecision::ask);
    }

    // On its own too, a wheel over a rule menu that was never clicked changes no rule.
    void wheelLeavesTheRules()
    {
        ConnectorRig rig;
        QVERIFY(rig.env.writeFile(rig.rulesPath(),
            MCPWire::quotes("{'clients':{'alpha':{'upstreams':{'tavio':'allow'}}}}")));
        rig.make();
        Pane shown(rig);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.pane));
        QVERIFY(toolsListed(rig));
        const QByteArray before = rig.env.readFile(rig.rulesPath());
        QComboBox* menu = child<QComboBox>(&shown.pane, u"upstream:alpha:tavio"_s);
        QVERIFY(menu);
        QVERIFY(shown.pane.rect().contains(menu->mapTo(&shown.pane, menu->rect().center())));
        const int index = menu->currentIndex();
        for (const int delta : { -120, -120, 120 })
            wheel(menu, delta);
        QCOMPARE(menu->currentIndex(), index);
        QCOMPARE(rig.env.readFile(rig.rulesPath()), before);
        QCOMPARE(menu->focusPolicy(), Qt::StrongFocus);
    }

    void removal()
    {
        ConnectorRig rig;
        rig.connector->addClient(u"mon-agent"_s);
        QVERIFY(rig.connector->token(u"mon-agent"_s, false));
        rig.connector->allowForSession({ u"mon-agent"_s, u"tavio_minuteur"_s });
        Pane shown(rig);
        QVERIFY(visible(&shown.pane, u"grant:mon-agent · tavio_minuteur"_s));

        button(&shown.pane, u"mon-agent"_s, u"remove"_s)->click();
        QMessageBox* box = shown.pane.removal();
        QVERIFY(box);
        QCOMPARE(box->text(), u"Retirer mon-agent ?"_s);
        QCOMPARE(box->informativeText(), u"Son jeton ne marchera plus."_s);
        const auto answer = [&](QMessageBox* dialog, const QString& text) {
            for (QAbstractButton* choice : dialog->buttons())
                if (choice->text() == text)
                    choice->click();
        };
        answer(box, u"Annuler"_s);
        QVERIFY(rig.connector->clients().contains(u"mon-agent"_s));

        button(&shown.pane, u"mon-agent"_s, u"remove"_s)->click();
        answer(shown.pane.removal(), u"Retirer"_s);
        QVERIFY(!rig.connector->clients().contains(u"mon-agent"_s));
        QCOMPARE(rig.secret(u"mon-agent"_s), QString());
        const auto rules = MCPRules::decode(rig.env.readFile(rig.rulesPath()));
        QVERIFY(rules && !rules->clients.contains(u"mon-agent"_s));
        QVERIFY(!shown.pane.findChild<QWidget*>(u"client:mon-agent"_s));
        QVERIFY(visible(&shown.pane, u"noGrants"_s));
    }

    void journal()
    {
        ConnectorRig rig;
        QByteArray lines;
        for (int i = 0; i < 118; ++i)
            lines += logged(i).toJsonLine() + '\n';
        MCPLogEntry failed = logged(118);
        failed.ok = false;
        lines += failed.toJsonLine() + '\n';
        lines += logged(42).toJsonLine() + '\n';
        QVERIFY(rig.env.writeFile(rig.logPath(), lines));
        rig.connector->attach(&rig.launcher, &rig.assistant);
        ConnectorPane pane(*rig.connector, rig.defaults);

        const QList<QLabel*> names = pane.findChildren<QLabel*>(u"callName"_s);
        const QList<QLabel*> details = pane.findChildren<QLabel*>(u"callDetail"_s);
        QCOMPARE(names.size(), 50);
        QCOMPARE(details.size(), 50);
        QCOMPARE(names.first()->text(), u"codex · tavio_note_42"_s);
        QCOMPARE(
            details.first()->text(), ConnectorPane::time(logged(42).at) + u" · Autorisé · 42 ms"_s);
        QVERIFY(details.first()->palette().color(QPalette::WindowText) != ConnectorPane::orange());
        QCOMPARE(names[1]->text(), u"codex · tavio_note_118"_s);
        QVERIFY(details[1]->text().endsWith(u" · échec"_s));
        QCOMPARE(details[1]->palette().color(QPalette::WindowText), ConnectorPane::orange());
        QCOMPARE(names.last()->text(), u"codex · tavio_note_70"_s);
        QCOMPARE(ConnectorPane::time(QDateTime(QDate(2025, 3, 3), QTime(14, 7, 9))),
            u"3 mars 14:07:09"_s);
    }

    void toolLines()
    {
        ConnectorRig rig;
        rig.connector->attach(&rig.launcher, &rig.assistant);
        Pane shown(rig);
        QVERIFY(toolsListed(rig));
        const auto about
            = [&] { return child<QLabel>(&shown.pane, u"about:tavio_minuteur"_s)->text(); };
        QCOMPARE(about(), u"Démarre ou arrête le minuteur de temps de travail."_s);

        const QString token = *rig.connector->token(u"codex"_s, false);
        rig.assistant.answer = true;
        const quint16 port = rig.listen();
        QVERIFY(port);
        ConnectorWire::call(port, token, u"tavio_minuteur"_s);
        QTRY_VERIFY(about().startsWith(u"Dernier appel : "_s));
        QVERIFY(about().endsWith(u" · codex · Autorisé par toi"_s));
    }

    void hintsAndWarning()
    {
        ConnectorRig rig;
        QVERIFY(rig.env.writeFile(rig.rulesPath(), MCPWire::quotes("{'clients':{}}")));
        rig.make();
        HttpServer hub;
        hub.always("POST", u"/api/index.php/v1/mcp"_s,
            HttpServer::Reply::json(200,
                MCPWire::quotes(
                    "{'jsonrpc':'2.0','id':1,'result':{'tools':[{'name':'clients',"
                    "'description':'Les clients.','inputSchema':{'type':'object'}}]}}")));
        Pane shown(rig);
        QVERIFY(toolsListed(rig));
        QVERIFY(visible(&shown.pane, u"noClients"_s));
        QVERIFY(!shown.pane.findChild<QComboBox*>());
        QVERIFY(visible(&shown.pane, u"orbelineHint"_s));
        QVERIFY(!visible(&shown.pane, u"rulesWarning"_s));

        rig.hubAt.point(hub.baseUrl(), u"jeton-du-hub"_s);
        rig.connector->refreshTools();
        QTRY_VERIFY(!visible(&shown.pane, u"orbelineHint"_s));
        QCOMPARE(hub.lastRequest().header("X-Joomla-Token"), QByteArray("jeton-du-hub"));
        QVERIFY(shown.pane.findChild<QLabel*>(u"about:orbeline_clients"_s));

        QVERIFY(rig.env.writeFile(rig.rulesPath(), "{pas du json"));
        rig.connector->refreshTools();
        QTRY_VERIFY(visible(&shown.pane, u"rulesWarning"_s));
        QCOMPARE(
            child<QLabel>(&shown.pane, u"rulesWarning"_s)->palette().color(QPalette::WindowText),
            ConnectorPane::orange());
        QVERIFY(QFile::remove(rig.rulesPath()));
        rig.connector->refreshTools();
        QTRY_VERIFY(!visible(&shown.pane, u"rulesWarning"_s));
        // Without a file the built-in clients are back.
        QVERIFY(!visible(&shown.pane, u"noClients"_s));
        QVERIFY(!shown.pane.grab().isNull());
    }

    void commandButtons()
    {
        ConnectorRig rig;
        rig.connector->addClient(u"mon-agent"_s);
        Pane shown(rig);

        button(&shown.pane, u"mon-agent"_s, u"claude"_s)->click();
        CodexSteps* steps = shown.pane.steps();
        QVERIFY(steps && steps->isVisible());
        QVERIFY(steps->agent() == CodexSteps::Agent::claudeCode);
        QCOMPARE(steps->client(), u"mon-agent"_s);
        const QString token = rig.secret(u"mon-agent"_s);
        QCOMPARE(token.size(), 64);
        steps->close();
        QTRY_VERIFY(!shown.pane.steps());

        button(&shown.pane, u"codex"_s, u"codex"_s)->click();
        QVERIFY(shown.pane.steps() && shown.pane.steps()->agent() == CodexSteps::Agent::codex);
        shown.pane.steps()->close();
        QTRY_VERIFY(!shown.pane.steps());

        // A new token copies the agent's command, which holds none.
        button(&shown.pane, u"codex"_s, u"rotate"_s)->click();
        QCOMPARE(rig.pasteboard.lastWrite().text, MCPCommands::codex(rig.connector->url()));
        button(&shown.pane, u"mon-agent"_s, u"rotate"_s)->click();
        QCOMPARE(rig.pasteboard.lastWrite().text, MCPCommands::claude(rig.connector->url()));
        QVERIFY(rig.pasteboard.lastWrite().concealed);
        QVERIFY(rig.secret(u"mon-agent"_s) != token);
        for (const FakePasteboard::Write& write : rig.pasteboard.writes()) {
            QVERIFY(!write.text->contains(token));
            QVERIFY(!write.text->contains(rig.secret(u"mon-agent"_s)));
        }

        // The keyring refuses: nothing copied, no sheet, the status says why.
        rig.secrets.store.setLocked(true);
        const qsizetype writes = rig.pasteboard.writes().size();
        button(&shown.pane, u"mon-agent"_s, u"rotate"_s)->click();
        button(&shown.pane, u"zulk-agent"_s, u"codex"_s)->click();
        QCOMPARE(rig.pasteboard.writes().size(), writes);
        QVERIFY(!shown.pane.steps());
        QCOMPARE(child<QLabel>(&shown.pane, u"status"_s)->text(),
            u"Jeton non enregistré dans le trousseau de clés."_s);
    }

    // In the settings window, at its own width, with more clients and longer lines than fit on
    // one row: the rows follow the form's width and nothing is clipped.
    void fitsTheSettingsWindow()
    {
        SettingsRig rig;
        QVERIFY(QDir(rig.base.env.home()).mkdir(u".codex"_s));
        FakePasteboard pasteboard;
        RunnerClient runner;
        Connector connector(rig.base.secrets, pasteboard, rig.base.workspace, rig.base.defaults,
            rig.base.hub, runner, rig.base.clock);
        connector.addClient(u"agent-de-nuit-tres-long"_s);
        connector.addClient(u"mon-agent"_s);
        connector.allowForSession({ u"agent-de-nuit-tres-long"_s, u"tavio_ma_journee"_s });
        MCPLogEntry failed = logged(3);
        failed.client = u"agent-de-nuit-tres-long"_s;
        failed.ok = false;
        failed.error = u"Le serveur Orbeline a répondu 503 : service indisponible pour le "
                       u"moment, réessaie dans quelques minutes."_s;
        QVERIFY(rig.base.env.writeFile(rig.base.env.support() + u"/Tavio/mcp-log.jsonl"_s,
            logged(1).toJsonLine() + '\n' + failed.toJsonLine() + '\n'));

        SettingsContext context = rig.context();
        context.connector = &connector;
        SettingsController controller;
        controller.setContext(context);
        controller.show(SettingsSection::connector);
        QTRY_VERIFY(!connector.tools().isEmpty());
        QWidget* pane = controller.view()->findChild<QWidget*>(u"pane:connector"_s);
        QVERIFY(qobject_cast<ConnectorPane*>(pane));
        QCOMPARE(connector.clients().size(), 5);
        QVERIFY(pane->findChildren<QComboBox*>().size() > 10);
        QVERIFY(!pane->findChild<QScrollArea*>());
        // Laid out at the window's size.
        QCoreApplication::processEvents();
        const QImage image = controller.window()->grab().toImage();
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(680, 520));
        const QString shots = rig.base.env.path(u"grabs"_s);
        QVERIFY(QDir().mkpath(shots));
        QVERIFY(image.save(shots + u"/connector.png"_s));

        auto* scroll = controller.view()->findChild<QScrollArea*>(u"scroll"_s);
        QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        QVERIFY(checkFits(pane, scroll->viewport()) > 50);
        if (QTest::currentTestFailed())
            return;
        // Each client's buttons and each tool's menus stay with their own row.
        QWidget* client = pane->findChild<QWidget*>(u"client:agent-de-nuit-tres-long"_s);
        for (QPushButton* button : client->findChildren<QPushButton*>())
            QVERIFY(
                client->rect().contains(QRect(button->mapTo(client, QPoint()), button->size())));
    }

    void theSwitch()
    {
        ConnectorRig rig;
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        rig.defaults.set(u"mcp.port"_s, int(probe.serverPort()));
        probe.close();
        ConnectorPane pane(*rig.connector, rig.defaults);
        QCheckBox* on = child<QCheckBox>(&pane, u"on"_s);
        QVERIFY(!on->isChecked());
        on->click();
        QCOMPARE(rig.defaults.boolean(u"mcp.on"_s), true);
        QTRY_VERIFY(child<QLabel>(&pane, u"status"_s)->text().startsWith(u"En marche : "_s));
        on->click();
        QCOMPARE(rig.defaults.boolean(u"mcp.on"_s), false);
        QCOMPARE(child<QLabel>(&pane, u"status"_s)->text(), u"Arrêté."_s);
        QVERIFY(!rig.connector->isRunning());
    }
};

TAVIO_TEST(ConnectorPaneTest)
#include "ConnectorPaneTest.moc"
