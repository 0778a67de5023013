#include "Family/HubTools.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray json(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

QJsonObject object(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// A reply whose one text content is the given payload.
QByteArray reply(const QString& payload, const char* extra = "")
{
    const QJsonObject content { { u"type"_s, u"text"_s }, { u"text"_s, payload } };
    QByteArray result = QJsonDocument(QJsonObject { { u"content"_s, QJsonArray { content } } })
                            .toJson(QJsonDocument::Compact);
    result.chop(1);
    return "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":" + result + extra + "}}";
}

QJsonObject company(const char* fields)
{
    return object(json("{'found':true,'company':{") + json(fields) + "}}");
}

} // namespace

class HubToolsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsTheCallBody()
    {
        const QJsonObject body = mcpCallBody(
            u"work_list_missions"_s, { { u"client_company_id"_s, 12 }, { u"limit"_s, 25 } }, 1);
        QCOMPARE(body,
            object(json("{'jsonrpc':'2.0','id':1,'method':'tools/call','params':{'name':"
                        "'work_list_missions','arguments':{'client_company_id':12,'limit':25}}}")));
        QCOMPARE(
            body.value(u"params"_s).toObject().keys(), (QStringList { u"arguments"_s, u"name"_s }));
        const QJsonObject big = mcpCallBody(u"t"_s, {}, 9007199254740993);
        QCOMPARE(
            QJsonDocument(big).toJson(QJsonDocument::Compact).contains("9007199254740993"), true);
    }

    void readsToolResults_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result"); // the JSON object read, or empty on a failure
        QTest::addColumn<QString>("failure"); // the failure's description
        const QString unreadable = u"Réponse de Orbeline illisible."_s;
        QTest::newRow("object") << reply(u"{\"companies\":[]}"_s) << u"{\"companies\":[]}"_s
                                << QString();
        QTest::newRow("error object wins")
            << json("{'error':{'code':-32601,'message':'Outil inconnu'},'result':{'content':"
                    "[{'type':'text','text':'{}'}]}}")
            << QString() << u"Orbeline a refusé la demande (Outil inconnu)."_s;
        QTest::newRow("error without message") << json("{'error':{'code':1}}") << QString()
                                               << u"Orbeline a refusé la demande (erreur)."_s;
        QTest::newRow("error message not text") << json("{'error':{'message':5}}") << QString()
                                                << u"Orbeline a refusé la demande (erreur)."_s;
        QTest::newRow("error text ignored") << json(
            "{'error':'ignoré','result':{'content':[{'type':'text','text':'{\\'a\\':1}'}]}}")
                                            << u"{\"a\":1}"_s << QString();
        QTest::newRow("second entry is the text")
            << json("{'result':{'content':[{'type':'image','text':'{\\'a\\':1}'},{'text':'{}'},"
                    "{'type':'text','text':'{\\'b\\':2}'}]}}")
            << u"{\"b\":2}"_s << QString();
        QTest::newRow("tool error keeps its text")
            << reply(u"{\"raison\":\"droits\"}"_s, ",\"isError\":true") << QString()
            << u"Orbeline n'a pas pu répondre : {\"raison\":\"droits\"}"_s;
        QTest::newRow("isError not a boolean")
            << reply(u"{}"_s, ",\"isError\":\"true\"") << u"{}"_s << QString();
        QTest::newRow("isError false")
            << reply(u"{}"_s, ",\"isError\":false") << u"{}"_s << QString();
        QTest::newRow("array payload") << reply(u"[1,2]"_s) << QString() << unreadable;
        QTest::newRow("words payload") << reply(u"Aucune société"_s) << QString() << unreadable;
        QTest::newRow("no result") << json("{'jsonrpc':'2.0','id':1}") << QString() << unreadable;
        QTest::newRow("result not object") << json("{'result':[]}") << QString() << unreadable;
        QTest::newRow("content not array")
            << json("{'result':{'content':{}}}") << QString() << unreadable;
        QTest::newRow("content with a non-object")
            << json("{'result':{'content':[{'type':'text','text':'{}'},3]}}") << QString()
            << unreadable;
        QTest::newRow("no text entry")
            << json("{'result':{'content':[{'type':'image'}]}}") << QString() << unreadable;
        QTest::newRow("text not text")
            << json("{'result':{'content':[{'type':'text','text':7}]}}") << QString() << unreadable;
        QTest::newRow("not json") << QByteArray("<html>") << QString() << unreadable;
        QTest::newRow("top-level array") << json("[{'result':{}}]") << QString() << unreadable;
        QTest::newRow("empty") << QByteArray() << QString() << unreadable;
    }

    void readsToolResults()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        QFETCH(QString, failure);
        try {
            const QJsonObject read = mcpToolResult(body);
            QVERIFY2(failure.isEmpty(), "a failure was expected");
            QCOMPARE(read, object(result.toUtf8()));
        } catch (const McpFailure& error) {
            QCOMPARE(error.description(), failure);
        }
    }

    void failuresCompareByKindAndText()
    {
        QVERIFY(McpFailure::rpc(u"x"_s) == McpFailure::rpc(u"x"_s));
        QVERIFY(!(McpFailure::rpc(u"x"_s) == McpFailure::tool(u"x"_s)));
        QVERIFY(!(McpFailure::tool(u"x"_s) == McpFailure::tool(u"y"_s)));
        try {
            mcpToolResult(reply(u"oups"_s, ",\"isError\":true"));
            QFAIL("no failure");
        } catch (const Failure& error) {
            QCOMPARE(error.description(), u"Orbeline n'a pas pu répondre : oups"_s);
            QVERIFY(dynamic_cast<const McpFailure&>(error) == McpFailure::tool(u"oups"_s));
        }
    }

    void findsCompanies()
    {
        const QList<CompanyFound> found = companiesFound(object(
            json("{'companies':[{'id':12,'name':'Nova'},{'id':'12a','name':'Mauvais id'},"
                 "{'id':13},{'id':'12','name':'Nova texte'},{'id':1.5,'name':'Fraction'},"
                 "{'id':'-4','name':''},{'id':'99999999999999999999','name':'Trop grand'},"
                 "{'id':' 7','name':'Espace'},{'id':8,'name':3},{'id':1e300,'name':'Énorme'}]}")));
        QCOMPARE(found,
            (QList<CompanyFound> {
                { 12, u"Nova"_s }, { 12, u"Nova texte"_s }, { -4, QString() } }));
        QVERIFY(companiesFound(object(json("{'companies':[{'id':1,'name':'A'},2]}"))).isEmpty());
        QVERIFY(companiesFound(object(json("{'companies':{'id':1,'name':'A'}}"))).isEmpty());
        QVERIFY(companiesFound({}).isEmpty());
    }

    void writesTheCompanyCard()
    {
        const QJsonObject full = company(
            "'name':'Nova','legal_name':'Nova SAS','industry':'Conseil','website':' nova.fr ',"
            "'registration_number':'123 456 789 00012','vat_number':'FR12345678901',"
            "'person_count':4,'description':'Client depuis 2019.'");
        const QJsonObject missions = object(
            json("{'missions':[{'title':'Site','status':'2'},{'title':'Audit','status':4},"
                 "{'title':'Ancien','status':'Completed'},{'title':'Sans statut'},"
                 "{'title':'Annulé','status':'cancelled'},{'status':1},{'title':'  ','status':1},"
                 "{'title':'Sept','status':7.0},{'title':'Demi','status':4.5}]}"));
        QCOMPARE(companyCard(full, missions),
            u"Fiche « Nova » dans Orbeline\nRaison sociale : Nova SAS\nSecteur : Conseil\n"
            u"Site :  nova.fr \nSIRET : 123 456 789 00012\nTVA : FR12345678901\nContacts : 4\n"
            u"Notes : Client depuis 2019.\nProjets en cours : Site, Sans statut, Demi"_s);
        QCOMPARE(companyCard(full), companyCard(full, missions)->section(u'\n', 0, -2));
    }

    void leavesOutWhatDoesNotCount_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("card");
        QTest::newRow("name only") << json("'name':'Nova'") << u"Fiche « Nova » dans Orbeline"_s;
        QTest::newRow("same legal name")
            << json("'name':'Nova','legal_name':'Nova'") << u"Fiche « Nova » dans Orbeline"_s;
        QTest::newRow("blank fields")
            << json("'name':'Nova','website':'   ','industry':'\\n\\t','vat_number':'',"
                    "'registration_number':null,'description':' '")
            << u"Fiche « Nova » dans Orbeline"_s;
        QTest::newRow("mistyped fields")
            << json("'name':'Nova','industry':3,'website':['a'],'legal_name':{}")
            << u"Fiche « Nova » dans Orbeline"_s;
        QTest::newRow("contacts as text") << json("'name':'Nova','person_count':'3'")
                                          << u"Fiche « Nova » dans Orbeline\nContacts : 3"_s;
        QTest::newRow("contacts not whole")
            << json("'name':'Nova','person_count':2.5") << u"Fiche « Nova » dans Orbeline"_s;
        QTest::newRow("contacts zero") << json("'name':'Nova','person_count':0")
                                       << u"Fiche « Nova » dans Orbeline\nContacts : 0"_s;
        QTest::newRow("empty name") << json("'name':''") << u"Fiche «  » dans Orbeline"_s;
    }

    void leavesOutWhatDoesNotCount()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, card);
        QCOMPARE(companyCard(object("{\"company\":{" + fields + "}}")), card);
    }

    void givesNoCardWithoutACompany()
    {
        QCOMPARE(companyCard(QJsonObject()), std::nullopt);
        QCOMPARE(
            companyCard(object(json("{'found':false,'company':{'name':'Nova'}}"))), std::nullopt);
        QCOMPARE(companyCard(object(json("{'found':'false','company':{'name':'Nova'}}"))),
            u"Fiche « Nova » dans Orbeline"_s);
        QCOMPARE(companyCard(object(json("{'company':{'name':3}}"))), std::nullopt);
        QCOMPARE(companyCard(object(json("{'company':'Nova'}"))), std::nullopt);
    }

    void countsRunningMissions_data()
    {
        QTest::addColumn<QByteArray>("missions");
        QTest::addColumn<QString>("line");
        QTest::newRow("all finished")
            << json("{'missions':[{'title':'A','status':4},{'title':'B','status':'Completed'},"
                    "{'title':'C','status':'ARCHIVED'},{'title':'D','status':'5'}]}")
            << u"Projets en cours : aucun"_s;
        QTest::newRow("no status is running")
            << json("{'missions':[{'title':'A'},{'title':'B','status':null}]}")
            << u"Projets en cours : A, B"_s;
        QTest::newRow("missing list") << json("{}") << u"Projets en cours : aucun"_s;
        QTest::newRow("list with a non-object")
            << json("{'missions':[{'title':'A'},'B']}") << u"Projets en cours : aucun"_s;
        QTest::newRow("titles kept as written")
            << json("{'missions':[{'title':' A '},{'title':'B, C'}]}")
            << u"Projets en cours :  A , B, C"_s;
    }

    void countsRunningMissions()
    {
        QFETCH(QByteArray, missions);
        QFETCH(QString, line);
        const auto card = companyCard(company("'name':'Nova'"), object(missions));
        QVERIFY(card);
        QCOMPARE(card->section(u'\n', -1), line);
    }

    void cutsTheDescriptionByCharacters()
    {
        // 599 letters, then "é" written as "e" and a combining accent, then more.
        const QString description = QString(599, u'a') + u"e\u0301"_s + QString(400, u'b');
        QJsonObject record { { u"name"_s, u"Nova"_s }, { u"description"_s, description } };
        const auto card = companyCard(QJsonObject { { u"company"_s, record } });
        QCOMPARE(card->section(u'\n', 1), u"Notes : "_s + QString(599, u'a') + u"e\u0301"_s);

        record.insert(u"description"_s, QString(1000, u'x'));
        QCOMPARE(companyCard(QJsonObject { { u"company"_s, record } })->section(u'\n', 1),
            u"Notes : "_s + QString(600, u'x'));
    }
};

TAVIO_TEST(HubToolsTest)
#include "HubToolsTest.moc"
