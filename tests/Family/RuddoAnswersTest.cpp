/*
 * Checks the steps that turn tool results into answers and project references. mcpResultJSON()
 * unwraps the JSON held as text in a result, aiCostAnswer() writes costs as French text with a
 * button, and ruddoProjects() reads a project list. projectRef() then looks a name up in such a
 * list, in the hub's missions or in both, depending on the app. Bad input gives no value, an empty
 * list or a shorter text.
 */
#include "Family/RuddoAnswers.h"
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

// A literal with a syntax error gives an empty object with no warning, because that is what Qt
// returns for a document that failed to parse.
QJsonObject object(const char* text)
{
    return QJsonDocument::fromJson(json(text)).object();
}

QJsonObject withContent(const QJsonArray& content)
{
    return { { u"content"_s, content } };
}

// The payload is a string that itself holds JSON, so the result has to be parsed a second time to
// reach the value.
QJsonObject text(const QString& payload)
{
    return { { u"type"_s, u"text"_s }, { u"text"_s, payload } };
}

// Amounts written with "_" for the narrow no-break space and "~" for the no-break space.
QString french(QString value)
{
    return value.replace(u'_', QChar(0x202F)).replace(u'~', QChar(0x00A0));
}

} // namespace

class RuddoAnswersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unwrapsToolResults()
    {
        QCOMPARE(
            mcpResultJSON(withContent({ text(u"{\"a\":1}"_s) })), QJsonValue(object("{'a':1}")));
        // An array is accepted as well as an object, and spaces around it do no harm.
        QCOMPARE(mcpResultJSON(withContent({ text(u" [1,\"b\"] "_s) })),
            QJsonValue(QJsonArray { 1, u"b"_s }));
        // Only the first entry is read.
        QCOMPARE(
            mcpResultJSON(withContent({ QJsonObject { { u"type"_s, u"text"_s } }, text(u"{}"_s) })),
            std::nullopt);
        // A number or a quoted string can be valid JSON, yet only an object or an array is taken
        // as a result. Plain words, empty text and cut-off JSON give nothing either.
        for (const QString& payload : { u"12"_s, u"projets"_s, u"\"texte\""_s, u""_s, u"{"_s })
            QCOMPARE(mcpResultJSON(withContent({ text(payload) })), std::nullopt);
        QCOMPARE(mcpResultJSON(withContent({})), std::nullopt);
        // A first entry that could be read is not enough: one element that is not an object voids
        // the whole content.
        QCOMPARE(mcpResultJSON(withContent({ text(u"{}"_s), 3 })), std::nullopt);
        // The content must be an array, even for a single entry, and the text of an entry must be
        // a string.
        QCOMPARE(mcpResultJSON(QJsonObject { { u"content"_s, text(u"{}"_s) } }), std::nullopt);
        QCOMPARE(mcpResultJSON(withContent({ QJsonObject { { u"text"_s, 5 } } })), std::nullopt);
    }

    void answersAICosts()
    {
        // Amounts may be numbers or numeric strings. Projects at zero, below zero or with an
        // unreadable amount are left out, a project without a name is called "Projet", and spaces
        // around a name are cut. Of six entries, three lines remain.
        const FamilyAnswer answer = aiCostAnswer(
            object("{'total_euros':'1234.5','projets':[{'nom':'Tavio','euros':12.3},{'nom':'Zéro','"
                   "euros':0},"
                   "{'euros':'4'},{'nom':'Négatif','euros':-2},{'nom':'Texte','euros':'abc'},"
                   "{'nom':'  Garno  ','euros':1}]}"));
        QCOMPARE(answer.text,
            french(
                u"Coût IA estimé ce mois-ci : 1_234,50~€.\n- Tavio : 12,30~€\n- Projet : 4,00~€\n"
                u"- Garno : 1,00~€"_s));
        QCOMPARE(answer.buttons.size(), 1);
        QCOMPARE(answer.buttons.first().title, u"Ouvrir Quennel"_s);
        // The button names an app and carries no URL.
        QVERIFY(answer.buttons.first().app == VunApp::quennel && !answer.buttons.first().url());

        // Without projects the text ends at the full stop, with no line break after it.
        QCOMPARE(aiCostAnswer(object("{'total_euros':3}")).text,
            french(u"Coût IA estimé ce mois-ci : 3,00~€."_s));
        // A missing total is written as 0,00 and not summed from the projects. The stray 2 in the
        // list removes project A from the text as well.
        QCOMPARE(aiCostAnswer(object("{'projets':[{'nom':'A','euros':1},2]}")).text,
            french(u"Coût IA estimé ce mois-ci : 0,00~€."_s));

        // Eight projects costing 8 down to 1 euros, 36 in total, test the limit of five lines.
        QJsonArray eight;
        for (int i = 8; i >= 1; --i)
            eight.append(
                QJsonObject { { u"nom"_s, u"P"_s + QString::number(i) }, { u"euros"_s, i } });
        const FamilyAnswer five
            = aiCostAnswer({ { u"total_euros"_s, 36 }, { u"projets"_s, eight } });
        // Five line breaks mean one before each project line and none at the end. P3, P2 and P1
        // are left out.
        QCOMPARE(five.text.count(u'\n'), 5);
        QVERIFY(five.text.endsWith(french(u"- P8 : 8,00~€\n- P7 : 7,00~€\n- P6 : 6,00~€\n"
                                          u"- P5 : 5,00~€\n- P4 : 4,00~€"_s)));
    }

    void readsRunnerProjects()
    {
        // A numeric id becomes text, so 12 gives "12", and ids and names are trimmed. An entry
        // lacking an id or a name, or with an empty name, is skipped while the others stay.
        const auto value = QJsonDocument::fromJson(
            json("[{'id':12,'nom':'Tavio'},{'id':'z-2','nom':''},{'nom':'Sans id'},{'id':'z-4'},"
                 "{'id':' z-5 ','nom':' Garno '}]"))
                               .array();
        QCOMPARE(ruddoProjects(QJsonValue(value)),
            (QList<RuddoProject> { { u"12"_s, u"Tavio"_s }, { u"z-5"_s, u"Garno"_s } }));
        QVERIFY(ruddoProjects(QJsonValue(object("{'id':1,'nom':'A'}"))).isEmpty());
        // An element that is not an object is treated more harshly than an incomplete one: it
        // empties the whole list.
        QVERIFY(ruddoProjects(
            QJsonValue(QJsonArray { QJsonObject { { u"id"_s, 1 }, { u"nom"_s, u"A"_s } }, 2 }))
                    .isEmpty());
        // An absent value is accepted and gives an empty list, so a caller need not test for it
        // first.
        QVERIFY(ruddoProjects(std::nullopt).isEmpty());
    }

    void findsProjects_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<VunApp>("app");
        QTest::addColumn<QString>("ref"); // empty: nothing found
        QTest::addColumn<QString>("name");
        // Both lists hold "Site Nova", but this app must get mission 12 and not the runner's z-1.
        QTest::newRow("marjolet ignores the runner")
            << u"Site Nova"_s << VunApp::marjolet << u"vun:mission/12"_s << u"Site Nova"_s;
        // "Audit" matches a mission alone, and this app does not look at missions.
        QTest::newRow("quennel runner only")
            << u"Audit"_s << VunApp::quennel << QString() << QString();
        // Letter case is ignored in the search, and the name returned is spelled as in the list.
        QTest::newRow("quennel finds the runner")
            << u"site nova"_s << VunApp::quennel << u"vun:zulk-project/z-1"_s << u"Site Nova"_s;
        // Part of a name is enough: "Audit" finds "Audit annuel" among the missions once the
        // runner's list has given nothing.
        QTest::newRow("elvane falls back to missions")
            << u"Audit"_s << VunApp::elvane << u"vun:mission/14"_s << u"Audit annuel"_s;
        QTest::newRow("elvane runner first")
            << u"Site Nova"_s << VunApp::elvane << u"vun:zulk-project/z-1"_s << u"Site Nova"_s;
        // The runner's project matches by name, but its id "bad id!" cannot form a reference. The
        // search must then go on to the missions, where a negative id is allowed.
        QTest::newRow("invalid runner id, then missions")
            << u"Refonte Lune"_s << VunApp::elvane << u"vun:mission/-13"_s << u"Refonte Lune"_s;
        QTest::newRow("invalid runner id for quennel")
            << u"Refonte Lune"_s << VunApp::quennel << QString() << QString();
        QTest::newRow("nothing matches") << u"Jardin"_s << VunApp::elvane << QString() << QString();
        // Every name contains the empty text, so it has to be ruled out or it would match the
        // first project.
        QTest::newRow("empty name") << u""_s << VunApp::marjolet << QString() << QString();
    }

    void findsProjects()
    {
        QFETCH(QString, named);
        QFETCH(VunApp, app);
        QFETCH(QString, ref);
        QFETCH(QString, name);
        // The two lists overlap on purpose: "Site Nova" and "Refonte Lune" are in both, so the
        // reference shows which list answered.
        const QList<RuddoProject> ruddo { { u"z-1"_s, u"Site Nova"_s },
            { u"bad id!"_s, u"Refonte Lune"_s }, { u"z-3"_s, u"Atelier"_s } };
        const QList<HubMission> missions { { 12, u"Site Nova"_s }, { -13, u"Refonte Lune"_s },
            { 14, u"Audit annuel"_s } };
        const auto found = projectRef(named, app, ruddo, missions);
        // Rows with no expected reference stop here, since found holds nothing to read.
        if (ref.isEmpty()) {
            QVERIFY(!found);
            return;
        }
        QVERIFY(found);
        QCOMPARE(found->ref.description(), ref);
        QCOMPARE(found->name, name);
    }

    // The order is part of the check, as lists compare element by element.
    void listsTheProjectApps()
    {
        QVERIFY(
            projectApps() == (QList<VunApp> { VunApp::marjolet, VunApp::elvane, VunApp::quennel }));
    }
};

TAVIO_TEST(RuddoAnswersTest)
#include "RuddoAnswersTest.moc"
