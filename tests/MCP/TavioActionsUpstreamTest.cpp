#include "MCP/TavioActionsUpstream.h"
#include "MCP/TavioActionMCP.h"
#include "MCPTestSupport.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace MCPTest;

namespace {

struct Performed {
    QString action;
    QMap<QString, QString> arguments;
};

} // namespace

class TavioActionsUpstreamTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogueWithoutLauncherOnlyActions()
    {
        const TavioActionsUpstream upstream(
            [](const QString&, const QMap<QString, QString>&,
                TavioActionsUpstream::PerformDone done) { done(u""_s); });
        QCOMPARE(upstream.id(), u"tavio"_s);
        Waiter<MCPUpstream::Tools> listed;
        upstream.tools(listed.callback());
        QVERIFY(listed.outcome);
        const MCPUpstream::Tools tools = listed.outcome->value();

        QStringList expected;
        for (const TavioAction& action : TavioAction::catalog()) {
            if (action.name != u"presse_papiers" && action.name != u"chercher_fichiers"
                && action.name != u"fenetre")
                expected << action.name;
        }
        QStringList names, readOnly;
        for (const QJsonObject& tool : tools) {
            names << tool.value(u"name").toString();
            QCOMPARE(tool.keys(),
                QStringList({ u"annotations"_s, u"description"_s, u"inputSchema"_s, u"name"_s }));
            if (tool.value(u"annotations").toObject().value(u"readOnlyHint").toBool())
                readOnly << names.last();
        }
        QCOMPARE(TavioAction::catalog().size(), 21);
        QCOMPARE(names, expected);
        QCOMPARE(names.size(), 18);
        QCOMPARE(QSet<QString>(readOnly.begin(), readOnly.end()), TavioActionMCP::readOnlyNames());
        QCOMPARE(readOnly.size(), 10);
        QVERIFY(readOnly.contains(u"ma_journee"_s));
        QVERIFY(!readOnly.contains(u"rappel"_s));
    }

    void inputSchemaIsTheRemoteToolsOne()
    {
        for (const TavioAction& action : TavioActionMCP::mcpCatalog()) {
            const QJsonObject tool = TavioActionMCP::mcpTool(action);
            QCOMPARE(tool.value(u"description").toString(), action.description);
            QCOMPARE(tool.value(u"inputSchema").toObject(),
                action.claudeTool().value(u"input_schema"_s).toQt().toObject());
        }
        const auto reminder = std::find_if(TavioActionMCP::mcpCatalog().cbegin(),
            TavioActionMCP::mcpCatalog().cend(),
            [](const TavioAction& action) { return action.name == u"minuteur"; });
        QVERIFY(reminder != TavioActionMCP::mcpCatalog().cend());
        const QJsonObject schema
            = TavioActionMCP::mcpTool(*reminder).value(u"inputSchema").toObject();
        QCOMPARE(schema.value(u"additionalProperties"), QJsonValue(false));
        QCOMPARE(schema.value(u"properties")
                     .toObject()
                     .value(u"action")
                     .toObject()
                     .value(u"enum")
                     .toArray(),
            json("['demarrer','arreter']").toArray());
    }

    void callsReachPerformWithTextArguments()
    {
        QList<Performed> performed;
        const TavioActionsUpstream upstream(
            [&](const QString& action, const QMap<QString, QString>& arguments,
                TavioActionsUpstream::PerformDone done) {
                performed.append({ action, arguments });
                done(u"Rappel créé."_s);
            });
        Waiter<QJsonObject> waiter;
        upstream.call(u"rappel"_s,
            object(
                "{'texte':'appeler','n':3,'big':12345678901,'f':2.5,'b':true,'l':['a'],'z':null}"),
            waiter.callback());
        QVERIFY(waiter.outcome);
        QCOMPARE(waiter.outcome->value(), mcpTextResult(u"Rappel créé."_s));
        QCOMPARE(performed.size(), 1);
        QCOMPARE(performed[0].action, u"rappel"_s);
        const QMap<QString, QString> expected { { u"texte"_s, u"appeler"_s }, { u"n"_s, u"3"_s },
            { u"big"_s, u"12345678901"_s }, { u"f"_s, u"2.5"_s }, { u"b"_s, u"true"_s },
            { u"l"_s, u"[\"a\"]"_s } };
        QCOMPARE(performed[0].arguments, expected);
    }

    void launcherOnlyAndUnknownNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("fenetre") << u"fenetre"_s;
        QTest::newRow("presse_papiers") << u"presse_papiers"_s;
        QTest::newRow("chercher_fichiers") << u"chercher_fichiers"_s;
        QTest::newRow("unknown") << u"effacer_tout"_s;
        QTest::newRow("prefixed") << u"tavio_rappel"_s;
    }

    void launcherOnlyAndUnknownNamesAreRefused()
    {
        QFETCH(QString, name);
        int performed = 0;
        const TavioActionsUpstream upstream([&](const QString&, const QMap<QString, QString>&,
                                                TavioActionsUpstream::PerformDone done) {
            ++performed;
            done(u""_s);
        });
        Waiter<QJsonObject> waiter;
        upstream.call(name, {}, waiter.callback());
        QVERIFY(waiter.outcome);
        QVERIFY(waiter.outcome->upstreamError() == MCPUpstreamError::unknownTool(name));
        QCOMPARE(waiter.outcome->description(), u"outil inconnu : "_s + name);
        QCOMPARE(performed, 0);
    }

    void nothingRanIsAnErrorResult()
    {
        const TavioActionsUpstream upstream(
            [](const QString&, const QMap<QString, QString>&,
                TavioActionsUpstream::PerformDone done) { done(std::nullopt); });
        Waiter<QJsonObject> waiter;
        upstream.call(u"ma_journee"_s, {}, waiter.callback());
        QVERIFY(waiter.outcome);
        QCOMPARE(resultText(waiter.outcome->value()), u"Tavio n'est pas prêt."_s);
        QVERIFY(isError(waiter.outcome->value()));
    }

private:
    static QJsonObject mcpTextResult(const QString& text)
    {
        return QJsonObject { { u"content"_s,
            QJsonArray { QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, text } } } } };
    }
};

TAVIO_TEST(TavioActionsUpstreamTest)
#include "TavioActionsUpstreamTest.moc"
