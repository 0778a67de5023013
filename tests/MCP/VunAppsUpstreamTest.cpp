/*
 * Exercises an upstream that lists one tool per desktop app and turns a vun: reference into an app
 * link passed to an injected opener. The opener here is a lambda that answers through its OpenDone
 * callback at once, so no real application is needed. Listing and calls must both answer before
 * they return, because the outcome is checked right away without waiting. One test pins the
 * definitions a client sees. A data table then drives the call test through opened links, refusals
 * returned as flagged results, and unknown tools reported as failures.
 */
#include "MCP/VunAppsUpstream.h"
#include "MCPTestSupport.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace MCPTest;

class VunAppsUpstreamTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fourDefinitions()
    {
        const VunAppsUpstream upstream(
            [](const QUrl&, VunAppsUpstream::OpenDone done) { done(true); });
        QCOMPARE(upstream.id(), u"vun"_s);
        Waiter<MCPUpstream::Tools> listed;
        upstream.tools(listed.callback());
        QVERIFY(listed.outcome);
        const MCPUpstream::Tools tools = listed.outcome->value();
        QStringList names;
        for (const QJsonObject& tool : tools) {
            names << tool.value(u"name").toString();
            QVERIFY(tool.value(u"annotations").toObject().value(u"readOnlyHint").toBool());
            QCOMPARE(tool.value(u"inputSchema").toObject().value(u"required").toArray(),
                json("['ref']").toArray());
        }
        QCOMPARE(names,
            QStringList(
                { u"ouvrir_odrin"_s, u"ouvrir_garno"_s, u"ouvrir_quennel"_s, u"ouvrir_elvane"_s }));

        // The whole text is compared because the kinds named in it differ from app to app: six for
        // Garno, five for Quennel, one each for Odrin and Elvane.
        QCOMPARE(tools[1].value(u"description").toString(),
            u"Ouvre une fiche dans Garno sur cet ordinateur, par sa référence (vun:company/<id>, "
            "vun:mission/<id>, vun:quote/<id>, vun:invoice/<id>, vun:lead/<id>, vun:product/<id>). Ne fait que montrer."_s);
        QCOMPARE(tools[1].value(u"inputSchema").toObject().value(u"properties").toObject(),
            (QJsonObject { { u"ref"_s,
                QJsonObject { { u"type"_s, u"string"_s },
                    { u"description"_s, u"La référence, ex. vun:company/<id>"_s } } } }));
        QCOMPARE(tools[2].value(u"description").toString(),
            u"Ouvre une fiche dans Quennel sur cet ordinateur, par sa référence (vun:release/<id>, "
            "vun:zulk-project/<id>, vun:bug/<id>, vun:topic/<id>, vun:run/<id>). Ne fait que montrer."_s);
        QVERIFY(tools[0]
                    .value(u"description")
                    .toString()
                    .contains(u"Odrin sur cet ordinateur, par sa référence (vun:note/<id>)."));
        QVERIFY(tools[3].value(u"description").toString().contains(u"(vun:brand/<id>)"));
    }

    void calls_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("link"); // what the opener got; empty: not called
        QTest::addColumn<QString>("outcome"); // a result text, or "!" + the thrown description
        QTest::addColumn<bool>("isError");

        // A bad reference is not a failed outcome: the caller gets this text as an ordinary result
        // with isError set, so the rows using it carry true in the last column.
        const QString notRef
            = u"Ce n'est pas une référence VUN : il faut vun:<sorte>/<id>, ex. vun:company/123."_s;
        QTest::newRow("opened") << u"ouvrir_odrin"_s << object("{'ref':'vun:note/42'}") << true
                                << u"odrin://open?ref=vun:note/42"_s
                                << u"vun:note/42 est ouvert dans Odrin."_s << false;
        // The JSON escape puts a real line break at the end of the value. Both the link and the
        // result text must hold the trimmed reference, not the one received.
        QTest::newRow("trimmed ref")
            << u"ouvrir_garno"_s << object("{'ref':'  vun:invoice/F-1 \\n'}") << true
            << u"garno://open?ref=vun:invoice/F-1"_s << u"vun:invoice/F-1 est ouvert dans Garno."_s
            << false;
        // The kinds in a description are guidance, not a filter: company is listed for Garno, yet
        // the Odrin tool still builds an odrin: link for it.
        QTest::newRow("any kind goes to the named app")
            << u"ouvrir_odrin"_s << object("{'ref':'vun:company/7'}") << true
            << u"odrin://open?ref=vun:company/7"_s << u"vun:company/7 est ouvert dans Odrin."_s
            << false;
        // The link is still handed over. It is the opener's false answer that yields this text, so
        // the row expects both a link and an error result.
        QTest::newRow("not installed")
            << u"ouvrir_elvane"_s << object("{'ref':'vun:brand/b1'}") << false
            << u"elvane://open?ref=vun:brand/b1"_s
            << u"Elvane n'est pas installé sur cet ordinateur."_s << true;
        // From here on the opener would answer true, so an empty link column shows that the
        // reference was refused before the opener was reached.
        QTest::newRow("missing ref")
            << u"ouvrir_quennel"_s << QJsonObject {} << true << QString() << notRef << true;
        QTest::newRow("empty ref")
            << u"ouvrir_quennel"_s << object("{'ref':' '}") << true << QString() << notRef << true;
        QTest::newRow("a link, not a reference")
            << u"ouvrir_quennel"_s << object("{'ref':'quennel://open?ref=vun:bug/1'}") << true
            << QString() << notRef << true;
        QTest::newRow("unknown kind") << u"ouvrir_quennel"_s << object("{'ref':'vun:chat/1'}")
                                      << true << QString() << notRef << true;
        // The reference is well formed apart from its length: 65 digits after the slash, one more
        // than the limit in the row name.
        QTest::newRow("id over 64")
            << u"ouvrir_quennel"_s
            << QJsonObject { { u"ref"_s, u"vun:bug/"_s + QString(65, u'1') } } << true << QString()
            << notRef << true;
        QTest::newRow("ref as a number")
            << u"ouvrir_odrin"_s << object("{'ref':42}") << true << QString() << notRef << true;

        // The leading mark sends the row to the failure branch, which returns before isError is
        // read, so the false in the last column has no effect.
        QTest::newRow("tavio has no tool")
            << u"ouvrir_tavio"_s << object("{'ref':'vun:note/1'}") << true << QString()
            << u"!outil inconnu : ouvrir_tavio"_s << false;
        QTest::newRow("nyra has no tool")
            << u"ouvrir_nyra"_s << object("{'ref':'vun:note/1'}") << true << QString()
            << u"!outil inconnu : ouvrir_nyra"_s << false;
        QTest::newRow("capital letter")
            << u"ouvrir_Odrin"_s << object("{'ref':'vun:note/1'}") << true << QString()
            << u"!outil inconnu : ouvrir_Odrin"_s << false;
        QTest::newRow("bare app name") << u"odrin"_s << object("{'ref':'vun:note/1'}") << true
                                       << QString() << u"!outil inconnu : odrin"_s << false;
    }

    void calls()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, arguments);
        QFETCH(bool, opens);
        QFETCH(QString, link);
        QFETCH(QString, outcome);
        QFETCH(bool, isError);

        QStringList opened;
        // The lambda works on the test's own locals by reference, so the list can be inspected
        // after the call and each row decides how the opening ends.
        const VunAppsUpstream upstream([&](const QUrl& url, VunAppsUpstream::OpenDone done) {
            opened << url.toString();
            done(opens);
        });
        Waiter<QJsonObject> waiter;
        upstream.call(tool, arguments, waiter.callback());
        QVERIFY(waiter.outcome);
        // Comparing the whole list also catches a link opened twice, not just a wrong or missing
        // one.
        QCOMPARE(opened, link.isEmpty() ? QStringList() : QStringList { link });
        // An unknown tool gives a failed outcome with no result to read, so this branch checks the
        // description without its mark and leaves before value() is used.
        if (outcome.startsWith(u'!')) {
            QCOMPARE(waiter.outcome->description(), outcome.mid(1));
            QVERIFY(waiter.outcome->upstreamError());
            return;
        }
        QCOMPARE(resultText(waiter.outcome->value()), outcome);
        QCOMPARE(MCPTest::isError(waiter.outcome->value()), isError);
        // On success the isError key must be absent altogether, not present with the value false.
        QCOMPARE(waiter.outcome->value().contains(u"isError"), isError);
    }
};

TAVIO_TEST(VunAppsUpstreamTest)
#include "VunAppsUpstreamTest.moc"
